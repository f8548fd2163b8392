#pragma once

// The modern screen's rows of chips scroll sideways: the mouse wheel's turn moves them along the row.
class QAbstractScrollArea;

namespace orvo {

void scrollSidewaysWithWheel(QAbstractScrollArea* area);

}  // namespace orvo
