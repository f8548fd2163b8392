/*
 * Launches programs through QProcess, detached or awaited for their exit code; it keeps no state
 * between calls.
 */
#pragma once

#include "platform/system/process_launcher.h"

namespace orvo {

class SystemProcessLauncher : public ProcessLauncher {
 public:
  void startDetached(const QString& program, const QStringList& arguments) override;
  void startDetached(const DetachedStart& start) override;
  QCoro::Task<int> run(QString program, QStringList arguments) override;
};

}  // namespace orvo
