/*
 * Turns the items of a print template into one PNG or one ESC/POS raster job at the printer's
 * width. Both ways start alike: empty or oversized input is refused, the images are fetched, the
 * page is laid out and its length is checked before drawing. A PNG page within the pixel cap is
 * then captured from the preview widget, while a larger one is shrunk as it is drawn in bands. The
 * ESC/POS job is drawn in bands whatever its length. No state is kept between calls; the images
 * and the layout are handed from step to step.
 */
#include "core/printing/pos_template_preview_png_renderer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cmath>

#include "core/printing/esc_pos_job_frame.h"
#include "core/printing/pos_print_block_image_loader.h"
#include "core/printing/pos_template_sections_preview.h"
#include "core/printing/print_render_error.h"
#include "core/printing/template_renderer.h"
#include "core/printing/text_metrics_device.h"
#include "core/printing/thermal_receipt_fonts.h"
#include "core/printing/thermal_paper_width.h"
#include "core/printing/widget_png_capture.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

namespace {

// Image and logo blocks in order, with the children of boxes.
void collectImageBlocks(const Json& item, std::vector<Json>& out, int depth) {
  // Blocks are copied into the list, so they do not depend on the item they came from. Depth 32
  // bounds the recursion, and images in boxes nested deeper are not preloaded.
  if (!item.is_object() || depth > 32) return;
  const Json& type = firstPresentValue(item, "type");
  const QString kind = type.is_null() ? QString() : jsonTextForm(type).toLower();
  if (kind == QLatin1String("image") || kind == QLatin1String("logo")) {
    out.push_back(item);
  } else if (kind == QLatin1String("box")) {
    const Json& children = firstPresentValue(item, "children");
    if (children.is_array()) {
      for (const Json& child : children) collectImageBlocks(child, out, depth + 1);
    }
  }
}

// The rows of every "rows" list in the items (tables, totals, key-value lists), also nested, up to `limit`.
int countRows(const Json& value, int depth, int limit) {
  // Down to depth 32 the result is exact as long as it stays within `limit`; beyond that it is
  // just some number above `limit`, which is enough for the caller to refuse.
  if (depth > 32) return 0;
  int count = 0;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end() && count <= limit; ++it) {
      // A list counts for at most one more than the limit, enough to pass it without adding up
      // huge sizes: with 10,000 allowed, a list of 50,000 adds 10,001 and the loop ends. The next
      // line also descends into the list, so "rows" lists inside its rows count too.
      if (it.key() == "rows" && it->is_array()) count += static_cast<int>(std::min<size_t>(it->size(), size_t(limit) + 1));
      if (it->is_structured()) count += countRows(*it, depth + 1, limit - count);
    }
  } else if (value.is_array()) {
    for (auto it = value.begin(); it != value.end() && count <= limit; ++it) {
      if (it->is_structured()) count += countRows(*it, depth + 1, limit - count);
    }
  }
  return count;
}

void refuseOversizedTemplate(const std::vector<Json>& items) {
  int rows = 0;
  for (const Json& item : items) {
    // Each item gets what the earlier ones left over: after 9,990 rows the limit is 10, and a list
    // of 500 adds 11, which brings the total to 10,001 and above the cap.
    rows += countRows(item, 0, PosTemplatePreviewPngRenderer::kMaxTemplateRows - rows);
    if (rows > PosTemplatePreviewPngRenderer::kMaxTemplateRows) {
      throw PrintRenderError(orvo::tr(QStringLiteral("settings.print.receipt_too_long")));
    }
  }
}

// The page laid out as it prints (the same renderer options as the print capture of the preview view).
std::unique_ptr<TemplateRenderer> layOutPage(const std::vector<Json>& items, int paperWidthMm,
                                             const QHash<QString, QByteArray>& images) {
  // These options must give the same layout as the print capture branch of
  // PosTemplateSectionsPreview::rebuild, because render measures the page here and may then
  // capture it there.
  TemplateRenderOptions options;
  options.paperWidthMm = paperWidthMm;
  options.printCapture = true;
  options.fontFamilies = ThermalReceiptFonts::pageFamilies();
  options.preloadedImages = images;
  auto renderer = std::make_unique<TemplateRenderer>(items, options);
  renderer->layout();
  return renderer;
}

