// A network thermal printer on 127.0.0.1 that keeps what it is sent: each job's bytes go to
// <folder>/job-<n>.bin and a picture of what a printer would print to <folder>/job-<n>.png. Numbers go on
// from the highest one the folder holds; no job replaces a file that is there.
//
//   orvo-fake-printer [--port 9100] [--folder DIR] [--paper 58|80] [--answer promptly|late|never|unreachable]
//                     [--delay-ms 2000]
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <chrono>

#include "fake_printer/fake_thermal_printer.h"
#include "fake_printer/job_folder.h"
#include "support/esc_pos_decoder.h"

using orvo::tools::FakeThermalPrinter;
using orvo::tools::JobFolder;

int main(int argc, char** argv) {
  // Must come before QGuiApplication, which picks its platform plugin when constructed. The
  // offscreen one lets pictures be drawn without a display; a value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Fake network thermal printer"));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (0: any free one)."),
                                      QStringLiteral("port"), QStringLiteral("9100"));
  const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("Where jobs are kept."),
                                        QStringLiteral("folder"), QDir::temp().filePath(QStringLiteral("orvo-fake-printer")));
  const QCommandLineOption paperOption(QStringLiteral("paper"), QStringLiteral("Paper width in mm for the pictures."),
                                       QStringLiteral("mm"), QStringLiteral("80"));
  const QCommandLineOption answerOption(QStringLiteral("answer"), QStringLiteral("promptly, late, never or unreachable."),
                                        QStringLiteral("answer"), QStringLiteral("promptly"));
  const QCommandLineOption delayOption(QStringLiteral("delay-ms"), QStringLiteral("Delay of a late answer."),
                                       QStringLiteral("ms"), QStringLiteral("2000"));
  parser.addOptions({portOption, folderOption, paperOption, answerOption, delayOption});
  // Ends the program itself on --help or an unknown option.
  parser.process(app);

  QTextStream out(stdout);
  const QString answerText = parser.value(answerOption);
  FakeThermalPrinter::Answer answer = FakeThermalPrinter::Answer::promptly;
  if (answerText == QLatin1String("late")) {
    answer = FakeThermalPrinter::Answer::late;
  } else if (answerText == QLatin1String("never")) {
    answer = FakeThermalPrinter::Answer::never;
  } else if (answerText == QLatin1String("unreachable")) {
    answer = FakeThermalPrinter::Answer::unreachable;
  } else if (answerText != QLatin1String("promptly")) {
    out << "unknown answer: " << answerText << Qt::endl;
    // Exit code 2 marks a bad argument; a folder or port that can't be used gives 1.
    return 2;
  }
  // Print width in dots: 58 or less gives 384, anything above gives 576, so the default of 80
  // gives 576.
  const int dots = parser.value(paperOption).toInt() <= 58 ? 384 : 576;
  JobFolder folder(parser.value(folderOption));
  // Also reads the numbers already used, so it has to come before the first keep() and before
  // lastNumber() is printed.
  if (!folder.open()) {
    out << "cannot create " << folder.path() << Qt::endl;
    return 1;
  }

  FakeThermalPrinter printer;
  // Set before start(), because start() is where an unreachable printer fills its own connection
  // queue.
  printer.setAnswer(answer, std::chrono::milliseconds(parser.value(delayOption).toInt()));
  // Answers the port really in use, so with --port 0 the line printed below names the one the
  // system picked. An answer of 0 means that listening failed.
  const quint16 port = printer.start(static_cast<quint16>(parser.value(portOption).toUInt()));
  if (port == 0) {
    out << "cannot listen on port " << parser.value(portOption) << Qt::endl;
    return 1;
  }
  // Connections are taken only once app.exec() runs the event loop, so connecting after start()
  // misses no job. The lambda holds references to locals of main, which live until exec() returns.
  QObject::connect(&printer, &FakeThermalPrinter::jobReceived, &printer, [&](int index) {
    const QByteArray& bytes = printer.jobs().at(index);
    const std::optional<QString> base = folder.keep(bytes);
    // A job that can't be written is reported and dropped from the folder's output, and the
    // printer goes on taking others.
    if (!base) {
      out << "cannot write a job of " << bytes.size() << " bytes to " << folder.path() << Qt::endl;
      return;
    }
    // Drawn after the raw bytes are stored, so the .bin is there whatever becomes of the picture.
    orvo::test::decodeEscPos(bytes, dots).page.save(*base + QStringLiteral(".png"));
    out << "job " << folder.lastNumber() << ": " << bytes.size() << " bytes -> " << *base << ".png" << Qt::endl;
  });
  // Names the number to be tried first: with job-7 as the highest in the folder, it says job 8.
  // Qt::endl flushes, so a program reading the output through a pipe sees the line at once.
  out << "fake printer on 127.0.0.1:" << port << ", jobs in " << folder.path() << " from job "
      << folder.lastNumber() + 1 << Qt::endl;
  return app.exec();
}
