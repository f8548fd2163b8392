#pragma once

// A process launcher for tests: records every launch and answers a chosen exit code or failure
// without starting anything.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "platform/system/process_launcher.h"

namespace orvo {

class FakeProcessLauncher : public ProcessLauncher {
 public:
  struct Launch {
    QString program;
    QStringList arguments;
    bool detached = false;
    QString workingDirectory{};
    QMap<QString, QString> environment{};
    bool operator==(const Launch&) const = default;
  };

  void startDetached(const QString& program, const QStringList& arguments) override;
  void startDetached(const DetachedStart& start) override;
  QCoro::Task<int> run(QString program, QStringList arguments) override;

  const QList<Launch>& launches() const { return launches_; }
  void setExitCode(int code) { exitCode_ = code; }
  // Every later launch throws PlatformError with this message (std::nullopt: launches succeed again).
  void setStartFailure(std::optional<QString> message) { startFailure_ = std::move(message); }

 private:
  QList<Launch> launches_;
  int exitCode_ = 0;
  std::optional<QString> startFailure_;
};

}  // namespace orvo