// The page's height in pixels at `pixelWidth` (as the capture of the preview view makes it: its whole
// logical height at the pixel ratio), refused above the cap before anything is drawn.
int checkedPageRows(const TemplateRenderer& page, int logicalWidth, int pixelWidth) {
  // Both steps round up so that a fraction of a row at the bottom is kept: at a ratio of 2, a
  // height of 400.2 becomes 401 logical and 802 pixel rows.
  const double logicalHeight = std::max(1.0, std::ceil(page.height()));
  const double rows = std::ceil(logicalHeight * (static_cast<double>(pixelWidth) / logicalWidth));
  // The check comes before the cast because an infinite or too large double has no defined int
  // value.
  if (!std::isfinite(rows) || rows > PosTemplatePreviewPngRenderer::kMaxPageRows) {
    throw PrintRenderError(orvo::tr(QStringLiteral("settings.print.receipt_too_long")));
  }
  return static_cast<int>(rows);
}

// Draws the page band by band at `pixelWidth` pixels across, as the capture of the preview view draws it,
// and hands each band (on white) to `take`, top to bottom.
void drawInBands(const TemplateRenderer& page, int logicalWidth, int pixelWidth, int rows,
                 const std::function<void(const QImage& band, int top)>& take) {
  const double ratio = static_cast<double>(pixelWidth) / logicalWidth;
  // The last band takes what is left: 5,000 rows give bands at 0, 2048 and 4096 with heights 2048,
  // 2048 and 904.
  for (int top = 0; top < rows; top += PosTemplatePreviewPngRenderer::kBandRows) {
    const int height = std::min(PosTemplatePreviewPngRenderer::kBandRows, rows - top);
    QImage band = TextMetricsDevice::image(pixelWidth, height);
    band.setDevicePixelRatio(ratio);
    band.fill(Qt::white);
    {
      QPainter painter(&band);
      // With the pixel ratio set on the band the painter works in logical units, so pixel offsets
      // are divided by the ratio. The shift moves the band's part of the page to the image's top,
      // and the clip keeps drawing within that part.
      painter.translate(0, -top / ratio);
      painter.setClipRect(QRectF(0, top / ratio, logicalWidth, height / ratio));
      page.paint(painter, QPointF(0, 0));
    }
    // The painter has ended by now, so the image may be changed. At ratio 1 the receiver can work
    // in plain pixels.
    band.setDevicePixelRatio(1.0);
    take(band, top);
  }
}

}  // namespace

QCoro::Task<QHash<QString, QByteArray>> PosTemplatePreviewPngRenderer::preloadImages(std::vector<Json> items,
                                                                                     int paperWidthMm) {
  std::vector<Json> blocks;
  for (const Json& item : items) collectImageBlocks(item, blocks, 0);
  QHash<QString, QByteArray> images;
  for (const Json& block : blocks) {
    const Json& urlValue = firstPresentValue(block, "url");
    const QString url = urlValue.is_null() ? QString() : jsonTextForm(urlValue).trimmed();
    // The address alone is the key, so a second block with the same address shares the image
    // loaded for the first. An address whose load failed is not stored, and a later block with it
    // tries again.
    if (url.isEmpty() || images.contains(url)) continue;
    const std::optional<QImage> image = co_await PosPrintBlockImageLoader::loadForBlock(block, paperWidthMm);
    if (image) images.insert(url, WidgetPngCapture::encodePng(*image));
  }
  co_return images;
}

