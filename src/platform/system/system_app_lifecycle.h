#pragma once

// The lifecycle from the application's state: only the active state is the foreground.
#include "platform/system/app_lifecycle.h"

namespace orvo {

class SystemAppLifecycle : public AppLifecycle {
  Q_OBJECT

 public:
  explicit SystemAppLifecycle(QObject* parent = nullptr);

  bool isForeground() const override { return foreground_; }

  // Active is the foreground; inactive, hidden and suspended are not.
  static bool isForegroundState(Qt::ApplicationState state);

 private:
  void update(Qt::ApplicationState state);

  bool foreground_ = false;
};

}  // namespace orvo
