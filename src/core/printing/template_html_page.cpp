#include "core/printing/template_html_page.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/printing/esc_pos_generator.h"
#include "core/printing/invoice_png_esc_pos_encoder.h"
#include "core/printing/print_render_error.h"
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

// The engine keeps neither the body's spacing nor a table's width from the style sheet: both are set here,
// on a document not laid out yet (SealedTextDocument), so no change lays it out.
void applyPageRules(QTextDocument& document) {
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

// The characters of the images written into the HTML as data: addresses, from each "data:image/" to the
// end of its address (a quote, a bracket, a space or a tag's edge).
qsizetype inlineImageLength(const QString& html) {
  static const QString start = QStringLiteral("data:image/");
  qsizetype total = 0;
  for (qsizetype at = html.indexOf(start, 0, Qt::CaseInsensitive); at >= 0;
       at = html.indexOf(start, at, Qt::CaseInsensitive)) {
    qsizetype end = at + start.size();
    while (end < html.size()) {
      const char16_t c = html.at(end).unicode();
      if (c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'<' || c == u'>' || QChar::isSpace(c)) break;
      ++end;
    }
    total += end - at;
    at = end;
  }
  return total;
}

qsizetype utf8Length(const QString& text) {
  qsizetype bytes = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;  // a pair of surrogates is 4 bytes
  }
  return bytes;
}

void paint(QTextDocument& document, QPainter& painter, const QRectF& clip) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);
  context.clip = clip;
  document.documentLayout()->draw(&painter, context);
}

// An image whose pixels start transparent without a pass over them: the memory comes zeroed from the
// system as it is first touched.
QImage blankImage(int width, int height, QImage::Format format) {
  const qsizetype bytesPerLine = ((qsizetype(width) * 4) + 3) / 4 * 4;
  void* bits = std::calloc(size_t(bytesPerLine) * size_t(height), 1);
  if (!bits) return QImage();
  return QImage(static_cast<uchar*>(bits), width, height, bytesPerLine, format, [](void* data) { std::free(data); }, bits);
}

[[noreturn]] void refuse(TemplatePageRefusal refusal, TemplateHtmlPage::LayoutUse use) {
  throw TemplatePageError(refusal, TemplateHtmlPage::reasonText(refusal, use));
}

// The document parsed, within its limits, and refused past its weight; not laid out.
void admit(SealedTextDocument& document, const QString& html, TemplateHtmlPage::LayoutUse use) {
  if (TemplateHtmlPage::refusal(html, use)) refuse(TemplatePageRefusal::tooLarge, use);
  TemplateHtmlPage::prepare(document, html);
  if (!TemplateHtmlPage::fits(TemplateHtmlLimits::weigh(document))) refuse(TemplatePageRefusal::tooLarge, use);
}

// The printed page's document: laid out at the preview's width, with text on it.
struct PrintedPage {
  double scale = 1;
  int rows = 0;
};

PrintedPage layOutPrinted(SealedTextDocument& document, int paperWidthMm, int pixelWidth) {
  const int width = TemplateHtmlPage::documentWidth(paperWidthMm);
  document.setTextWidth(width);
  // Images are refused, so text is all a page can show (an image stands in the text as one character).
  if (document.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty()) {
    refuse(TemplatePageRefusal::noContent, TemplateHtmlPage::LayoutUse::print);
  }
  PrintedPage page;
  page.scale = static_cast<double>(pixelWidth) / width;
  const double rows = std::ceil(document.size().height() * page.scale);
  if (rows > TemplateHtmlPage::kMaxPageRows) refuse(TemplatePageRefusal::tooLong, TemplateHtmlPage::LayoutUse::print);
  page.rows = std::max(1, static_cast<int>(rows));
  return page;
}

}  // namespace

TemplateHtmlPage::Weight TemplateHtmlPage::weigh(const QString& html) {
  SealedTextDocument document;
  prepare(document, html);
  return TemplateHtmlLimits::weigh(document);
}

