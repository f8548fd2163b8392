// A stand-in for the layout program (orvo-template-layout) that misbehaves on purpose, for the lane's tests.
// It speaks the same frames (core/printing/template_layout_job.h) and ends when its input ends. The first
// argument says how it behaves:
//
//   silent            never says it is ready
//   silent-first <n> <file>
//                     silent for the first n starts (counted in the file), then as echo
//   echo              ready; answers each job with its HTML as the page's bytes
//   stray             as echo, then two bytes more after each answer
//   garbage           ready; answers each job with a frame that is not an answer
//   cut               ready; answers each job with a frame that breaks off
//   gone              ends at once, before it says it is ready
//   malformed         ready; answers each job as refused for reaching it broken
//   die               ready; ends itself with the first job it reads
//   die-first <n> <file>
//                     ends itself with the job of its first n starts (counted in the file), then as echo
//   trickle           ready; never answers its first job, taking a few microseconds of processor time every few
//                     milliseconds (as a copy does while a stop reaches it, or a hung one its timer wakes)
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "core/printing/template_layout_job.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif

namespace {

using orvo::template_layout::Answer;
using orvo::template_layout::Outcome;

bool readExactly(QFile& in, char* data, qint64 size) {
  qint64 got = 0;
  while (got < size) {
    const qint64 read = in.read(data + got, size - got);
    if (read <= 0) return false;
    got += read;
  }
  return true;
}

// The job's bytes, or nothing once the input ends.
std::optional<QByteArray> readJob(QFile& in) {
  char header[4];
  if (!readExactly(in, header, 4)) return std::nullopt;
  const auto byte = [&header](int i) { return quint32(uchar(header[i])); };
  const quint32 size = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
  QByteArray payload(qsizetype(size), Qt::Uninitialized);
  if (!readExactly(in, payload.data(), size)) return std::nullopt;
  return payload;
}

void write(QFile& out, const QByteArray& bytes) {
  out.write(bytes);
  out.flush();
}

// This start's number (1 for the first), counted in the file.
int countStart(const QString& path) {
  QFile file(path);
  int count = 0;
  if (file.open(QIODevice::ReadOnly)) count = QString::fromLatin1(file.readAll()).trimmed().toInt();
  file.close();
  ++count;
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QByteArray::number(count));
  return count;
}

void endItself() {
#ifdef Q_OS_UNIX
  ::kill(::getpid(), SIGKILL);
#endif
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  QString mode = arguments.value(1);
  if (mode == QLatin1String("silent-first") || mode == QLatin1String("die-first")) {
    const bool early = countStart(arguments.value(3)) <= arguments.value(2).toInt();
    mode = early ? (mode == QLatin1String("silent-first") ? QStringLiteral("silent") : QStringLiteral("die"))
                 : QStringLiteral("echo");
  }
  if (mode == QLatin1String("gone")) return 1;
  QFile in;
  QFile out;
  if (!in.open(fileno(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered) ||
      !out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return 1;
  }
  if (mode == QLatin1String("silent")) {
    // Reads on, never answering, until the lane lets go of it.
    char sink[4096];
    while (in.read(sink, sizeof sink) > 0) {
    }
    return 0;
  }
  Answer ready;
  ready.outcome = Outcome::done;
  write(out, orvo::template_layout::frame(orvo::template_layout::encodeAnswer(ready)));
  while (const std::optional<QByteArray> bytes = readJob(in)) {
    if (mode == QLatin1String("die")) endItself();
    if (mode == QLatin1String("trickle")) {
      // Ended by the lane.
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        while (std::chrono::steady_clock::now() < until) {
        }
      }
    }
    if (mode == QLatin1String("garbage")) {
      write(out, orvo::template_layout::frame(QByteArray("\x09\x09\x09", 3)));
      continue;
    }
    if (mode == QLatin1String("malformed")) {
      Answer refused;
      refused.outcome = Outcome::refused;
      refused.refusal = orvo::TemplatePageRefusal::malformed;
      write(out, orvo::template_layout::frame(orvo::template_layout::encodeAnswer(refused)));
      continue;
    }
    if (mode == QLatin1String("cut")) {
      write(out, orvo::template_layout::frame(QByteArray(100, 'x')).left(14));
      continue;
    }
    const std::optional<orvo::template_layout::Job> job = orvo::template_layout::decodeJob(*bytes);
    Answer page;
    page.outcome = Outcome::done;
    page.bytes = job ? job->html.toUtf8() : QByteArray();
    QByteArray answer = orvo::template_layout::frame(orvo::template_layout::encodeAnswer(page));
    // In the same write, so the lane reads the stray bytes with the answer.
    if (mode == QLatin1String("stray")) answer += QByteArray("\x05\x00", 2);
    write(out, answer);
  }
  return 0;
}
