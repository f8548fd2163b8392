/*
 * Each launch is appended to one shared list before the chosen failure is looked at, so a launch
 * that fails is recorded like one that succeeds.
 */
#include "platform/system/fake_process_launcher.h"

#include "platform/system/platform_error.h"

namespace orvo {

void FakeProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
  launches_.append({program, arguments, true});
  if (startFailure_) throw PlatformError(*startFailure_);
}

void FakeProcessLauncher::startDetached(const DetachedStart& start) {
  launches_.append({start.program, start.arguments, true, start.workingDirectory, start.environment});
  if (startFailure_) throw PlatformError(*startFailure_);
}

QCoro::Task<int> FakeProcessLauncher::run(QString program, QStringList arguments) {
  launches_.append({program, arguments, false});
  // Inside a coroutine the throw is stored in the task and comes out where the caller awaits it,
  // not at the call.
  if (startFailure_) throw PlatformError(*startFailure_);
  co_return exitCode_;
}

}  // namespace orvo
