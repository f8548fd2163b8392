// The pos program: starts Qt, hands over to the application library and runs the event loop.
#include <QApplication>
#include <QTimer>

#include <csignal>

#include "app/app_entry.h"
#include "runner/main_window.h"

namespace {

void quitOnSignal(int) { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OrvoPos"));
  QApplication::setOrganizationName(QStringLiteral("OrvoPos"));

  std::signal(SIGINT, quitOnSignal);
  std::signal(SIGTERM, quitOnSignal);

  orvo::app::AppEntry entry(QApplication::applicationDirPath(), QApplication::arguments().mid(1));
  orvo::runner::MainWindow window;
  window.setCentralWidget(entry.createRootView(&window));
  window.show();
  // Maximised once the first frame has been drawn, as the terminal expects.
  QTimer::singleShot(0, &window, [&window] { window.showMaximized(); });

  // Scripted runs (CI, screenshots) ask the program to close after a while.
  bool ok = false;
  const int quitAfterMs = qEnvironmentVariableIntValue("ORVO_QUIT_AFTER_MS", &ok);
  if (ok && quitAfterMs > 0) QTimer::singleShot(quitAfterMs, &application, &QCoreApplication::quit);

  return application.exec();
}
