#pragma once

// A print template's HTML rendering as one page: the document the settings and invoice previews show,
// laid out at the preview's width and drawn at the printer's width, for a receipt whose print data holds
// only HTML. The document fetches nothing it names: images, style sheets, background images and local
// files are all refused, so drawing a page makes no request and reads no file.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

#include "core/printing/print_render_error.h"

namespace orvo {

// A page whose layout ran past its budget: not printed, for the translated reason it carries.
class LayoutOverBudgetError : public PrintRenderError {
public:
  using PrintRenderError::PrintRenderError;
};

// A rich-text document whose resources are all refused.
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

  // What laying a template's HTML out costs, read in one quick pass over the text before the engine sees
  // it. The engine's time grows with the size, and faster than that with the table cells, the tables, the
  // nesting of tables, the longest run of text it cannot break and the style rules it matches against
  // every element. What the pass cannot weigh (spans, nesting, font sizes) TemplateHtmlLimits brings to
  // sane limits, and the layout runs off the UI thread within a budget (TemplateLayoutLane).
  // What a layout is for. The preview is laid out again while the user works on the screen; a printed page
  // once per receipt, where a long sale's receipt must still print though it takes a few frames.
  enum class LayoutUse { preview, print };
  // The printed page may take this many preview budgets (well under a second).
  static constexpr double kPrintLoad = 8.0;

  struct Weight {
    qsizetype bytes = 0;  // UTF-8
    int tables = 0;
    int cells = 0;
    int tableDepth = 0;   // the deepest nesting of tables
    int longestWord = 0;  // characters of text with no space or line-breaking element in between
    int elements = 0;        // opening tags
    int styleSelectors = 0;  // in the style sheets of the HTML (TemplateHtmlLimits::styleSelectors)

    // The share of the preview's frame budget the layout takes: each part against the most that alone is
    // laid out within it (the run of text counts by its square, as its cost grows). Above 1 is too heavy.
    double load() const;
    // Whether the engine can lay the HTML out within the budget of that use.
    bool fits(LayoutUse use = LayoutUse::preview) const {
      return tableDepth <= kMaxTableDepth && load() <= (use == LayoutUse::print ? kPrintLoad : 1.0);
    }
  };

  // Each alone is what the engine lays out well within a frame budget of 100 ms on a counter terminal, and
  // what the printed page (laid out and drawn at the printer's width) takes about that long for; together
  // they share it (Weight::load). Deeper nesting of tables costs many times more with each level.
  static constexpr qsizetype kMaxBytes = 96 * 1024;
  static constexpr int kMaxCells = 600;
  static constexpr int kMaxTables = 200;
  static constexpr int kMaxWord = 10000;
  static constexpr int kMaxTableDepth = 6;
  // The engine matches each style selector against each element.
  static constexpr qint64 kMaxStyleMatches = 500'000;

  // How long a layout may run on its worker before its caller gives up on it: the preview (laid out
  // again as the user works on the screen) and the printed page (the cashier waits for the receipt).
  static constexpr std::chrono::milliseconds kPreviewBudget{500};
  static constexpr std::chrono::milliseconds kPrintBudget{5000};
  // The longest printed page, in rows at the printer's pixel width (3 m of paper), and so the largest
  // raster job a page makes.
  static constexpr int kMaxPageRows = 24'000;
  static constexpr qsizetype kMaxJobBytes = 2 * 1024 * 1024;

  static Weight weigh(const QString& html);
  // Why the template is neither previewed nor printed (translated), or nothing when it can be laid out.
  static std::optional<QString> refusal(const QString& html, LayoutUse use = LayoutUse::preview);

  // The preview card's border and padding on each side: the document is the card less twice this.
  static constexpr int kCardInset = 9;

  // The width the document is laid out in for a paper width in millimetres (the preview card's less
  // its border and padding).
  static int documentWidth(int paperWidthMm);
  // Puts the receipt's HTML into the document with the receipt's own look and lays it out `width` wide.
  // The HTML is brought within TemplateHtmlLimits first.
  static void setUp(QTextDocument& document, const QString& html, int width);

  // The preview's page: the document drawn `width` logical pixels wide at the screen's pixel ratio, and
  // what the document asked for and was refused.
  struct PreviewPage {
    QImage image;
    QList<QUrl> refused;
    bool tooLong = false;  // longer than the printed page may be: not drawn
  };
  // Lays the preview out and draws it; safe on a worker thread.
  static PreviewPage drawPreview(const QString& html, int width, qreal pixelRatio);
  // The same on the preview lane within kPreviewBudget: nothing when it runs past it.
  static QCoro::Task<std::optional<PreviewPage>> previewOffThread(QString html, int width, qreal pixelRatio);

  // The page at the printer's pixel width (384 up to 58 mm, else 576), white with black print. Throws
  // PrintRenderError with refusal() for a template too heavy to lay out (before any layout), "No printable
  // content for this invoice." when the HTML shows no text, and "The receipt is too long to print." for a
  // page longer than kMaxPageRows. Runs on the calling thread: callers on the UI thread use the
  // OffThread forms.
  static QImage render(const QString& html, int paperWidthMm);
  // The page as one ESC/POS raster job at the paper's dots (preamble, the page, feed and cut), the way a
  // template page prints; the same errors as render, and "The receipt is too long to print." for a job
  // above kMaxJobBytes.
  static QByteArray renderEscPos(const QString& html, int paperWidthMm);

  // renderEscPos, and the page as PNG bytes, on the print lane within kPrintBudget. Past it they throw
  // LayoutOverBudgetError with the translated reason; the page is not printed.
  static QCoro::Task<QByteArray> escPosOffThread(QString html, int paperWidthMm);
  static QCoro::Task<QByteArray> pngOffThread(QString html, int paperWidthMm);
};

}  // namespace orvo
