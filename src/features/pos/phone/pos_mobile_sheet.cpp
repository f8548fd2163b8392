#include "features/pos/phone/pos_mobile_sheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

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
  explicit PosMobileSheetBox(QWidget* content) {
    setObjectName(QStringLiteral("posMobileSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 18, 0, 0);
    column->setSpacing(0);
    content->setParent(this);
    column->addWidget(content, 1);
  }
  QSize sizeHint() const override { return {400, 100000}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

protected:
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
};

}  // namespace

PosDialogBuilder posMobileSheetBuilder(double heightFraction, PosDialogBuilder content) {
  return [heightFraction, content = std::move(content)](PosBlurredDialogShell& shell) -> QWidget* {
    shell.scrim()->hide();
    return new PosBottomSheetFrame(shell, new PosMobileSheetBox(content(shell)), heightFraction);
  };
}

}  // namespace orvo
