#include "core/widgets/pos_template_html_preview.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/app_ui_zoom.h"
#include "core/printing/thermal_paper_width.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

constexpr int kBorder = 1;
static_assert(kBorder + PosTemplateHtmlPreview::kPadding == TemplateHtmlPage::kCardInset,
              "the preview's document and the printed page are laid out at one width");

// Paints the laid-out document at its full height.
class HtmlPage : public QWidget {
public:
  HtmlPage(QTextDocument* document, QWidget* parent) : QWidget(parent), document_(document) {
    setObjectName(QStringLiteral("templateHtmlPage"));
    setAttribute(Qt::WA_StyledBackground, false);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = event->rect();
    painter.setClipRect(event->rect());
    document_->documentLayout()->draw(&painter, context);
  }

private:
  QTextDocument* document_;
};

}  // namespace

int PosTemplateHtmlPreview::cardWidth(int paperWidthMm) { return paper_geometry::previewWidth(paperWidthMm); }

PosTemplateHtmlPreview::PosTemplateHtmlPreview(const QString& html, int paperWidthMm, bool embeddedScroll,
                                               QWidget* parent)
    : QFrame(parent), document_(new SealedTextDocument(this)) {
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
  // A template the engine cannot lay out within a frame is not laid out at all: the card says why.
  if (const std::optional<QString> refused = TemplateHtmlPage::refusal(html)) {
    refused_ = true;
    auto* note = new QLabel(*refused, this);
    note->setObjectName(QStringLiteral("templateHtmlRefused"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    note->setTextFormat(Qt::PlainText);
    note->setProperty("role", QStringLiteral("error"));
    AppUiZoom::setFontPx(note, 12);
    column->addWidget(note);
    if (embeddedScroll) {
      setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
      setFixedHeight(note->heightForWidth(documentWidth()) + 2 * (kBorder + kPadding));
    }
    return;
  }

  TemplateHtmlPage::setUp(*document_, html, documentWidth());
  const int height = static_cast<int>(std::ceil(document_->size().height()));
  auto* page = new HtmlPage(document_, nullptr);
  page->setFixedSize(documentWidth(), std::max(height, 1));
  if (embeddedScroll) {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("templateHtmlScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidget(page);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    page->setParent(this);
    column->addWidget(page);
    setFixedHeight(height + 2 * (kBorder + kPadding));
  }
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
