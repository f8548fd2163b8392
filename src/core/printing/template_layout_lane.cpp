#include "core/printing/template_layout_lane.h"

namespace orvo {

TemplateLayoutLane::TemplateLayoutLane() {
  // One layout at a time: a second one waits for its turn (not charged for the wait, see run()).
  pool_.setMaxThreadCount(1);
}

TemplateLayoutLane::~TemplateLayoutLane() { pool_.waitForDone(); }

TemplateLayoutLane& TemplateLayoutLane::preview() {
  static TemplateLayoutLane lane;
  return lane;
}

TemplateLayoutLane& TemplateLayoutLane::print() {
  static TemplateLayoutLane lane;
  return lane;
}

void TemplateLayoutLane::holdJobsUntil(std::shared_future<void> gate) {
  const std::lock_guard lock(holdLock_);
  hold_ = std::move(gate);
}

void TemplateLayoutLane::waitIfHeld() const {
  std::shared_future<void> gate;
  {
    const std::lock_guard lock(holdLock_);
    gate = hold_;
  }
  if (gate.valid()) gate.wait();
}

}  // namespace orvo
