#include "features/management/widgets/shared/deferred_toolbar_rebuild.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace orvo {

DeferredToolbarRebuild::DeferredToolbarRebuild(QObject* owner, std::function<void()> rebuild)
    : owner_(owner), rebuild_(std::move(rebuild)) {}

std::function<void()> DeferredToolbarRebuild::wrap(std::function<void()> action) {
  if (!action) return {};
  return [this, action = std::move(action)] {
    ++depth_;
    action();
    --depth_;
  };
}

bool DeferredToolbarRebuild::deferWhileRunning() {
  if (depth_ == 0) {
    // The rebuild runs now: one still queued has nothing left to do.
    queued_ = false;
    return false;
  }
  if (!queued_) {
    queued_ = true;
    QMetaObject::invokeMethod(owner_, [this] {
      if (!queued_) return;
      queued_ = false;
      rebuild_();
    }, Qt::QueuedConnection);
  }
  return true;
}

}  // namespace orvo
