#include "features/management/widgets/shared/deferred_toolbar_rebuild.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>

namespace orvo {

DeferredToolbarRebuild::DeferredToolbarRebuild(QObject* owner, std::function<void()> rebuild)
    : owner_(owner), rebuild_(std::move(rebuild)) {}

std::function<void()> DeferredToolbarRebuild::wrap(std::function<void()> action) {
  if (!action) return {};
  return [this, action = std::move(action)] {
    // The action may end the owner, and with it the tool that holds this function (a question it asks
    // lets the back office close meanwhile): nothing of either is touched once it returned, but copies.
    DeferredToolbarRebuild* self = this;
    const QPointer<QObject> alive(owner_);
    const std::function<void()> run = action;
    ++self->depth_;
    run();
    if (alive) --self->depth_;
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
