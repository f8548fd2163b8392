#pragma once

// A print template's HTML rendering as one page: the document the settings and invoice previews show,
// laid out at the preview's width and drawn at the printer's width, for a receipt whose print data holds
// only HTML. The document fetches nothing it names: images, style sheets, background images and local
// files are all refused, so drawing a page makes no request and reads no file.
//
// The program never parses or lays out template HTML itself: the OffThread forms run it in the layout
// process (TemplateLayoutLane), which is stopped when it runs past its budget of processor time. There the
// HTML is parsed, weighed and brought within limits as parsed (TemplateHtmlLimits), and laid out once.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

#include "core/printing/print_render_error.h"
#include "core/printing/template_html_limits.h"
#include "core/printing/template_layout_job.h"

namespace orvo {

class TemplateLayoutLane;

// A page not made, for the reason it carries (translated, but for the fixed English "no printable content").
class TemplatePageError : public PrintRenderError {
public:
  TemplatePageError(TemplatePageRefusal refusal, const QString& message) : PrintRenderError(message), refusal_(refusal) {}
  TemplatePageRefusal refusal() const { return refusal_; }

private:
  TemplatePageRefusal refusal_;
};

// A page refused for the whole print (too large or too slow to lay out): no printer gets any page.
class LayoutOverBudgetError : public TemplatePageError {
public:
  using TemplatePageError::TemplatePageError;
};

// No page for the whole print because no layout process could be started or made ready: no printer gets
// any page (each would wait for the same program again).
class LayoutUnavailableError : public PrintRenderError {
public:
  using PrintRenderError::PrintRenderError;
};

// A rich-text document whose resources are all refused. It is not laid out until it is given a text width
// (setTextWidth), so that the formats can be set after parsing without a layout each.
class SealedTextDocument : public QTextDocument {
  Q_OBJECT

public:
  explicit SealedTextDocument(QObject* parent = nullptr);
  // The URLs the document asked for and did not get, in order.
  const QList<QUrl>& refused() const { return refused_; }

protected:
  QVariant loadResource(int type, const QUrl& name) override;

private:
  QList<QUrl> refused_;
};

// Draws the document's images as empty space of the size the HTML gives them: the engine's own image
// handler would read a local file itself when the document gives it nothing.
class RefusedImageHandler : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

public:
  using QObject::QObject;
  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;
};

class TemplateHtmlPage {
public:
  TemplateHtmlPage() = delete;

  // What a layout is for: the on-screen preview or the printed page. Both take the same templates within
  // the same budgets (what prints can be previewed); only the words of a refusal differ.
  enum class LayoutUse { preview, print };
  // The heaviest page laid out, in the weights of TemplateHtmlLimits: a long sale's receipt.
  static constexpr double kMaxLoad = 8.0;

  using Weight = TemplateHtmlLimits::Weight;
  // Whether a parsed document of that weight is laid out.
  static bool fits(const Weight& weight) {
    return weight.tableDepth <= TemplateHtmlLimits::kMaxTableDepth && weight.load() <= kMaxLoad;
  }
  // The HTML parsed (on the calling thread: tests, fuzzing and benchmarks) and weighed as the layout process
  // weighs it.
  static Weight weigh(const QString& html);

  // The longest HTML text the engine is given: its length is all that is read of it before the engine
  // parses it.
  static constexpr qsizetype kMaxBytes = 768 * 1024;

  // The processor time a layout may take (the layout process's own clock, from the job's hand-over, so a
  // busy terminal does not count against it), and the time on the wall after which the caller stops
  // waiting all the same (from when its lane takes the job, so the jobs before it do not count): the
  // preview's and the printed page's, the same, so that whatever prints can be previewed.
  static constexpr std::chrono::milliseconds kPrintBudget{5000};
  static constexpr std::chrono::milliseconds kPrintBackstop{20000};
  static constexpr std::chrono::milliseconds kPreviewBudget = kPrintBudget;
  static constexpr std::chrono::milliseconds kPreviewBackstop = kPrintBackstop;
  // The longest printed page, in rows at the printer's pixel width (3 m of paper), and so the largest
  // raster job a page makes.
  static constexpr int kMaxPageRows = 24'000;
  static constexpr qsizetype kMaxJobBytes = 2 * 1024 * 1024;

