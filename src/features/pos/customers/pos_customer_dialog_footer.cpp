/*
 * Draws an OK and Cancel row whose OK button follows two flags, whether it is allowed and whether
 * work is running. Both setters store their flag and then call refresh(), which works out enabled
 * state, colour, icon and spinner together, so they may be called in either order. The click
 * connections own the callbacks, which therefore stay alive for as long as the connections do.
 */
#include "features/pos/customers/pos_customer_dialog_footer.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// The fill goes in as #rrggbb, so an alpha value in the colour is lost.
QString footerButtonSheet(const QColor& fill) {
  return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                        " padding: 8px 18px; font-weight: 600; }")
      .arg(fill.name());
}

}  // namespace

PosCustomerDialogFooter::PosCustomerDialogFooter(std::function<void()> onOk, std::function<void()> onCancel,
                                                 QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("customerDialogFooter"));
  setFrameShape(QFrame::NoFrame);
  // The selector names this object, so the top border does not spread to the buttons inside.
  setStyleSheet(QStringLiteral("#customerDialogFooter { border-top: 1px solid %1; }")
                    .arg(tokensOf(this).colors.border.name()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(10);
  row->addStretch(1);

  ok_ = new QPushButton(orvo::tr(QStringLiteral("pos.customer.ok")), this);
  ok_->setObjectName(QStringLiteral("customerFooterOk"));
  ok_->setCursor(Qt::PointingHandCursor);
  ok_->setIconSize(QSize(18, 18));
  spinner_ = BusySpinner::centredIn(ok_, 16, Qt::white);
  spinner_->hide();
  // The click tests both flags itself as well as relying on the disabled button; an empty callback
  // is skipped.
  connect(ok_, &QPushButton::clicked, this, [this, onOk = std::move(onOk)] {
    if (okEnabled_ && !busy_ && onOk) onOk();
  });
  row->addWidget(ok_);

  cancel_ = new QPushButton(orvo::tr(QStringLiteral("pos.customer.cancel")), this);
  cancel_->setObjectName(QStringLiteral("customerFooterCancel"));
  cancel_->setCursor(Qt::PointingHandCursor);
  cancel_->setIcon(lineIconSet(LineIcon::close, Qt::white, 18));
  cancel_->setIconSize(QSize(18, 18));
  cancel_->setStyleSheet(footerButtonSheet(tokensOf(this).colors.error));
  connect(cancel_, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
    if (onCancel) onCancel();
  });
  row->addWidget(cancel_);
  // OK starts grey and disabled, because okEnabled_ is false until setOkEnabled(true) is called.
  refresh();
}

void PosCustomerDialogFooter::setOkEnabled(bool enabled) {
  okEnabled_ = enabled;
  refresh();
}

void PosCustomerDialogFooter::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void PosCustomerDialogFooter::refresh() {
  const bool active = okEnabled_ && !busy_;
  const ColorTokens colors = tokensOf(this).colors;
  ok_->setEnabled(active);
  // Busy disables OK but keeps it green, so only a button that is neither active nor busy turns
  // grey.
  ok_->setStyleSheet(footerButtonSheet(active || busy_ ? colors.success : colors.borderStrong));
  ok_->setIcon(busy_ ? QIcon() : lineIconSet(LineIcon::check, Qt::white, 18));
  spinner_->setVisible(busy_);
}

}  // namespace orvo
