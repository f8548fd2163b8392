#include "core/widgets/pos_template_html_preview.h"

#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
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
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

constexpr int kBorder = 1;
static_assert(kBorder + PosTemplateHtmlPreview::kPadding == TemplateHtmlPage::kCardInset,
              "the preview's document and the printed page are laid out at one width");

// Paints the drawn page (white until it comes).
class HtmlPage : public QWidget {
public:
  HtmlPage(const QImage* image, QWidget* parent) : QWidget(parent), image_(image) {
    setObjectName(QStringLiteral("templateHtmlPage"));
    setAttribute(Qt::WA_StyledBackground, false);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!image_->isNull()) painter.drawImage(QPointF(0, 0), *image_);
  }

private:
  const QImage* image_;
};

}  // namespace

int PosTemplateHtmlPreview::cardWidth(int paperWidthMm) { return paper_geometry::previewWidth(paperWidthMm); }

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
  // A template the engine cannot lay out within its budget is not laid out at all: the card says why.
  if (const std::optional<QString> refused = TemplateHtmlPage::refusal(html)) {
    showRefusal(*refused);
    return;
  }

  auto* page = new HtmlPage(&image_, nullptr);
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
    setFixedWidth(width_ + bar);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    page->setParent(this);
    column->addWidget(page);
    setFixedHeight(1 + 2 * (kBorder + kPadding));
  }
  // Drawn at the pixel ratio of the screen the card is made on.
  const qreal ratio = parent ? parent->devicePixelRatioF() : devicePixelRatioF();
  spawn(this, [&] { return draw(QPointer(this), html, documentWidth(), ratio); }, "template html preview");
}

QCoro::Task<> PosTemplateHtmlPreview::draw(QPointer<PosTemplateHtmlPreview> card, QString html, int width,
                                           qreal pixelRatio) {
  auto drawing = TemplateHtmlPage::previewOffThread(std::move(html), width, pixelRatio);
  std::optional<TemplateHtmlPage::PreviewPage> page = co_await std::move(drawing);
  if (!card) co_return;
  if (!page || page->tooLong) {
    card->showRefusal(orvo::tr(QStringLiteral("settings.print.template_too_slow_to_preview")));
  } else {
    card->showPage(std::move(*page));
  }
}

void PosTemplateHtmlPreview::showPage(TemplateHtmlPage::PreviewPage page) {
  image_ = std::move(page.image);
  refusedUrls_ = std::move(page.refused);
  const int height = std::max(1, static_cast<int>(std::ceil(image_.height() / image_.devicePixelRatio())));
  pageView_->setFixedSize(documentWidth(), height);
  if (!embedded_) setFixedHeight(height + 2 * (kBorder + kPadding));
  pageView_->update();
  state_ = State::drawn;
  Q_EMIT settled();
}

void PosTemplateHtmlPreview::showRefusal(const QString& reason) {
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
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace orvo
