#pragma once

// A server print template filled with an invoice, drawn as a narrow paper receipt by the template
// renderer. On screen it is a white card as wide as the paper's page, centred, with a light border and
// a soft shadow, scrolling inside itself when asked; in print capture it is a plain white page of exactly
// that width, the page the printing service turns into a PNG.
#include <QByteArray>
#include <QHash>
#include <QWidget>

#include <memory>
#include <vector>

#include "core/printing/template_renderer.h"
#include "core/utils/json.h"

class QScrollArea;

namespace orvo {

class PosTemplateSectionsPreview : public QWidget {
  Q_OBJECT

public:
  PosTemplateSectionsPreview(std::vector<Json> items, int paperWidthMm, bool printCapture,
                             QHash<QString, QByteArray> preloadedImages, bool embeddedScroll,
                             QWidget* parent = nullptr);
  ~PosTemplateSectionsPreview() override;

  int pageWidth() const;
  int pageHeight() const;
  bool printCapture() const { return printCapture_; }
  // The state of the images the on-screen card fetches itself, by address.
  TemplateScreenImage::Status imageStatus(const QString& url) const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

Q_SIGNALS:
  // An image fetched for the card arrived or failed; the card has been laid out again.
  void imagesChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  class Page;
  void rebuild();
  void placePage();
  void fetchImages();

  std::vector<Json> items_;
  int paperWidthMm_;
  bool printCapture_;
  QHash<QString, QByteArray> preloaded_;
  bool embeddedScroll_;
  QHash<QString, TemplateScreenImage> screenImages_;
  std::unique_ptr<TemplateRenderer> renderer_;
  Page* page_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace orvo
