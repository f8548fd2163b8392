#pragma once

// DesktopUpdateHost: wraps every screen. The first time a user is signed in during a run it starts the
// automatic update check (once per run); while the installer starts it covers the whole window with a
// lock that takes every tap and key.
#include <QPointer>

#include "platform/ui/child_host.h"

namespace orvo {

class Consumer;
class ProviderContainer;

class DesktopUpdateHost : public ChildHost {
public:
  DesktopUpdateHost(ProviderContainer& container, QWidget* parent = nullptr);
  ~DesktopUpdateHost() override;

  bool automaticCheckStarted() const { return checkStarted_; }
  // The lock shown while installing, or null.
  QWidget* installLock() const { return lock_; }

private:
  void follow();

  ProviderContainer& container_;
  Consumer* consumer_;
  bool checkStarted_ = false;
  QPointer<QWidget> lock_;
};

}  // namespace orvo