std::optional<QString> TemplateHtmlPage::refusal(const QString& html, LayoutUse use) {
  // Bytes are at least as many as characters: only a text near the limit is counted.
  if (html.size() <= kMaxBytes / 3) return std::nullopt;
  const qsizetype bytes = utf8Length(html);
  if (bytes <= kMaxBytes) return std::nullopt;
  // Images written into the template (a logo as a data: address) are never drawn, but their text is read
  // all the same: when they are what makes the template too long, the refusal names them.
  const qsizetype images = inlineImageLength(html);
  if (images > 0 && bytes - images <= kMaxBytes) {
    // As large as the image itself: its text is base64, four characters for three bytes.
    const QVariantMap size{{QStringLiteral("size"), QString::number(double(images) * 3 / 4 / (1024 * 1024), 'f', 1)}};
    return orvo::tr(use == LayoutUse::print ? QStringLiteral("settings.print.refusal.image_too_large_to_print")
                                            : QStringLiteral("settings.print.refusal.image_too_large_to_preview"),
                    size);
  }
  return reasonText(TemplatePageRefusal::tooLarge, use);
}

QString TemplateHtmlPage::reasonText(TemplatePageRefusal refusal, LayoutUse use) {
  const bool print = use == LayoutUse::print;
  switch (refusal) {
    case TemplatePageRefusal::tooLarge:
      // The preview's words are for whoever edits templates; the printed page's are short: the cashier reads
      // them in a toast, after the sale's own words.
      return orvo::tr(print ? QStringLiteral("settings.print.refusal.too_large_to_print")
                            : QStringLiteral("settings.print.template_too_large_to_preview"));
    case TemplatePageRefusal::tooSlow:
      return orvo::tr(print ? QStringLiteral("settings.print.refusal.too_slow_to_print")
                            : QStringLiteral("settings.print.template_too_slow_to_preview"));
    case TemplatePageRefusal::tooLong:
      return orvo::tr(print ? QStringLiteral("settings.print.receipt_too_long")
                            : QStringLiteral("settings.print.template_too_long_to_preview"));
    case TemplatePageRefusal::noContent:
      return QStringLiteral("No printable content for this invoice.");
    case TemplatePageRefusal::malformed:
      return orvo::tr(QStringLiteral("settings.print.refusal.layout_malformed"));
  }
  return {};
}

