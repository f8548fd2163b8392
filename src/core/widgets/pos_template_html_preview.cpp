#include "core/widgets/pos_template_html_preview.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

#include <cmath>

#include "core/printing/thermal_paper_width.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// The receipt's own look; everything else is the engine's default.
constexpr auto kStyleSheet =
    "body { margin: 0; padding: 0; font-size: 11px; line-height: 1.25; }"
    "table, .items-table, .table, .meta-table { width: 100%; font-size: 10px; }";

constexpr int kBorder = 1;

// The engine keeps neither the body's spacing nor a table's width from the style sheet: both are set here.
void applyPageRules(QTextDocument& document) {
  document.setDocumentMargin(0);
  QTextFrameFormat root = document.rootFrame()->frameFormat();
  root.setMargin(0);
  root.setPadding(0);
  document.rootFrame()->setFrameFormat(root);
  QList<QTextFrame*> pending = {document.rootFrame()};
  while (!pending.isEmpty()) {
    QTextFrame* frame = pending.takeFirst();
    for (QTextFrame* child : frame->childFrames()) {
      if (auto* table = qobject_cast<QTextTable*>(child)) {
        QTextTableFormat format = table->format();
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
      }
      pending.append(child);
    }
  }
}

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

SealedTextDocument::SealedTextDocument(QObject* parent) : QTextDocument(parent) {
  // Nothing goes past this: the engine would otherwise read local files and the resources of its parent.
  setResourceProvider([](const QUrl&) { return QVariant(); });
  documentLayout()->registerHandler(QTextFormat::ImageObject, new RefusedImageHandler(this));
}

QSizeF RefusedImageHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
  const QTextImageFormat image = format.toImageFormat();
  return QSizeF(image.width() > 0 ? image.width() : 0, image.height() > 0 ? image.height() : 0);
}

void RefusedImageHandler::drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) {}

QVariant SealedTextDocument::loadResource(int, const QUrl& name) {
  refused_.append(name);
  return {};
}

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

  document_->setDefaultStyleSheet(QString::fromLatin1(kStyleSheet));
  QFont base = document_->defaultFont();
  base.setPixelSize(11);
  document_->setDefaultFont(base);
  document_->setHtml(html);
  applyPageRules(*document_);
  document_->setTextWidth(documentWidth());
  const int height = static_cast<int>(std::ceil(document_->size().height()));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kBorder + kPadding, kBorder + kPadding, kBorder + kPadding, kBorder + kPadding);
  column->setSpacing(0);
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
