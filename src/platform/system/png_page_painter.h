#pragma once

// Draws PNG pages on a paged device (a printer): each image scaled to fit the printable bounds, keeping its
// proportions, at the top of the bounds and centred across them.
#include <QByteArray>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <functional>

namespace orvo {

// Where an image of `image` size goes within `bounds`: scaled by the smaller of the width and height
// ratios (1 when that is not a positive number; the image's own size stands for a bound that is not
// positive), rounded and at least 1 x 1, at the top and centred across.
QRect pngPagePlacement(const QRect& bounds, const QSize& image);

// Decodes every page first (PlatformError "Could not decode PNG image" when one does not decode), then
// draws them, calling `newPage` between pages (PlatformError when it answers false).
void paintPngPages(QPainter& painter, const QRect& bounds, const QList<QByteArray>& pngPages,
                   const std::function<bool()>& newPage);

}  // namespace orvo
