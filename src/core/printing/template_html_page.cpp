#include "core/printing/template_html_page.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

#include "core/printing/invoice_png_esc_pos_encoder.h"
#include "core/printing/pos_template_preview_png_renderer.h"
#include "core/printing/print_render_error.h"
#include "core/printing/thermal_paper_width.h"

namespace orvo {

namespace {

// The receipt's own look; everything else is the engine's default.
constexpr auto kStyleSheet =
    "body { margin: 0; padding: 0; font-size: 11px; line-height: 1.25; }"
    "table, .items-table, .table, .meta-table { width: 100%; font-size: 10px; }";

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

}  // namespace

SealedTextDocument::SealedTextDocument(QObject* parent) : QTextDocument(parent) {
  // Nothing goes past this: the engine would otherwise read local files and the resources of its parent.
  setResourceProvider([](const QUrl&) { return QVariant(); });
  documentLayout()->registerHandler(QTextFormat::ImageObject, new RefusedImageHandler(this));
}

QVariant SealedTextDocument::loadResource(int, const QUrl& name) {
  refused_.append(name);
  return {};
}

QSizeF RefusedImageHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
  const QTextImageFormat image = format.toImageFormat();
  return QSizeF(image.width() > 0 ? image.width() : 0, image.height() > 0 ? image.height() : 0);
}

void RefusedImageHandler::drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) {}

int TemplateHtmlPage::documentWidth(int paperWidthMm) {
  return paper_geometry::previewWidth(paperWidthMm) - 2 * kCardInset;
}

void TemplateHtmlPage::setUp(QTextDocument& document, const QString& html, int width) {
  document.setDefaultStyleSheet(QString::fromLatin1(kStyleSheet));
  QFont base = document.defaultFont();
  base.setPixelSize(11);
  document.setDefaultFont(base);
  document.setHtml(html);
  applyPageRules(document);
  document.setTextWidth(width);
}

QImage TemplateHtmlPage::render(const QString& html, int paperWidthMm) {
  SealedTextDocument document;
  const int width = documentWidth(paperWidthMm);
  setUp(document, html, width);
  // Images are refused, so text is all a page can show (an image stands in the text as one character).
  if (document.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty()) {
    throw PrintRenderError(QStringLiteral("No printable content for this invoice."));
  }
  const int pixelWidth = paper_geometry::pngPixelWidth(paperWidthMm);
  const double scale = static_cast<double>(pixelWidth) / width;
  const double rows = std::ceil(document.size().height() * scale);
  if (rows > PosTemplatePreviewPngRenderer::kMaxPageRows) {
    throw PrintRenderError(QStringLiteral("The receipt is too long to print."));
  }
  QImage page(pixelWidth, std::max(1, static_cast<int>(rows)), QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);
  document.documentLayout()->draw(&painter, context);
  return page;
}

QByteArray TemplateHtmlPage::renderEscPos(const QString& html, int paperWidthMm) {
  return InvoicePngEscPosEncoder::encodeImage(render(html, paperWidthMm), paperWidthMm);
}

}  // namespace orvo
