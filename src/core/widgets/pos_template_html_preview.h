#pragma once

// A print template's preview delivered as an HTML document, drawn by Qt's rich-text engine in a white
// card as wide as the receipt paper shows on screen (220, 260 or 300 logical pixels by the paper width).
// The document is the printed page's (TemplateHtmlPage): set up the same way and sealed, so showing a
// preview makes no request and reads no file. A template too heavy to lay out within a frame is not laid
// out: the card says so instead.
#include <QFrame>
#include <QString>

#include "core/printing/template_html_page.h"

class QScrollArea;

namespace orvo {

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
  // Whether the template was too heavy to lay out (TemplateHtmlPage::refusal): the card shows why instead.
  bool refused() const { return refused_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int width_ = 0;
  bool refused_ = false;
  SealedTextDocument* document_;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace orvo
