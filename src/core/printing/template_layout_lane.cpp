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

}  // namespace orvo
