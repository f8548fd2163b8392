#include "core/printing/text_metrics_device.h"

namespace orvo {

namespace {
// 3780 dots per metre read back as 96 dots per inch (logical DPI is rounded).
constexpr int kDotsPerMetre = 3780;
}  // namespace

QPaintDevice* TextMetricsDevice::device() {
  static QImage* probe = [] {
    auto* image = new QImage(1, 1, QImage::Format_RGB32);
    image->setDotsPerMeterX(kDotsPerMetre);
    image->setDotsPerMeterY(kDotsPerMetre);
    return image;
  }();
  return probe;
}

QImage TextMetricsDevice::image(int width, int height, QImage::Format format) {
  QImage image(width, height, format);
  image.setDotsPerMeterX(kDotsPerMetre);
  image.setDotsPerMeterY(kDotsPerMetre);
  return image;
}

}  // namespace orvo
