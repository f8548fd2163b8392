#pragma once

// A Gaussian-like blur for backdrops: three box passes on a copy scaled down by the blur's size, scaled
// back up smoothly. Meant for a snapshot taken once, not for every frame.
#include <QImage>
#include <QPixmap>

namespace orvo {

// The image blurred with standard deviation `sigma` (logical pixels of the image's device pixel ratio);
// a sigma of 0 or less gives the image unchanged. The result has the source's size and pixel ratio.
QImage blurImage(const QImage& source, qreal sigma);
QPixmap blurPixmap(const QPixmap& source, qreal sigma);

}  // namespace orvo
