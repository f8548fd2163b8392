#include "core/printing/template_html_page.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStringList>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

#include "core/printing/invoice_png_esc_pos_encoder.h"
#include "core/printing/pos_template_preview_png_renderer.h"
#include "core/printing/print_render_error.h"
#include "core/printing/template_html_limits.h"
#include "core/printing/template_layout_lane.h"
#include "core/printing/thermal_paper_width.h"
#include "core/printing/widget_png_capture.h"
#include "platform/l10n/translation_loader.h"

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

// Elements that flow within a line: text on either side of them is one run unless a space parts it.
bool isInlineElement(QStringView name) {
  static const QStringList kInline = {QStringLiteral("a"),    QStringLiteral("b"),      QStringLiteral("i"),
                                      QStringLiteral("u"),    QStringLiteral("s"),      QStringLiteral("em"),
                                      QStringLiteral("strong"), QStringLiteral("span"), QStringLiteral("font"),
                                      QStringLiteral("small"), QStringLiteral("big"),   QStringLiteral("sub"),
                                      QStringLiteral("sup"),  QStringLiteral("code"),   QStringLiteral("tt"),
                                      QStringLiteral("nobr"), QStringLiteral("label"),  QStringLiteral("abbr")};
  for (const QString& known : kInline) {
    if (name.compare(known, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

qsizetype utf8Length(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return 1;
  if (u < 0x800) return 2;
  return c.isSurrogate() ? 2 : 3;  // a pair of surrogates is 4 bytes
}

}  // namespace

double TemplateHtmlPage::Weight::load() const {
  const double word = static_cast<double>(longestWord) / kMaxWord;
  return static_cast<double>(bytes) / kMaxBytes + static_cast<double>(cells) / kMaxCells +
         static_cast<double>(tables) / kMaxTables + word * word +
         static_cast<double>(styleSelectors) * elements / kMaxStyleMatches;
}

TemplateHtmlPage::Weight TemplateHtmlPage::weigh(const QString& html) {
  Weight weight;
  const qsizetype size = html.size();
  int depth = 0;
  int run = 0;
  auto endRun = [&] {
    weight.longestWord = std::max(weight.longestWord, run);
    run = 0;
  };
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = html.at(i);
    weight.bytes += utf8Length(c);
    if (c != u'<') {
      if (c.isSpace()) {
        endRun();
      } else {
        ++run;
      }
      continue;
    }
    // Markup: a comment, a declaration or an element, up to its closing ">" outside quoted values.
    const qsizetype start = i;
    if (QStringView(html).sliced(i).startsWith(u"<!--")) {
      const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
      const qsizetype end = close < 0 ? size : close + 3;
      for (qsizetype k = i + 1; k < end; ++k) weight.bytes += utf8Length(html.at(k));
      i = end - 1;
      continue;
    }
    qsizetype k = i + 1;
    const bool closing = k < size && html.at(k) == u'/';
    if (closing) ++k;
    const qsizetype nameStart = k;
    while (k < size && (html.at(k).isLetterOrNumber())) ++k;
    const QStringView name = QStringView(html).mid(nameStart, k - nameStart);
    k = templateTagEnd(html, k);
    for (qsizetype m = start + 1; m <= std::min(k, size - 1); ++m) weight.bytes += utf8Length(html.at(m));
    i = std::min(k, size - 1);
    if (name.isEmpty()) continue;
    if (!closing) ++weight.elements;
    if (!isInlineElement(name)) endRun();
    if (!closing && name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0) {
      // A style sheet is not text: its rules are counted, up to its closing tag.
      qsizetype close = html.indexOf(QLatin1String("</style"), i + 1, Qt::CaseInsensitive);
      if (close < 0) close = size;
      weight.styleSelectors += TemplateHtmlLimits::styleSelectors(QStringView(html).mid(i + 1, close - i - 1));
      for (qsizetype m = i + 1; m < close; ++m) weight.bytes += utf8Length(html.at(m));
      i = close - 1;
      continue;
    }
    if (name.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0) {
      if (closing) {
        depth = std::max(0, depth - 1);
      } else {
        ++weight.tables;
        ++depth;
        weight.tableDepth = std::max(weight.tableDepth, depth);
      }
    } else if (!closing && (name.compare(QLatin1String("td"), Qt::CaseInsensitive) == 0 ||
                            name.compare(QLatin1String("th"), Qt::CaseInsensitive) == 0)) {
      ++weight.cells;
    }
  }
  endRun();
  return weight;
}

std::optional<QString> TemplateHtmlPage::refusal(const QString& html, LayoutUse use) {
  if (weigh(html).fits(use)) return std::nullopt;
  // A template refused by the preview may still print (a long sale's receipt), so the preview says only that.
  return orvo::tr(use == LayoutUse::print ? QStringLiteral("settings.print.template_too_large")
                                          : QStringLiteral("settings.print.template_too_large_to_preview"));
}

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
  document.setHtml(TemplateHtmlLimits::apply(html));
  applyPageRules(document);
  document.setTextWidth(width);
}

namespace {

QString tooLong() { return orvo::tr(QStringLiteral("settings.print.receipt_too_long")); }

void paint(QTextDocument& document, QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);
  document.documentLayout()->draw(&painter, context);
}

}  // namespace

