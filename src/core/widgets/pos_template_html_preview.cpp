/*
 * Builds the card as a working sign over a one-pixel page, then lets a coroutine fill it: draw
 * hands the bands to addBand as they come and the outcome to finish. The bands sit in one vector,
 * which HtmlPage reads when it paints and page() joins into one image. The state leaves drawing
 * once, for drawn or refused, with settled emitted right after; bands arriving later are dropped.
 * Without embedded scrolling the card fixes its height to what it shows.
 */
#include "core/widgets/pos_template_html_preview.h"

#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/layout/app_ui_zoom.h"
#include "core/printing/thermal_paper_width.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

constexpr int kBorder = 1;
// Border and padding take 1 + 8 = 9 pixels on each side, 18 across, so a change to either must be
// matched in kCardInset or the build stops.
static_assert(kBorder + PosTemplateHtmlPreview::kPadding == TemplateHtmlPage::kCardInset,
              "the preview's document and the printed page are laid out at one width");

// Paints the drawn bands of the page (white until they come).
class HtmlPage : public QWidget {
public:
  HtmlPage(const std::vector<TemplateHtmlPage::PreviewBand>* bands, QWidget* parent) : QWidget(parent), bands_(bands) {
    setObjectName(QStringLiteral("templateHtmlPage"));
    setAttribute(Qt::WA_StyledBackground, false);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    for (const TemplateHtmlPage::PreviewBand& band : *bands_) {
      const QRectF area(0, band.top, band.image.deviceIndependentSize().width(), band.image.deviceIndependentSize().height());
      if (area.intersects(event->rect())) painter.drawImage(area.topLeft(), band.image);
    }
  }

private:
  const std::vector<TemplateHtmlPage::PreviewBand>* bands_;
};

}  // namespace

int PosTemplateHtmlPreview::cardWidth(int paperWidthMm) { return paper_geometry::previewWidth(paperWidthMm); }

// The order matters: the refusal check comes before any page or coroutine exists, and the page is
// in the layout before the sign, since showWorking inserts itself above it and, without scrolling,
// replaces the height set here.
PosTemplateHtmlPreview::PosTemplateHtmlPreview(const QString& html, int paperWidthMm, bool embeddedScroll,
                                               QWidget* parent)
    : QFrame(parent), embedded_(embeddedScroll) {
  setObjectName(QStringLiteral("templateHtmlPreview"));
  setFrameShape(QFrame::NoFrame);
  // The receipt reads left to right in either language.
  setLayoutDirection(Qt::LeftToRight);
  addSoftShadow(this, 8, 2, QColor(0, 0, 0, 20));
  width_ = cardWidth(paperWidthMm);
  setFixedWidth(width_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kBorder + kPadding, kBorder + kPadding, kBorder + kPadding, kBorder + kPadding);
  column->setSpacing(0);
  // A template too long to give to the engine is not laid out at all: the card says why.
  if (const std::optional<QString> refused = TemplateHtmlPage::refusal(html)) {
    showRefusal(*refused);
    return;
  }

  auto* page = new HtmlPage(&bands_, nullptr);
  // One pixel high until the first band tells the page's height; the width is final, for example
  // 300 - 18 = 282.
  page->setFixedSize(documentWidth(), 1);
  pageView_ = page;
  if (embeddedScroll) {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("templateHtmlScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidget(page);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(scroll_, 1);
    // The scroll bar stands beside the page, never over its end (where the amounts are).
    const int bar = std::max(scroll_->verticalScrollBar()->sizeHint().width(),
                             scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_));
    // Only the widget grows by the bar, width_ stays: with a card of 300 and a bar of 14 the
    // widget is 314 wide and the document is still laid out in 282.
    setFixedWidth(width_ + bar);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    page->setParent(this);
    column->addWidget(page);
    setFixedHeight(1 + 2 * (kBorder + kPadding));
  }
  showWorking();
  // Drawn at the pixel ratio of the screen the card is made on.
  const qreal ratio = parent ? parent->devicePixelRatioF() : devicePixelRatioF();
  spawn(this, [&] { return draw(QPointer(this), html, documentWidth(), ratio); }, "template html preview");
}

// Static, and holding the card only through a QPointer, because the card may be destroyed while
// the layout runs: both the band callback and the code after the await test it first.
QCoro::Task<> PosTemplateHtmlPreview::draw(QPointer<PosTemplateHtmlPreview> card, QString html, int width,
                                           qreal pixelRatio) {
  // The part drawn first: as tall as the card's screen can show.
  const QScreen* screen = card->screen();
  const int visible = screen ? screen->availableGeometry().height() : 0;
  auto onBand = [card](TemplateHtmlPage::PreviewBand band) {
    if (card) card->addBand(std::move(band));
  };
  auto drawing = TemplateHtmlPage::previewOffThread(std::move(html), width, pixelRatio, visible, std::move(onBand));
  TemplateHtmlPage::PreviewOutcome outcome = co_await std::move(drawing);
  if (!card) co_return;
  card->finish(std::move(outcome));
}

