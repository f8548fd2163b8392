#pragma once

// A print template's preview delivered as an HTML document, drawn by Qt's rich-text engine in a white
// card as wide as the receipt paper shows on screen (220, 260 or 300 logical pixels by the paper width).
// The document is the printed page's (TemplateHtmlPage): set up the same way and sealed, so showing a
// preview makes no request and reads no file. It is laid out and drawn in the layout process
// (TemplateHtmlPage::previewOffThread): until the page comes the card shows that it is working (a turning
// spinner and "Laying out the preview…"), then the part a screen shows first and the rest after it; or it
// says why there is no page (too large, too slow or too long to preview, the layout program unavailable).
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <vector>

#include <qcoro/qcorotask.h>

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
  bool embeddedScroll() const { return embedded_; }

  enum class State { drawing, drawn, refused };
  State state() const { return state_; }
  // Whether the template was too heavy to preview: the card shows why instead.
  bool refused() const { return state_ == State::refused; }
  // The drawn page (empty until drawn, and until then the bands drawn so far), and the addresses the document
  // asked for and was refused.
  QImage page() const;
  // Whether the part of the page a screen shows first is there (drawn or not, the rest may still come).
  bool firstPartShown() const { return !bands_.empty(); }
  // Whether the card shows that the page is being laid out (nothing of it has come yet).
  bool showsWorking() const { return working_ && !working_->isHidden(); }
  const QList<QUrl>& refusedUrls() const { return refusedUrls_; }

Q_SIGNALS:
  // The page was drawn or refused.
  void settled();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  static QCoro::Task<> draw(QPointer<PosTemplateHtmlPreview> card, QString html, int width, qreal pixelRatio);
  void addBand(TemplateHtmlPage::PreviewBand band);
  void finish(TemplateHtmlPage::PreviewOutcome outcome);
  void showRefusal(const QString& reason);
  void showWorking();
  void hideWorking();

  int width_ = 0;
  State state_ = State::drawing;
  bool embedded_ = false;
  std::vector<TemplateHtmlPage::PreviewBand> bands_;
  int pageHeight_ = 0;
  QList<QUrl> refusedUrls_;
  QWidget* pageView_ = nullptr;
  QWidget* working_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace orvo
