#pragma once

// A lifecycle that tests move between foreground and background by hand.
#include "platform/system/app_lifecycle.h"

namespace orvo {

class FakeAppLifecycle : public AppLifecycle {
  Q_OBJECT

 public:
  explicit FakeAppLifecycle(bool foreground = true, QObject* parent = nullptr);

  bool isForeground() const override { return foreground_; }
  // Emits foregroundChanged when the value changes.
  void setForeground(bool foreground);

 private:
  bool foreground_;
};

}  // namespace orvo