void PosTemplateHtmlPreview::showWorking() {
  working_ = new QWidget(this);
  working_->setObjectName(QStringLiteral("templateHtmlWorking"));
  auto* column = new QVBoxLayout(working_);
  column->setContentsMargins(0, 16, 0, 16);
  column->setSpacing(8);
  auto* spinner = new BusySpinner(22, tokensOf(this).colors.primary, 2.5, working_);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  auto* note = new QLabel(orvo::tr(QStringLiteral("settings.print.templates_preview_drawing")), working_);
  note->setObjectName(QStringLiteral("templateHtmlWorkingNote"));
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  note->setTextFormat(Qt::PlainText);
  note->setProperty("role", QStringLiteral("muted"));
  AppUiZoom::setFontPx(note, 12);
  column->addWidget(note);
  // Above the page, which is empty until its first part comes.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, working_);
  if (!embedded_) {
    // The sign, and the empty page of one pixel under it.
    setFixedHeight(working_->layout()->totalHeightForWidth(documentWidth()) + 1 + 2 * (kBorder + kPadding));
  }
}

void PosTemplateHtmlPreview::hideWorking() {
  if (working_) working_->hide();
}

// The first band brings the height of the whole page, so the page takes its final size at once and
// later bands only repaint their own strip.
void PosTemplateHtmlPreview::addBand(TemplateHtmlPage::PreviewBand band) {
  if (state_ != State::drawing) return;
  if (bands_.empty()) {
    hideWorking();
    pageHeight_ = std::max(1, band.pageHeight);
    pageView_->setFixedSize(documentWidth(), pageHeight_);
    if (!embedded_) setFixedHeight(pageHeight_ + 2 * (kBorder + kPadding));
  }
  // Rounded up so that a partly covered last row is repainted too: 101 device pixels at ratio 2
  // are 50.5 rows, so 51 are updated.
  const QRect area(0, band.top, documentWidth(), int(std::ceil(band.image.deviceIndependentSize().height())));
  bands_.push_back(std::move(band));
  pageView_->update(area);
}

void PosTemplateHtmlPreview::finish(TemplateHtmlPage::PreviewOutcome outcome) {
  hideWorking();
  if (outcome.refusal) {
    // A refusal may come after some bands were drawn; with them gone page() is empty and
    // firstPartShown() false again.
    bands_.clear();
    showRefusal(*outcome.refusal);
    return;
  }
  refusedUrls_ = std::move(outcome.refused);
  state_ = State::drawn;
  Q_EMIT settled();
}

// Joins the bands in device pixels, taking the ratio of the first for all: a page 500 high at
// ratio 1.5 gives 750 pixel rows. Rows whose band has not come stay transparent.
QImage PosTemplateHtmlPreview::page() const {
  if (bands_.empty()) return {};
  const qreal ratio = bands_.front().image.devicePixelRatio();
  QImage whole(bands_.front().image.width(), int(std::ceil(pageHeight_ * ratio)), QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  whole.setDevicePixelRatio(ratio);
  QPainter painter(&whole);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const TemplateHtmlPage::PreviewBand& band : bands_) painter.drawImage(QPointF(0, band.top), band.image);
  return whole;
}

// Called by finish, or by the constructor before the sign, page and scroll area exist, hence the
// null tests. In the second case settled goes out before a caller can connect, so the caller
// learns of the refusal from state().
void PosTemplateHtmlPreview::showRefusal(const QString& reason) {
  hideWorking();
  if (scroll_) scroll_->hide();
  if (pageView_) pageView_->hide();
  auto* note = new QLabel(reason, this);
  note->setObjectName(QStringLiteral("templateHtmlRefused"));
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignCenter);
  note->setTextFormat(Qt::PlainText);
  note->setProperty("role", QStringLiteral("error"));
  AppUiZoom::setFontPx(note, 12);
  layout()->addWidget(note);
  if (embedded_) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    setFixedHeight(note->heightForWidth(documentWidth()) + 2 * (kBorder + kPadding));
  }
  state_ = State::refused;
  Q_EMIT settled();
}

int PosTemplateHtmlPreview::documentWidth() const { return width_ - 2 * (kBorder + kPadding); }

void PosTemplateHtmlPreview::paintEvent(QPaintEvent*) {
  // White, with a 1-pixel light grey border.
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), kBorder));
  painter.setBrush(Qt::NoBrush);
  // A 1-pixel pen is centred on its path, so half a pixel inward puts the line wholly inside the
  // outermost pixels.
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace orvo
