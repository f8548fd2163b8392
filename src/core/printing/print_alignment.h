#pragma once

namespace orvo {

// Where printer text and bitmaps are placed on the paper.
enum class PosAlign { left, center, right };

// How text is laid out inside a raster or a preview box. `start` and `end` follow the text's direction.
enum class LayoutAlign { start, left, right, center, end, justify };

}  // namespace orvo
