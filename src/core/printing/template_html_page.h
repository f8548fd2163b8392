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

  // The preview card's border and padding on each side: the document is the card less twice this.
  static constexpr int kCardInset = 9;

  // The width the document is laid out in for a paper width in millimetres (the preview card's less
  // its border and padding).
  static int documentWidth(int paperWidthMm);
  // Puts the receipt's HTML into the document with the receipt's own look and lays it out `width` wide.
  static void setUp(QTextDocument& document, const QString& html, int width);

  // The page at the printer's pixel width (384 up to 58 mm, else 576), white with black print. Throws
  // PrintRenderError "No printable content for this invoice." when the HTML shows no text, and "The
  // receipt is too long to print." for a page longer than the template pages may be.
  static QImage render(const QString& html, int paperWidthMm);
  // The page as one ESC/POS raster job at the paper's dots (preamble, the page, feed and cut), the way a
  // template page prints; the same errors as render.
  static QByteArray renderEscPos(const QString& html, int paperWidthMm);
};

}  // namespace orvo