QByteArray PosTemplatePreviewPngRenderer::ensurePrintSize(const QByteArray& png, int width) {
  QBuffer buffer;
  buffer.setData(png);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  // The size is read from the PNG header, so a page that already fits is returned unchanged
  // without decoding its pixels.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) throw PrintRenderError(QStringLiteral("Could not decode rendered receipt PNG."));
  const bool rightWidth = size.width() == width;
  if (rightWidth && static_cast<qint64>(size.width()) * size.height() <= kMaxPagePixels) return png;
  QImage image;
  if (!reader.read(&image) || image.isNull()) throw PrintRenderError(QStringLiteral("Could not decode rendered receipt PNG."));
  if (!rightWidth) {
    // The height follows the width in proportion: 1152 by 3000 brought to 576 becomes 576 by 1500.
    const int height = std::clamp(static_cast<int>(std::lround(static_cast<double>(width) * image.height() / image.width())),
                                  1, 50000);
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // Counted after the width step, since that changes the pixel number. The result may therefore be
  // narrower than the requested width.
  const qint64 pixels = static_cast<qint64>(image.width()) * image.height();
  if (pixels > kMaxPagePixels) {
    const double scale = std::sqrt(static_cast<double>(kMaxPagePixels) / static_cast<double>(pixels));
    const int w = std::clamp(static_cast<int>(std::lround(image.width() * scale)), 1, 4096);
    const int h = std::clamp(static_cast<int>(std::lround(image.height() * scale)), 1, 20000);
    image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return WidgetPngCapture::encodePng(image);
}

QCoro::Task<QByteArray> PosTemplatePreviewPngRenderer::render(PosTemplatePreview preview, int paperWidthMm) {
  const std::vector<Json> items = preview.renderItems();
  if (items.empty()) throw PrintRenderError(QStringLiteral("No printable content for this invoice."));
  // Runs before the images are fetched, so a refused template costs no downloads. The page length
  // can be checked only after them, because the layout takes the images.
  refuseOversizedTemplate(items);
  QHash<QString, QByteArray> images = co_await preloadImages(items, paperWidthMm);
  const int logicalWidth = TemplateRenderer::viewWidth(paperWidthMm);
  const int pixelWidth = paper_geometry::pngPixelWidth(paperWidthMm);
  {
    // The size is known from the layout: a page above the pixel cap is drawn band by band straight into
    // the narrower page it prints as, never at its full size.
    const std::unique_ptr<TemplateRenderer> page = layOutPage(items, paperWidthMm, images);
    const int rows = checkedPageRows(*page, logicalWidth, pixelWidth);
    const qint64 pixels = static_cast<qint64>(pixelWidth) * rows;
    // At 576 pixels across, pages up to 10,416 rows stay within the cap; at 384 pixels the last is
    // 15,625 rows.
    if (pixels > kMaxPagePixels) {
      // The root spreads the reduction over both sides: 576 by 24,000 is 13,824,000 pixels, the
      // scale is about 0.659 and the page becomes 379 by 15,811.
      const double scale = std::sqrt(static_cast<double>(kMaxPagePixels) / static_cast<double>(pixels));
      const int width = std::clamp(static_cast<int>(std::lround(pixelWidth * scale)), 1, 4096);
      const int height = std::clamp(static_cast<int>(std::lround(rows * scale)), 1, 20000);
      QImage out(width, height, QImage::Format_RGB32);
      out.fill(Qt::white);
      {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Taken from the final height, not from `scale`, so the bands fill the page exactly even
        // where rounding or the 20,000 limit changed the height.
        const double yScale = static_cast<double>(height) / rows;
        drawInBands(*page, logicalWidth, pixelWidth, rows, [&](const QImage& band, int top) {
          painter.drawImage(QRectF(0, top * yScale, width, band.height() * yScale), band);
        });
      }
      co_return WidgetPngCapture::encodePng(out);
    }
  }
  // The view lays the page out again for itself. It lives in the coroutine's frame and so outlasts
  // the awaited capture, and print capture switches the requested embedded scrolling off.
  PosTemplateSectionsPreview view(items, paperWidthMm, true, std::move(images), true);
  const QByteArray png =
      co_await WidgetPngCapture::capture(&view, static_cast<double>(pixelWidth) / logicalWidth, logicalWidth);
  co_return ensurePrintSize(png, pixelWidth);
}

QCoro::Task<QByteArray> PosTemplatePreviewPngRenderer::renderEscPos(PosTemplatePreview preview, int paperWidthMm) {
  const std::vector<Json> items = preview.renderItems();
  if (items.empty()) throw PrintRenderError(QStringLiteral("No printable content for this invoice."));
  refuseOversizedTemplate(items);
  const QHash<QString, QByteArray> images = co_await preloadImages(items, paperWidthMm);
  const int logicalWidth = TemplateRenderer::viewWidth(paperWidthMm);
  const int pixelWidth = paper_geometry::pngPixelWidth(paperWidthMm);
  const int dots = paper_geometry::paperDots(paperWidthMm);
  const std::unique_ptr<TemplateRenderer> page = layOutPage(items, paperWidthMm, images);
  const int rows = checkedPageRows(*page, logicalWidth, pixelWidth);
  EscPosGenerator generator(paperWidthMm);
  QByteArray out = EscPosJobPreamble::apply(generator);
  // Each band is scaled to the dots on its own: its rows end where the next band's begin.
  int dotRowsDone = 0;
  // Each band is encoded and appended before the next is drawn, so the order of the calls is the
  // order on paper.
  drawInBands(*page, logicalWidth, pixelWidth, rows, [&](const QImage& band, int top) {
    QImage sized = band;
    if (dots != pixelWidth) {
      // The end is computed from the top of the page, so rounding does not add up over the bands.
      // From 576 to 504 dots, 5,000 rows end at 1792, 3584 and 4375, giving bands of 1792, 1792
      // and 791 dot rows.
      const int end = static_cast<int>(std::lround(static_cast<double>(top + band.height()) * dots / pixelWidth));
      // At least one row is kept, since scaling to height zero would give a null image.
      sized = band.scaled(dots, std::max(1, end - dotRowsDone), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      dotRowsDone = std::max(end, dotRowsDone + 1);
    }
    out += EscPosBitmapEncoder::encode(generator, sized, PosAlign::center);
  });
  out += EscPosReceiptFooter::feedAndCut(generator);
  co_return out;
}

}  // namespace orvo
