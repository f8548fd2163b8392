/*
 * Shows a print template as a widget, either as a card on screen or as the bare page for print
 * capture. Every change goes through rebuild, which makes a new renderer from the items, the
 * options and the images known so far, lays it out and resizes the page. On screen the first
 * layout is made before images are requested, and each finished fetch stores its result and
 * rebuilds again. For capture nothing is fetched, so the images have to be passed in already
 * loaded. Painting just draws the current renderer's layout.
 */
#include "core/printing/pos_template_sections_preview.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

#include "core/printing/pos_print_block_image_loader.h"
#include "core/printing/thermal_receipt_fonts.h"
#include "platform/async/spawn.h"

namespace orvo {

namespace {

// The card around the page on screen: a light border and a soft shadow below it.
const QColor kCardBorder(0xD8, 0xD8, 0xD8);
constexpr int kShadowBlur = 8;
constexpr int kShadowOffset = 2;
// Must hold the whole shadow: its widest layer reaches 4 pixels beyond the card and is moved down
// by 2, so it needs 6 of these 8 pixels.
constexpr int kCardMargin = kShadowBlur;

// The arguments are taken by value so that the coroutine has its own copies while it waits.
QCoro::Task<> fetchInto(QPointer<PosTemplateSectionsPreview> view, QString url,
                        std::function<void(const QString&, std::optional<QImage>)> done) {
  const std::optional<QByteArray> bytes = co_await PosPrintBlockImageLoader::fetchImageBytes(url);
  // The view may be destroyed during the download. `done` holds a plain pointer to it, so it must
  // not be called before this check.
  if (!view) co_return;
  done(url, bytes ? PosPrintBlockImageLoader::decodeCapped(*bytes) : std::nullopt);
}

}  // namespace

// The page itself: paints the renderer's layout on white.
class PosTemplateSectionsPreview::Page : public QWidget {
public:
  explicit Page(PosTemplateSectionsPreview* owner) : QWidget(owner), owner_(owner) {
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (owner_->renderer_) owner_->renderer_->paint(painter, QPointF(0, 0));
  }

private:
  // Kept separately because the scroll area makes the page a child of its viewport, after which
  // the parent is no longer the preview.
  PosTemplateSectionsPreview* owner_;
};

PosTemplateSectionsPreview::PosTemplateSectionsPreview(std::vector<Json> items, int paperWidthMm, bool printCapture,
                                                       QHash<QString, QByteArray> preloadedImages, bool embeddedScroll,
                                                       QWidget* parent)
    : QWidget(parent),
      items_(std::move(items)),
      paperWidthMm_(paperWidthMm),
      printCapture_(printCapture),
      preloaded_(std::move(preloadedImages)),
      embeddedScroll_(embeddedScroll && !printCapture) {
  setObjectName(QStringLiteral("posTemplateSectionsPreview"));
  if (!printCapture_) {
    // On screen the page is a child of its own so that it can scroll inside the card.
    page_ = new Page(this);
    page_->setObjectName(QStringLiteral("posTemplatePage"));
  }
  if (embeddedScroll_) {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("posTemplatePreviewScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page keeps the fixed size that rebuild gives it instead of being stretched to the
    // viewport.
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(page_);
    // The card paints the paper; the scroll area only moves the page over it.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
  }
  // The page and scroll area must exist by now, since rebuild sizes and places them.
  rebuild();
  if (!printCapture_) fetchImages();
}

PosTemplateSectionsPreview::~PosTemplateSectionsPreview() = default;

int PosTemplateSectionsPreview::pageWidth() const { return TemplateRenderer::viewWidth(paperWidthMm_); }

int PosTemplateSectionsPreview::pageHeight() const {
  return renderer_ ? static_cast<int>(std::ceil(renderer_->height())) : 0;
}

TemplateScreenImage::Status PosTemplateSectionsPreview::imageStatus(const QString& url) const {
  // An address that was never requested gives the same default status as one whose fetch is still
  // running.
  return screenImages_.value(url).status;
}

void PosTemplateSectionsPreview::rebuild() {
  TemplateRenderOptions options;
  options.paperWidthMm = paperWidthMm_;
  options.printCapture = printCapture_;
  // Direction and widget font count on screen only; a printed page must not vary with the user
  // interface.
  options.rightToLeft = !printCapture_ && layoutDirection() == Qt::RightToLeft;
  options.fontFamilies = printCapture_ ? ThermalReceiptFonts::pageFamilies() : font().families();
  options.preloadedImages = preloaded_;
  // The renderer may keep this callback, which is sound because the view owns the renderer.
  options.screenImage = [this](const QString& url) { return screenImages_.value(url); };
  renderer_ = std::make_unique<TemplateRenderer>(items_, options);
  renderer_->layout();
  if (printCapture_) {
    // The widget is exactly the page, so a capture of it has no margins. An empty layout still
    // gets a height of 1.
    setFixedSize(pageWidth(), std::max(1, pageHeight()));
  } else {
    page_->setFixedSize(pageWidth(), std::max(1, pageHeight()));
    placePage();
    page_->update();
  }
  updateGeometry();
  update();
}

void PosTemplateSectionsPreview::fetchImages() {
  for (const QString& url : TemplateRenderer::imageAddresses(items_)) {
    if (preloaded_.contains(url) || screenImages_.contains(url)) continue;
    // The entry is made before the fetch starts and marks the address as requested, so it is not
    // fetched twice.
    screenImages_.insert(url, TemplateScreenImage{});
    spawn(this, [&] { return fetchInto(QPointer<PosTemplateSectionsPreview>(this), url,
                    [this](const QString& address, std::optional<QImage> image) {
                      screenImages_[address] = image ? TemplateScreenImage{TemplateScreenImage::Status::ready, *image}
                                                     : TemplateScreenImage{TemplateScreenImage::Status::failed, {}};
                      // The layout is redone before the signal, so receivers already see the new
                      // page height.
                      rebuild();
                      Q_EMIT imagesChanged();
                    }); },
          "template preview image");
  }
}

QSize PosTemplateSectionsPreview::sizeHint() const {
  if (printCapture_) return {pageWidth(), pageHeight()};
  // Adds 8 pixels of margin and 1 of border on each side: a page 300 wide asks for 318.
  return {pageWidth() + 2 * kCardMargin + 2, pageHeight() + 2 * kCardMargin + 2};
}

// The paper sets the page's width, so the height does not depend on the width offered.
int PosTemplateSectionsPreview::heightForWidth(int) const { return sizeHint().height(); }

void PosTemplateSectionsPreview::placePage() {
  if (!page_) return;
  const int cardWidth = pageWidth() + 2;
  // Centres the card and steps inside its border: a page of 300 in a width of 400 gives (400 -
  // 302) / 2 + 1 = 50. In a view narrower than the card the page starts at 1 and is cut off on the
  // right.
  const int x = std::max(0, (width() - cardWidth) / 2) + 1;
  if (scroll_) {
    const int innerHeight = std::max(0, height() - 2 * kCardMargin - 2);
    // A page taller than the view gets extra width for the scroll bar, which would otherwise cover
    // the edge of the page.
    const int scrollWidth = pageWidth() + (page_->height() > innerHeight ? scroll_->verticalScrollBar()->sizeHint().width() : 0);
    scroll_->setGeometry(x, kCardMargin + 1, scrollWidth, innerHeight);
  } else {
    page_->move(x, kCardMargin + 1);
  }
}

void PosTemplateSectionsPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePage();
}

void PosTemplateSectionsPreview::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Both are inputs of the on-screen layout, so a repaint alone would show the old one.
  if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) rebuild();
}

void PosTemplateSectionsPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (printCapture_) {
    // The printed page: plain white, exactly the page's width, no frame or shadow.
    painter.fillRect(rect(), Qt::white);
    renderer_->paint(painter, QPointF(0, 0));
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QWidget* inner = scroll_ ? static_cast<QWidget*>(scroll_) : page_;
  // One pixel wider on each side than the page or scroll area, which leaves room for the border
  // around it.
  const QRectF card = QRectF(inner->geometry()).adjusted(-1, -1, 1, 1);
  // Eight faint layers of alpha 2, from 4 pixels beyond the card down to half a pixel, overlap and
  // so darken towards it. The white card is drawn last and covers their middle.
  for (int i = kShadowBlur; i > 0; --i) {
    QColor shadow(0, 0, 0, static_cast<int>(255 * 0.08 / kShadowBlur));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawRoundedRect(card.translated(0, kShadowOffset).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), i / 2.0,
                            i / 2.0);
  }
  painter.setBrush(Qt::white);
  painter.setPen(QPen(kCardBorder, 1));
  // The half pixel puts the one pixel pen on pixel centres, so that antialiasing does not blur the
  // border.
  painter.drawRect(card.adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace orvo
