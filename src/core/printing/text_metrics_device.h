#pragma once

#include <QImage>

namespace orvo {

// The paint device every receipt text is measured against: 96 dots per inch whatever the screen, so a
// font size in pixels lays out the same on every machine.
class TextMetricsDevice {
public:
  static constexpr int kDpi = 96;
  static QPaintDevice* device();
  // A blank image of the size for drawing receipts, at the same resolution.
  static QImage image(int width, int height, QImage::Format format = QImage::Format_RGB32);
};

}  // namespace orvo