SealedTextDocument::SealedTextDocument(QObject* parent) : QTextDocument(parent) {
  // Nothing goes past this: the engine would otherwise read local files and the resources of its parent.
  setResourceProvider([](const QUrl&) { return QVariant(); });
  // Nothing here is undone: the limits' changes are not recorded.
  setUndoRedoEnabled(false);
  // No page size: the layout made below does nothing until a text width is set.
  setPageSize(QSizeF(0, 0));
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

void TemplateHtmlPage::prepare(SealedTextDocument& document, const QString& html) {
  document.setDefaultStyleSheet(QString::fromLatin1(kStyleSheet));
  QFont base = document.defaultFont();
  base.setPixelSize(11);
  document.setDefaultFont(base);
  document.setDocumentMargin(0);
  document.setHtml(html);
  TemplateHtmlLimits::apply(document);
  applyPageRules(document);
}

void TemplateHtmlPage::setUp(SealedTextDocument& document, const QString& html, int width) {
  prepare(document, html);
  document.setTextWidth(width);
}

TemplateHtmlPage::PreviewPage TemplateHtmlPage::drawPreview(const QString& html, int width, qreal pixelRatio) {
  SealedTextDocument document;
  admit(document, html, LayoutUse::preview);
  return drawPreview(document, width, pixelRatio);
}

TemplateHtmlPage::PreviewPage TemplateHtmlPage::drawPreview(SealedTextDocument& document, int width, qreal pixelRatio) {
  document.setTextWidth(width);
  PreviewPage page;
  page.refused = document.refused();
  const double height = std::ceil(document.size().height());
  // As long as the longest printed page at the widest paper; a longer one is not drawn.
  if (height * paper_geometry::pngPixelWidth(80) / std::max(1, width) > kMaxPageRows) {
    page.tooLong = true;
    return page;
  }
  const qreal ratio = std::clamp(pixelRatio, qreal(1), qreal(4));
  page.image = blankImage(std::max(1, static_cast<int>(std::ceil(width * ratio))),
                          std::max(1, static_cast<int>(std::ceil(height * ratio))), QImage::Format_ARGB32_Premultiplied);
  page.image.setDevicePixelRatio(ratio);
  QPainter painter(&page.image);
  paint(document, painter, QRectF());
  return page;
}

QImage TemplateHtmlPage::render(const QString& html, int paperWidthMm) {
  SealedTextDocument document;
  admit(document, html, LayoutUse::print);
  const int pixelWidth = paper_geometry::pngPixelWidth(paperWidthMm);
  const PrintedPage printed = layOutPrinted(document, paperWidthMm, pixelWidth);
  QImage page(pixelWidth, printed.rows, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.scale(printed.scale, printed.scale);
  paint(document, painter, QRectF());
  return page;
}

QByteArray TemplateHtmlPage::renderEscPos(const QString& html, int paperWidthMm) {
  SealedTextDocument document;
  admit(document, html, LayoutUse::print);
  return renderEscPos(document, paperWidthMm);
}

QByteArray TemplateHtmlPage::renderEscPos(SealedTextDocument& document, int paperWidthMm) {
  // Drawn straight at the paper's dots, a band at a time into the printer's one-bit rows: the page is
  // never held whole in colour.
  const int dots = paper_geometry::paperDots(paperWidthMm);
  const PrintedPage printed = layOutPrinted(document, paperWidthMm, dots);
  QImage page(dots, printed.rows, QImage::Format_Mono);
  page.setColorTable(EscPosGenerator::rasterColours());
  constexpr int kBandRows = 512;
  QImage band(dots, std::min(kBandRows, printed.rows), QImage::Format_RGB32);
  for (int top = 0; top < printed.rows; top += kBandRows) {
    const int rows = std::min(kBandRows, printed.rows - top);
    band.fill(Qt::white);
    {
      QPainter painter(&band);
      painter.translate(0, -top);
      painter.scale(printed.scale, printed.scale);
      paint(document, painter, QRectF(0, top / printed.scale, dots / printed.scale, rows / printed.scale));
    }
    EscPosGenerator::markDarkRows(band, rows, page, top);
  }
  QByteArray job = InvoicePngEscPosEncoder::encodeImage(page, paperWidthMm);
  if (job.size() > kMaxJobBytes) refuse(TemplatePageRefusal::tooLong, LayoutUse::print);
  return job;
}

namespace {

// What the print lane answered, as the print service hears it.
QByteArray printedBytes(const template_layout::Answer& answer) {
  using template_layout::Outcome;
  constexpr auto use = TemplateHtmlPage::LayoutUse::print;
  switch (answer.outcome) {
    case Outcome::done:
      return answer.bytes;
    case Outcome::refused:
      if (answer.refusal == TemplatePageRefusal::tooLarge || answer.refusal == TemplatePageRefusal::tooSlow) {
        throw LayoutOverBudgetError(answer.refusal, TemplateHtmlPage::reasonText(answer.refusal, use));
      }
      throw TemplatePageError(answer.refusal, TemplateHtmlPage::reasonText(answer.refusal, use));
    case Outcome::unavailable:
      throw LayoutUnavailableError(answer.message);
    case Outcome::band:
    case Outcome::failed:
      break;
  }
  throw PrintRenderError(answer.message.isEmpty() ? TemplateHtmlPage::reasonText(TemplatePageRefusal::tooSlow, use)
                                                  : answer.message);
}

QCoro::Task<QByteArray> printOffThread(QString html, int paperWidthMm, template_layout::JobKind kind) {
  // Too long to give to the engine at all: refused at once.
  if (std::optional<QString> refused = TemplateHtmlPage::refusal(html, TemplateHtmlPage::LayoutUse::print)) {
    throw LayoutOverBudgetError(TemplatePageRefusal::tooLarge, *refused);
  }
  template_layout::Job job{.kind = kind, .html = std::move(html), .width = paperWidthMm};
  auto drawing = TemplateLayoutLane::print().run(std::move(job),
                                                 {TemplateHtmlPage::kPrintBudget, TemplateHtmlPage::kPrintBackstop});
  const template_layout::Answer answer = co_await std::move(drawing);
  co_return printedBytes(answer);
}

}  // namespace

QCoro::Task<TemplateHtmlPage::PreviewOutcome> TemplateHtmlPage::previewOffThread(QString html, int width,
                                                                                qreal pixelRatio, int visibleHeight,
                                                                                std::function<void(PreviewBand)> onBand,
                                                                                TemplateLayoutLane* lane) {
  PreviewOutcome outcome;
  if (std::optional<QString> refused = refusal(html, LayoutUse::preview)) {
    outcome.refusal = refused;
    co_return outcome;
  }
  template_layout::Job job{.kind = template_layout::JobKind::preview,
                              .html = std::move(html),
                              .width = width,
                              .pixelRatio = pixelRatio,
                              .visibleHeight = visibleHeight};
  auto onPart = [onBand = std::move(onBand)](const template_layout::Answer& part) {
    if (onBand) onBand(PreviewBand{part.image, part.top, part.pageHeight});
  };
  TemplateLayoutLane& previews = lane ? *lane : TemplateLayoutLane::preview();
  auto drawing = previews.run(std::move(job), {kPreviewBudget, kPreviewBackstop}, std::move(onPart));
  const template_layout::Answer answer = co_await std::move(drawing);
  using template_layout::Outcome;
  if (answer.outcome == Outcome::done) {
    outcome.refused = answer.refusedUrls;
  } else if (answer.outcome == Outcome::refused) {
    outcome.refusal = reasonText(answer.refusal, LayoutUse::preview);
  } else {
    // Not the template's doing (the layout program did not start, stopped or broke): its own words.
    outcome.refusal = answer.message.isEmpty() ? reasonText(TemplatePageRefusal::tooSlow, LayoutUse::preview)
                                               : answer.message;
  }
  co_return outcome;
}

QCoro::Task<QByteArray> TemplateHtmlPage::escPosOffThread(QString html, int paperWidthMm) {
  return printOffThread(std::move(html), paperWidthMm, template_layout::JobKind::escPos);
}

QCoro::Task<QByteArray> TemplateHtmlPage::pngOffThread(QString html, int paperWidthMm) {
  return printOffThread(std::move(html), paperWidthMm, template_layout::JobKind::png);
}

// Done in the layout process: the job's answers, written with `answer` as each is ready.
void TemplateHtmlPage::perform(const template_layout::Job& job,
                               const std::function<void(const template_layout::Answer&)>& answer) {
  using template_layout::Answer;
  using template_layout::JobKind;
  using template_layout::Outcome;
  Answer last;
  try {
    switch (job.kind) {
      case JobKind::escPos:
        last.bytes = TemplateHtmlPage::renderEscPos(job.html, job.width);
        break;
      case JobKind::png:
        last.bytes = WidgetPngCapture::encodePng(TemplateHtmlPage::render(job.html, job.width));
        break;
      case JobKind::preview: {
        SealedTextDocument document;
        admit(document, job.html, TemplateHtmlPage::LayoutUse::preview);
        document.setTextWidth(job.width);
        const int height = static_cast<int>(std::ceil(document.size().height()));
        // As long as the longest printed page at the widest paper; a longer one is not drawn.
        if (double(height) * paper_geometry::pngPixelWidth(80) / std::max(1, job.width) > TemplateHtmlPage::kMaxPageRows) {
          refuse(TemplatePageRefusal::tooLong, TemplateHtmlPage::LayoutUse::preview);
        }
        const qreal ratio = std::clamp(job.pixelRatio, qreal(1), qreal(4));
        // The part on screen first, then the rest.
        const int first = job.visibleHeight > 0 ? std::min(height, job.visibleHeight) : height;
        for (const auto& [top, rows] : {std::pair{0, first}, std::pair{first, height - first}}) {
          if (rows <= 0 && top > 0) continue;
          Answer band;
          band.outcome = Outcome::band;
          band.top = top;
          band.pageHeight = height;
          band.image = blankImage(std::max(1, static_cast<int>(std::ceil(job.width * ratio))),
                                  std::max(1, static_cast<int>(std::ceil(rows * ratio))), QImage::Format_ARGB32_Premultiplied);
          band.image.setDevicePixelRatio(ratio);
          {
            QPainter painter(&band.image);
            painter.translate(0, -top);
            paint(document, painter, QRectF(0, top, job.width, rows));
          }
          answer(band);
        }
        last.refusedUrls = document.refused();
        break;
      }
    }
    last.outcome = Outcome::done;
  } catch (const TemplatePageError& error) {
    last.outcome = Outcome::refused;
    last.refusal = error.refusal();
  } catch (const std::bad_alloc&) {
    // Past the process's memory cap.
    last.outcome = Outcome::refused;
    last.refusal = TemplatePageRefusal::tooLarge;
  } catch (const std::exception& error) {
    last.outcome = Outcome::failed;
    last.message = QString::fromUtf8(error.what());
  }
  answer(last);
}

}  // namespace orvo
