#pragma once

// The one renderer of server print templates: it draws the blocks of an invoice's print data as a narrow
// paper receipt with QPainter. The printed PNG page, the settings preview and the invoice preview all
// use it, so what is shown is what is printed.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "core/utils/json.h"

namespace orvo {

namespace render {
class Node;
}

// The state of an image fetched for the on-screen preview.
struct TemplateScreenImage {
  enum class Status { loading, failed, ready };
  Status status = Status::loading;
  QImage image;
};

struct TemplateRenderOptions {
  int paperWidthMm = 80;
  // True when the page is drawn for printing: only preloaded images, black rules, no placeholders.
  bool printCapture = false;
  // The reading direction of the surrounding screen (the printed page is left to right).
  bool rightToLeft = false;
  // Typefaces of the page text; the shipped page families when empty.
  QStringList fontFamilies;
  // Image bytes by the image block's trimmed "url".
  QHash<QString, QByteArray> preloadedImages;
  // On screen: the state of an address that was not preloaded (loading when unset).
  std::function<TemplateScreenImage(const QString& url)> screenImage;
};

class TemplateRenderer {
public:
  TemplateRenderer(std::vector<Json> items, TemplateRenderOptions options);
  ~TemplateRenderer();
  TemplateRenderer(const TemplateRenderer&) = delete;
  TemplateRenderer& operator=(const TemplateRenderer&) = delete;

  // 220 up to 58 mm, 260 up to 70 mm, 300 above.
  static int viewWidth(int paperWidthMm);
  // The trimmed addresses of the image and logo blocks (also inside boxes), in order, each once.
  static QStringList imageAddresses(const std::vector<Json>& items);
  // Items shown: every one but those whose "meta" holds "visible": false.
  static std::vector<Json> visibleItems(const std::vector<Json>& items);

  // Builds and lays out the page at its view width: an inset of 10 at the sides and 12 above and below.
  double layout();
  double width() const;
  double height() const { return height_; }
  // Paints the blocks (no background) with the page's top-left corner at `origin`.
  void paint(QPainter& painter, QPointF origin) const;
  // The page on white at `pixelRatio` device pixels per logical pixel.
  QImage renderImage(double pixelRatio) const;

private:
  std::vector<Json> items_;
  TemplateRenderOptions options_;
  std::unique_ptr<render::Node> root_;
  double height_ = 0;
};

}  // namespace orvo
