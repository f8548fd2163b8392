/*
 * Builds a cash dialog from top to bottom in a card the caller supplies: title bar, scrolling
 * body, buttons. Order matters: the constructor makes a body that is not yet placed, the dialog
 * adds its rows, and addButtons closes the body and puts it into the card. setBusy and setError
 * touch widgets that addButtons creates, so they may only be called after it. The look chosen at
 * construction decides whether the modern buttons or the classic footer exist.
 */
#include "features/pos/session_ui/cash_dialog_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "features/pos/session_ui/session_amounts.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo::session_ui {

// The parameters traits and onClose are moved from in the initialiser list, so the constructor
// body has to use traits_ and onClose_.
CashDialogFrame::CashDialogFrame(QFrame* card, const QWidget* context, bool modern, CashDialogTraits traits,
                                 std::function<void()> onClose)
    : card_(card), modern_(modern), traits_(std::move(traits)), onClose_(std::move(onClose)) {
  card_->setObjectName(traits_.name + QStringLiteral("Dialog"));
  setUpDialogCard(card_, context, modern, modern ? 440 : 460, 620);

  column_ = new QVBoxLayout(card_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  const DialogHeader header = modern ? makeModernHeader(traits_.icon, traits_.modernIconColour, traits_.title, onClose_)
                                     : makeClassicHeader(traits_.icon, traits_.title, onClose_);
  headerClose_ = header.close;
  column_->addWidget(header.widget);

  // Made without a parent; it gets its place in the card when addButtons passes it to the scroll
  // area.
  body_ = new QWidget;
  content_ = new QVBoxLayout(body_);
  content_->setContentsMargins(20, 16, 20, 16);
  content_->setSpacing(10);
}

QLineEdit* CashDialogFrame::addAmountRow() {
  amount_ = new QLineEdit(QStringLiteral("0"), body_);
  amount_->setObjectName(traits_.name + QStringLiteral("Amount"));
  amount_->setPlaceholderText(QStringLiteral("0"));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  if (modern_) amount_->setProperty("field", QStringLiteral("modern"));
  filterCashAmountField(amount_);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(amount_, 1);
  if (modern_) {
    // Runs with -1 first, which places the minus button left of the plus button.
    for (const int step : {-1, 1}) {
      auto* stepper = new QToolButton(body_);
      stepper->setObjectName(traits_.name + (step < 0 ? QStringLiteral("StepDown") : QStringLiteral("StepUp")));
      // The "−" and "+" as drawn marks of 18 pixels, not as characters of the button's small text.
      stepper->setText(step < 0 ? QStringLiteral("−") : QStringLiteral("+"));
      stepper->setToolButtonStyle(Qt::ToolButtonIconOnly);
      stepper->setProperty("variant", QStringLiteral("stepper"));  // the frame without the text's padding
      stepper->setIcon(lineIconSet(step < 0 ? LineIcon::minus : LineIcon::plus, lookTokens(Look::Modern).colors.onSurface, 18));
      stepper->setIconSize(QSize(18, 18));
      stepper->setFixedSize(34, 34);
      QLineEdit* amount = amount_;
      // The click handler captures the field and not the frame, and the field is also its context
      // object, so the connection ends when the field is destroyed.
      QObject::connect(stepper, &QToolButton::clicked, amount, [amount, step] {
        const std::optional<double> current = parseSessionCashAmount(amount->text());
        const QString typed = amount->text().trimmed();
        const int point = static_cast<int>(typed.indexOf(QLatin1Char('.')));
        // Counts the digits after the point: "7.25" has 4 characters with the point at index 1, so
        // 4 - 1 - 1 = 2 decimals, and a step down writes "6.25". Text without a point, or that
        // does not parse, gets none.
        const int decimals = current && point >= 0 ? static_cast<int>(typed.size()) - point - 1 : 0;
        // Stepping "0.50" down gives -0.50, which is raised to 0 and written as "0.00".
        const double next = std::max(0.0, current.value_or(0) + step);
        amount->setText(QString::number(next, 'f', decimals));
      });
      steppers_ << stepper;
      row->addWidget(stepper);
    }
  }
  content_->addLayout(row);
  return amount_;
}

void CashDialogFrame::addButtons(const std::function<void()>& onConfirm) {
  auto* errorBox = new QFrame(body_);
  errorBox_ = errorBox;
  errorBox->setObjectName(traits_.name + QStringLiteral("ErrorBox"));
  auto* errorRow = new QHBoxLayout(errorBox);
  error_ = makeLabel(errorBox, QString(), QStringLiteral("error"), 13, QFont::Normal, traits_.name + QStringLiteral("Error"));
  error_->setWordWrap(true);
  if (modern_) {
    errorBox->setProperty("alert", QStringLiteral("error"));
    errorRow->setContentsMargins(10, 8, 10, 8);
    errorRow->addWidget(new LookIcon(LineIcon::alertTriangle, &ColorTokens::error, 16, errorBox), 0, Qt::AlignTop);
  } else {
    errorRow->setContentsMargins(0, 0, 0, 0);
  }
  errorRow->addWidget(error_, 1);
  errorBox->hide();
  content_->addWidget(errorBox);
  // Takes up spare height below the error box, keeping the rows at the top. A row added to the
  // content after this would land under the box.
  content_->addStretch();
  // The stretch factor gives the body the spare height, and since only the body is inside the
  // scroll area, the title bar and buttons stay in view.
  column_->addWidget(new FitScrollArea(body_, card_), 1);

  if (modern_) {
    column_->addWidget(makeDivider(card_));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 12, 20, 16);
    bar->setSpacing(8);
    bar->addStretch();
    cancel_ = makeButton(card_, orvo::tr(QStringLiteral("common.cancel")), QString(), traits_.name + QStringLiteral("Cancel"));
    // The connection keeps its own copy of the callback and ends with the card, so it does not
    // refer back to this frame.
    QObject::connect(cancel_, &QPushButton::clicked, card_, onClose_);
    bar->addWidget(cancel_);
    confirm_ = new BusyLabelButton(traits_.modernConfirmIcon, traits_.confirmText, traits_.modernConfirmVariant,
                                   traits_.name + QStringLiteral("Confirm"), card_);
    QObject::connect(confirm_, &QPushButton::clicked, card_, onConfirm);
    bar->addWidget(confirm_);
    column_->addLayout(bar);
  } else {
    footer_ = SessionDialogScaffold::footer(traits_.classicTone, traits_.confirmText, false, onConfirm, onClose_);
    column_->addWidget(footer_);
  }
}

// The close control and the amount field may be absent and are checked for. The buttons or footer
// are not, because addButtons must have made them by now.
void CashDialogFrame::setBusy(bool busy) {
  if (headerClose_) headerClose_->setEnabled(!busy);
  if (modern_) {
    if (amount_) amount_->setEnabled(!busy);
    for (QAbstractButton* stepper : steppers_) stepper->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    confirm_->setBusy(busy);
  } else {
    footer_->setBusy(busy);
  }
}

void CashDialogFrame::setError(const QString& text) {
  error_->setText(text);
  errorBox_->setVisible(!text.isEmpty());
}

// isHidden is used because it reports only whether the box itself was hidden. isVisible would also
// be false while the dialog is not on screen, and a set error would then read as empty.
QString CashDialogFrame::errorText() const { return errorBox_->isHidden() ? QString() : error_->text(); }

}  // namespace orvo::session_ui