QImage TemplateHtmlPage::render(const QString& html, int paperWidthMm) {
  // Refused before the engine sees it: laying it out would hold the program for seconds or minutes.
  if (std::optional<QString> refused = refusal(html, LayoutUse::print)) throw PrintRenderError(*refused);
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
  if (rows > kMaxPageRows) throw PrintRenderError(tooLong());
  QImage page(pixelWidth, std::max(1, static_cast<int>(rows)), QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.scale(scale, scale);
  paint(document, painter);
  return page;
}

QByteArray TemplateHtmlPage::renderEscPos(const QString& html, int paperWidthMm) {
  QByteArray job = InvoicePngEscPosEncoder::encodeImage(render(html, paperWidthMm), paperWidthMm);
  if (job.size() > kMaxJobBytes) throw PrintRenderError(tooLong());
  return job;
}

TemplateHtmlPage::PreviewPage TemplateHtmlPage::drawPreview(const QString& html, int width, qreal pixelRatio) {
  SealedTextDocument document;
  setUp(document, html, width);
  PreviewPage page;
  page.refused = document.refused();
  const double height = std::ceil(document.size().height());
  // As long as the longest printed page at the widest paper; a longer one is not drawn.
  if (height * paper_geometry::pngPixelWidth(80) / std::max(1, width) > kMaxPageRows) {
    page.tooLong = true;
    return page;
  }
  const qreal ratio = std::clamp(pixelRatio, qreal(1), qreal(4));
  page.image = QImage(std::max(1, static_cast<int>(std::ceil(width * ratio))),
                      std::max(1, static_cast<int>(std::ceil(height * ratio))), QImage::Format_ARGB32_Premultiplied);
  page.image.setDevicePixelRatio(ratio);
  page.image.fill(Qt::white);
  QPainter painter(&page.image);
  paint(document, painter);
  return page;
}

QCoro::Task<std::optional<TemplateHtmlPage::PreviewPage>> TemplateHtmlPage::previewOffThread(QString html, int width,
                                                                                            qreal pixelRatio) {
  std::function<PreviewPage()> job = [html = std::move(html), width, pixelRatio] {
    return drawPreview(html, width, pixelRatio);
  };
  auto drawing = TemplateLayoutLane::preview().run(std::move(job), kPreviewBudget);
  co_return co_await std::move(drawing);
}

namespace {

template <typename Draw>
QCoro::Task<QByteArray> printOffThread(QString html, int paperWidthMm, Draw draw) {
  // Too heavy to weigh in: refused at once, before any layout.
  if (std::optional<QString> refused = TemplateHtmlPage::refusal(html, TemplateHtmlPage::LayoutUse::print)) {
    throw PrintRenderError(*refused);
  }
  std::function<QByteArray()> job = [html = std::move(html), paperWidthMm, draw] { return draw(html, paperWidthMm); };
  auto drawing = TemplateLayoutLane::print().run(std::move(job), TemplateHtmlPage::kPrintBudget);
  std::optional<QByteArray> bytes = co_await std::move(drawing);
  if (!bytes) throw LayoutOverBudgetError(orvo::tr(QStringLiteral("settings.print.template_too_slow_to_print")));
  co_return std::move(*bytes);
}

}  // namespace

QCoro::Task<QByteArray> TemplateHtmlPage::escPosOffThread(QString html, int paperWidthMm) {
  return printOffThread(std::move(html), paperWidthMm, [](const QString& page, int mm) { return renderEscPos(page, mm); });
}

QCoro::Task<QByteArray> TemplateHtmlPage::pngOffThread(QString html, int paperWidthMm) {
  return printOffThread(std::move(html), paperWidthMm,
                        [](const QString& page, int mm) { return WidgetPngCapture::encodePng(render(page, mm)); });
}

}  // namespace orvo