  // Why the template is not even given to the engine (its text is longer than kMaxBytes; translated, and
  // naming the images written into it when they are what makes it too long), or nothing.
  static std::optional<QString> refusal(const QString& html, LayoutUse use = LayoutUse::preview);
  // The translated reason of a refusal, as the preview or the print says it.
  static QString reasonText(TemplatePageRefusal refusal, LayoutUse use);

  // The preview card's border and padding on each side: the document is the card less twice this.
  static constexpr int kCardInset = 9;

  // The width the document is laid out in for a paper width in millimetres (the preview card's less
  // its border and padding).
  static int documentWidth(int paperWidthMm);
  // Parses the receipt's HTML into the document with the receipt's own look, brought within
  // TemplateHtmlLimits, without laying it out.
  static void prepare(SealedTextDocument& document, const QString& html);
  // prepare, then the one layout, `width` wide.
  static void setUp(SealedTextDocument& document, const QString& html, int width);

  // The preview's page: the document drawn `width` logical pixels wide at the screen's pixel ratio, and
  // what the document asked for and was refused. On the calling thread; throws TemplatePageError (too large).
  struct PreviewPage {
    QImage image;
    QList<QUrl> refused;
    bool tooLong = false;  // longer than the printed page may be: not drawn
  };
  static PreviewPage drawPreview(const QString& html, int width, qreal pixelRatio);
  // The same from a document prepared (prepare) and within its weight, laid out here `width` wide.
  static PreviewPage drawPreview(SealedTextDocument& document, int width, qreal pixelRatio);

  // The page at the printer's pixel width (384 up to 58 mm, else 576), white with black print. Throws
  // TemplatePageError: too large (before any layout), "No printable content for this invoice." when the
  // HTML shows no text, and too long for a page longer than kMaxPageRows. On the calling thread: the
  // program uses the OffThread forms.
  static QImage render(const QString& html, int paperWidthMm);
  // The page as one ESC/POS raster job at the paper's dots (preamble, the page, feed and cut), the way a
  // template page prints, drawn band by band; the same errors as render, and too long for a job above
  // kMaxJobBytes.
  static QByteArray renderEscPos(const QString& html, int paperWidthMm);
  // The same from a document prepared (prepare) and within its weight, laid out here for the paper.
  static QByteArray renderEscPos(SealedTextDocument& document, int paperWidthMm);

  // A band of the preview's page: `image` is drawn at `top` (logical pixels) of a page `pageHeight` tall.
  struct PreviewBand {
    QImage image;
    int top = 0;
    int pageHeight = 0;
  };
  // How the preview ended: drawn (every band given to onBand), or refused with the translated reason.
  struct PreviewOutcome {
    std::optional<QString> refusal;
    QList<QUrl> refused;
  };
  // The preview in the layout process's preview lane (or `lane`), within kPreviewBudget: the band of the top
  // `visibleHeight` pixels first, as soon as it is drawn, then the rest of the page.
  static QCoro::Task<PreviewOutcome> previewOffThread(QString html, int width, qreal pixelRatio, int visibleHeight,
                                                      std::function<void(PreviewBand)> onBand,
                                                      TemplateLayoutLane* lane = nullptr);

  // renderEscPos, and the page as PNG bytes, in the layout process's print lane within kPrintBudget.
  // Throw LayoutOverBudgetError (too large, or past the budget: the whole print is refused),
  // LayoutUnavailableError (no layout process: the whole print is refused), TemplatePageError (too long, no
  // content: that page) and PrintRenderError (the layout process stopped or broke during it: that page).
  static QCoro::Task<QByteArray> escPosOffThread(QString html, int paperWidthMm);
  static QCoro::Task<QByteArray> pngOffThread(QString html, int paperWidthMm);

  // Does a job of the layout process: gives its answers to `answer` as each is ready (a preview's bands,
  // then the last answer).
  static void perform(const template_layout::Job& job, const std::function<void(const template_layout::Answer&)>& answer);
};

}  // namespace orvo
