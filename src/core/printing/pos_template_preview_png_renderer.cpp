#include "core/printing/pos_template_preview_png_renderer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>

#include "core/printing/pos_print_block_image_loader.h"
#include "core/printing/pos_template_sections_preview.h"
#include "core/printing/print_render_error.h"
#include "core/printing/template_renderer.h"
#include "core/printing/thermal_paper_width.h"
#include "core/printing/widget_png_capture.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {

namespace {

// Image and logo blocks in order, with the children of boxes.
void collectImageBlocks(const Json& item, std::vector<Json>& out, int depth) {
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

}  // namespace

QCoro::Task<QHash<QString, QByteArray>> PosTemplatePreviewPngRenderer::preloadImages(std::vector<Json> items,
                                                                                     int paperWidthMm) {
  std::vector<Json> blocks;
  for (const Json& item : items) collectImageBlocks(item, blocks, 0);
  QHash<QString, QByteArray> images;
  for (const Json& block : blocks) {
    const Json& urlValue = firstPresentValue(block, "url");
    const QString url = urlValue.is_null() ? QString() : jsonTextForm(urlValue).trimmed();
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
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) throw PrintRenderError(QStringLiteral("Could not decode rendered receipt PNG."));
  const bool rightWidth = size.width() == width;
  if (rightWidth && static_cast<qint64>(size.width()) * size.height() <= kMaxPagePixels) return png;
  QImage image;
  if (!reader.read(&image) || image.isNull()) throw PrintRenderError(QStringLiteral("Could not decode rendered receipt PNG."));
  if (!rightWidth) {
    const int height = std::clamp(static_cast<int>(std::lround(static_cast<double>(width) * image.height() / image.width())),
                                  1, 50000);
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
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
  QHash<QString, QByteArray> images = co_await preloadImages(items, paperWidthMm);
  const int logicalWidth = TemplateRenderer::viewWidth(paperWidthMm);
  const int pixelWidth = paper_geometry::pngPixelWidth(paperWidthMm);
  PosTemplateSectionsPreview view(items, paperWidthMm, true, std::move(images), true);
  const QByteArray png =
      co_await WidgetPngCapture::capture(&view, static_cast<double>(pixelWidth) / logicalWidth, logicalWidth);
  co_return ensurePrintSize(png, pixelWidth);
}

}  // namespace orvo
