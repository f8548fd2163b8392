#pragma once

// Lists and grids on the counter terminal scroll by dragging with a finger, a mouse, a pen or a touch
// pad alike: a press that moves past the drag distance scrolls; a press that stays is a click.
class QAbstractScrollArea;

namespace orvo {

void enableDragScrolling(QAbstractScrollArea* area);

}  // namespace orvo
