/*
 * Blurs a picture with one sharp black-to-white edge and checks that the edge turns grey while
 * size, pixel ratio and areas far from it hold. Strengths of zero or below must return the source
 * as it was, and a null image must stay null.
 */
#include "platform/ui/image_blur.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Left half black, right half white.
QImage edge(QSize size, qreal ratio = 1.0) {
  // The size is in logical units: 200 x 60 at a ratio of 2 makes 400 x 120 real pixels.
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width() / 2; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
  }
  return image;
}

TEST(ImageBlur, SoftensEdgesAndKeepsSizeAndFlatAreas) {
  const QImage source = edge({200, 60}, 2.0);
  const QImage blurred = blurImage(source, 12);
  ASSERT_EQ(blurred.size(), source.size());
  EXPECT_EQ(blurred.devicePixelRatio(), 2.0);
  const int middle = blurred.height() / 2;
  // This is the first white column, 255 before blurring. The wide range demands real mixing
  // without fixing the exact blur curve.
  const int atEdge = qGray(blurred.pixel(source.width() / 2, middle));
  EXPECT_GT(atEdge, 40);
  EXPECT_LT(atEdge, 215);
  EXPECT_LT(qGray(blurred.pixel(4, middle)), 20);                       // far into the black side
  EXPECT_GT(qGray(blurred.pixel(source.width() - 5, middle)), 235);     // far into the white side
}

TEST(ImageBlur, NoBlurGivesTheImageUnchanged) {
  const QImage source = edge({40, 10});
  EXPECT_EQ(blurImage(source, 0), source);
  EXPECT_EQ(blurImage(source, -3), source);
  EXPECT_TRUE(blurImage(QImage(), 12).isNull());
}

}  // namespace
}  // namespace orvo
