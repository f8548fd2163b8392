#pragma once

// A print template's preview delivered as an HTML document, drawn by Qt's rich-text engine in a white
// card as wide as the receipt paper shows on screen (220, 260 or 300 logical pixels by the paper width).
// The document fetches nothing it names: images, style sheets, background images and local files are all
// refused, so showing a preview makes no request and reads no file.
#include <QFrame>
#include <QString>
#include <QTextDocument>
#include <QTextObjectInterface>

class QScrollArea;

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

class PosTemplateHtmlPreview : public QFrame {
  Q_OBJECT

public:
  // The inner space between the card's border and the document.
  static constexpr int kPadding = 8;

  PosTemplateHtmlPreview(const QString& html, int paperWidthMm, bool embeddedScroll, QWidget* parent = nullptr);

  // The card's width for a paper width in millimetres.
  static int cardWidth(int paperWidthMm);
  // The width the document is laid out in: the card less its border and padding.
  int documentWidth() const;
  const SealedTextDocument* document() const { return document_; }
  bool embeddedScroll() const { return scroll_ != nullptr; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int width_ = 0;
  SealedTextDocument* document_;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace orvo
