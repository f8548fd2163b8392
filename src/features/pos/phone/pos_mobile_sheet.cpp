#include "features/pos/phone/pos_mobile_sheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "features/pos/dialogs/pos_bottom_sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/pos_blur_scrim.h"
#include "platform/ui/pos_blurred_dialog_shell.h"

namespace orvo {

namespace {

// The sheet's white box: rounded top corners and a short grey handle above the content. It asks for
// more height than any window has, so the frame gives it exactly its share.
class PosMobileSheetBox : public QWidget {
public:
  PosMobileSheetBox(QWidget* content, std::optional<PosMobileSheetDrag> drag) : drag_(drag) {
    setObjectName(QStringLiteral("posMobileSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 18, 0, 0);
    column->setSpacing(0);
    content->setParent(this);
    column->addWidget(content, 1);
    if (drag_) setCursor(Qt::SizeVerCursor);  // over the handle strip above the content
  }
  QSize sizeHint() const override { return {400, 100000}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

protected:
  // The handle strip: a press there and a move up or down gives the sheet the share of the height the
  // pointer reaches, within the drag range.
  void mousePressEvent(QMouseEvent* event) override {
    if (!drag_ || event->button() != Qt::LeftButton || !frame()) return;
    pressY_ = event->globalPosition().y();
    pressHeight_ = height();
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_ || !frame() || frame()->room() <= 0) return;
    wished_ = (pressHeight_ + pressY_ - event->globalPosition().y()) / frame()->room();
    frame()->setMaxHeight(std::clamp(wished_, drag_->min, drag_->max));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    mouseMoveEvent(event);
    dragging_ = false;
    if (frame() && wished_ < drag_->min * 0.8) frame()->dismiss();  // pulled away
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorTokens colors = tokensOf(this).colors;
    QPainterPath path;
    const QRectF r(rect());
    path.addRoundedRect(r.adjusted(0, 0, 0, 16), 16, 16);
    p.fillPath(path, colors.surface);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.border);
    p.drawRoundedRect(QRectF(r.center().x() - 20, 7, 40, 4), 2, 2);
  }

private:
  PosBottomSheetFrame* frame() const { return qobject_cast<PosBottomSheetFrame*>(parentWidget()); }

  std::optional<PosMobileSheetDrag> drag_;
  bool dragging_ = false;
  qreal pressY_ = 0;
  qreal pressHeight_ = 0;
  qreal wished_ = 1;
};

}  // namespace

PosDialogBuilder posMobileSheetBuilder(double heightFraction, PosDialogBuilder content,
                                       std::optional<PosMobileSheetDrag> drag) {
  return [heightFraction, content = std::move(content), drag](PosBlurredDialogShell& shell) -> QWidget* {
    shell.scrim()->hide();
    return new PosBottomSheetFrame(shell, new PosMobileSheetBox(content(shell), drag), heightFraction);
  };
}

}  // namespace orvo
