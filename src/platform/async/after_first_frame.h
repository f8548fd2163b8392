#pragma once

#include <QWidget>
#include <functional>

namespace orvo {

// Runs `fn` once, on the event-loop turn after `widget` (or a child drawn over it) was first painted.
// A widget that is already visible in an exposed window counts as painted: `fn` runs on the next turn.
// `fn` never runs once `widget` is destroyed; a null widget runs nothing.
void afterFirstFrame(QWidget* widget, std::function<void()> fn);

}  // namespace orvo
