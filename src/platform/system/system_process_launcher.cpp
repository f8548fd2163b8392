/*
 * Starts other programs through QProcess, either detached with no further tie or as a coroutine
 * that yields the exit code. Both ways refuse a blank program name and connect the three standard
 * streams to the null device, so a child can neither read this process's input nor write to its
 * output. Failures surface as PlatformError.
 */
#include "platform/system/system_process_launcher.h"

#include <QProcess>
#include <memory>

#include "platform/async/next_signal.h"
#include "platform/system/platform_error.h"

namespace orvo {

namespace {

void requireProgram(const QString& program) {
  if (program.trimmed().isEmpty()) throw PlatformError(QStringLiteral("No program to start."));
}

}  // namespace

void SystemProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
  startDetached(DetachedStart{program, arguments, {}, {}});
}

void SystemProcessLauncher::startDetached(const DetachedStart& start) {
  const QString& program = start.program;
  requireProgram(program);
  QProcess process;
  process.setProgram(program);
  process.setArguments(start.arguments);
  if (!start.workingDirectory.isEmpty()) process.setWorkingDirectory(start.workingDirectory);
  // setProcessEnvironment replaces the child's whole environment, so the extra entries are laid
  // over a copy of this process's own; an entry with an existing name overrides it.
  if (!start.environment.isEmpty()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = start.environment.constBegin(); it != start.environment.constEnd(); ++it) {
      environment.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(environment);
  }
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (!process.startDetached()) {
    throw PlatformError(QStringLiteral("Could not start %1.").arg(program));
  }
}

QCoro::Task<int> SystemProcessLauncher::run(QString program, QStringList arguments) {
  requireProgram(program);
  auto process = std::make_unique<QProcess>();
  process->setProgram(program);
  process->setArguments(arguments);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  // Starting and finishing both end in NotRunning; a failed start never reports "finished".
  while (process->state() != QProcess::NotRunning) {
    // Each state change wakes the loop, which then checks again: reaching Running only leads to
    // another wait.
    co_await nextSignal(process.get(), &QProcess::stateChanged);
  }
  if (process->error() == QProcess::FailedToStart) {
    throw PlatformError(QStringLiteral("Could not start %1: %2").arg(program, process->errorString()));
  }
  // After a crash exitCode() means nothing, so this throws; a nonzero code from a normal exit is
  // returned to the caller.
  if (process->exitStatus() == QProcess::CrashExit) {
    throw PlatformError(QStringLiteral("%1 stopped unexpectedly.").arg(program));
  }
  co_return process->exitCode();
}

}  // namespace orvo
