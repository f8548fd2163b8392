// The pos program: attaches a console when asked to, starts Qt, opens the one window with the
// application inside and runs the event loop.
#include <QApplication>

#include <csignal>
#include <iostream>

#include "platform/system/touch_keyboard_system.h"
#include "runner/runner_start.h"
#include "runner/runner_system.h"

namespace {

void quitOnSignal(int) { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<orvo::runner::RunnerSystem> system = orvo::runner::createRunnerSystem(argc, argv);
  orvo::runner::attachConsole(*system);
  system->initializeCom();

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OrvoPos"));
  QApplication::setOrganizationName(QStringLiteral("OrvoPos"));

  std::signal(SIGINT, quitOnSignal);
  std::signal(SIGTERM, quitOnSignal);

  const orvo::runner::RunnerStart start{*system, orvo::createPlatformTouchKeyboardSystem(),
                                        QApplication::applicationDirPath()};
  const int exitCode = orvo::runner::runPos(start, std::cerr);
  system->uninitializeCom();  // the window and everything in it are gone by now
  return exitCode;
}
