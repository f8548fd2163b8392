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

#include <optional>

namespace orvo {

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
  // nesting of tables and the longest run of text it cannot break.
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

  static Weight weigh(const QString& html);
  // Why the template is neither previewed nor printed (translated), or nothing when it can be laid out.
  static std::optional<QString> refusal(const QString& html, LayoutUse use = LayoutUse::preview);

  // The preview card's border and padding on each side: the document is the card less twice this.
  static constexpr int kCardInset = 9;

  // The width the document is laid out in for a paper width in millimetres (the preview card's less
  // its border and padding).
  static int documentWidth(int paperWidthMm);
  // Puts the receipt's HTML into the document with the receipt's own look and lays it out `width` wide.
  static void setUp(QTextDocument& document, const QString& html, int width);

  // The page at the printer's pixel width (384 up to 58 mm, else 576), white with black print. Throws
  // PrintRenderError with refusal() for a template too heavy to lay out (before any layout), "No printable
  // content for this invoice." when the HTML shows no text, and "The receipt is too long to print." for a
  // page longer than the template pages may be.
  static QImage render(const QString& html, int paperWidthMm);
  // The page as one ESC/POS raster job at the paper's dots (preamble, the page, feed and cut), the way a
  // template page prints; the same errors as render.
  static QByteArray renderEscPos(const QString& html, int paperWidthMm);
};

}  // namespace orvo
