/*
 * Asks how much of one invoice line is returned and what happens to the stock, in a classic or a
 * modern card. form_ holds the quantity and the treatment and decides what is valid; the widgets
 * pass input to it and show what it answers. The stepper and the treatment choice are built as
 * part of the constructor, each in a shape that fits the line or the look. Enter in the field and
 * the confirm button both lead to submit, which closes the dialog only when the form returns a
 * result.
 */
#include "features/pos/transactions/pos_return_line_qty_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/modern_field_style.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

// form_ and modern_ are set before the body runs because stepper() and treatmentChoice() read them
// while the card is being built. The line itself is used only here, for its name and unit; later
// steps go through form_.
PosReturnLineQtyPanel::PosReturnLineQtyPanel(const InvoiceReturnLine& line, bool modern,
                                             std::function<void(std::any)> close, QWidget* parent)
    : QFrame(parent), form_(line), modern_(modern), close_(std::move(close)) {
  setObjectName(QStringLiteral("returnLineDialog"));
  setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  wearLook(this, dialogLook(modern));
  setMinimumWidth(320);
  setMaximumWidth(modern ? 420 : 400);
  if (modern) addSoftShadow(this, 24, 8, tokensOf(this).colors.shadow);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Title.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(modern ? 20 : 20, modern ? 18 : 18, modern ? 14 : 20, modern ? 14 : 6);
  header->setSpacing(10);
  if (modern) {
    auto* mark = new LookIcon(LineIcon::undo, &ColorTokens::error, 18, this);
    mark->setProperty("iconTile", QStringLiteral("danger"));
    mark->setFixedSize(32, 32);
    mark->setAlignment(Qt::AlignCenter);
    header->addWidget(mark);
  }
  QLabel* title = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.return_line_title")), modern ? 17 : 18,
                              QFont::DemiBold, "title", this);
  title->setObjectName(QStringLiteral("dialogTitle"));
  header->addWidget(title, 1);
  if (modern) {
    auto* closeButton = new IconPushButton(LineIcon::close, &ColorTokens::muted, 16, QString(), this);
    closeButton->setObjectName(QStringLiteral("dialogClose"));
    closeButton->setProperty("variant", QStringLiteral("ghost"));
    closeButton->setFixedSize(30, 30);
    // The same empty answer as the cancel button, so the two ways out cannot be told apart by the
    // caller.
    connect(closeButton, &QPushButton::clicked, this, [this] { close_({}); });
    header->addWidget(closeButton);
  }
  column->addLayout(header);
  if (modern) column->addWidget(dialogRule(Qt::Horizontal, this));

  // Body.
  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, modern ? 16 : 6, 20, 12);
  body->setSpacing(6);
  QVariantMap nameArgs;
  nameArgs.insert(QStringLiteral("name"), line.displayName());
  QLabel* prompt = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.return_line_prompt"), nameArgs), 14, QFont::Normal,
                               nullptr, this);
  prompt->setObjectName(QStringLiteral("returnPrompt"));
  prompt->setWordWrap(true);
  body->addWidget(prompt);
  QVariantMap maxArgs;
  // The limit comes from the form that also checks the input, so the text shown and the rule
  // applied have one source.
  maxArgs.insert(QStringLiteral("qty"), form_.maxLabel());
  QLabel* max = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.return_line_max"), maxArgs), modern ? 12 : 13,
                            QFont::Normal, "muted", this);
  max->setObjectName(QStringLiteral("returnMax"));
  body->addWidget(max);
  // A missing unit and one of blanks only are treated alike: the unit line is left out.
  const QString unit = line.unit.value_or(QString()).trimmed();
  if (!unit.isEmpty()) {
    QVariantMap unitArgs;
    unitArgs.insert(QStringLiteral("unit"), unit);
    QLabel* unitLabel = dialogLabel(orvo::tr(QStringLiteral("pos.packaging.invoice_unit"), unitArgs), modern ? 12 : 13,
                                    QFont::Normal, "muted", this);
    unitLabel->setObjectName(QStringLiteral("returnUnit"));
    body->addWidget(unitLabel);
  }
  body->addSpacing(6);
  body->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.transactions.return_line_qty_label")), 13, QFont::DemiBold,
                              "fieldLabel", this));
  // Creates field_, which submit() reads without a null check, so this call has to stay in the
  // constructor.
  body->addWidget(stepper());
  body->addSpacing(6);
  body->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.transactions.inventory_treatment")), 13, QFont::DemiBold,
                              "fieldLabel", this));
  body->addWidget(treatmentChoice());
  if (modern) {
    QLabel* hint = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.inventory_treatment_hint")), 12, QFont::Normal,
                               "muted", this);
    hint->setWordWrap(true);
    body->addWidget(hint);
  }
  column->addLayout(body);

  // Buttons.
  if (modern) column->addWidget(dialogRule(Qt::Horizontal, this));
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 12, 20, 16);
  buttons->setSpacing(8);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), this);
  cancel->setObjectName(QStringLiteral("dialogCancel"));
  if (!modern) cancel->setProperty("variant", QStringLiteral("link"));
  connect(cancel, &QPushButton::clicked, this, [this] { close_({}); });
  buttons->addWidget(cancel);
  // The two looks use different classes but share the object name, the variant and the slot set
  // below.
  QPushButton* confirm = modern ? new IconPushButton(LineIcon::undo, &ColorTokens::onStatus, 16,
                                                     orvo::tr(QStringLiteral("pos.transactions.return_line_action")), this)
                                : new QPushButton(orvo::tr(QStringLiteral("pos.transactions.return_line_action")), this);
  confirm->setObjectName(QStringLiteral("dialogPrimary"));
  confirm->setProperty("variant", QStringLiteral("danger"));
  connect(confirm, &QPushButton::clicked, this, &PosReturnLineQtyPanel::submit);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
}

// Builds the quantity input in one of two shapes. Lines counted in whole units get a digits-only
// field between minus and plus buttons; other lines get a plain field whose text the form sees
// only on submit.
QWidget* PosReturnLineQtyPanel::stepper() {
  auto* holder = new QWidget(this);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // The starting "1" is set before textChanged is connected, so it does not pass through
  // takeFieldText.
  field_ = new QLineEdit(QStringLiteral("1"), holder);
  field_->setObjectName(QStringLiteral("returnQuantity"));
  field_->setMinimumHeight(modern_ ? 40 : 36);
  if (modern_) applyModernFieldStyle(field_);
  // Connected ahead of the branch so that Enter submits in both shapes.
  connect(field_, &QLineEdit::returnPressed, this, &PosReturnLineQtyPanel::submit);
  if (!form_.wholeQty()) {
    // Seen only once the user empties the field, as it starts with a text.
    field_->setPlaceholderText(form_.maxLabel());
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(field_, 1);
    return holder;
  }
  field_->setAlignment(Qt::AlignCenter);
  AppUiZoom::setFontPx(field_, 16, QFont::Bold);
  // The pattern also matches an empty text, so the user can delete the old number before typing a
  // new one.
  field_->setValidator(new PatternValidator(QStringLiteral("\\d*"), field_));
  field_->setInputMethodHints(Qt::ImhDigitsOnly);
  field_->setMaximumWidth(120);
  minus_ = new IconPushButton(LineIcon::minus, &ColorTokens::onSurface, 16, QString(), holder);
  minus_->setObjectName(QStringLiteral("returnMinus"));
  plus_ = new IconPushButton(LineIcon::plus, &ColorTokens::onSurface, 16, QString(), holder);
  plus_->setObjectName(QStringLiteral("returnPlus"));
  for (QPushButton* button : {minus_, plus_}) {
    button->setFixedSize(modern_ ? 40 : 36, modern_ ? 40 : 36);
    // The cast holds because both pointers were given an IconPushButton just above;
    // setDisabledRole is not part of QPushButton.
    static_cast<IconPushButton*>(button)->setDisabledRole(&ColorTokens::border);
  }
  // The form changes first and the field then copies its number. When the number differs, setText
  // also runs the textChanged handler below; when it does not, no signal comes, and the explicit
  // syncStepper() still updates the buttons.
  connect(minus_, &QPushButton::clicked, this, [this] {
    form_.decrement();
    field_->setText(QString::number(form_.qty()));
    syncStepper();
  });
  connect(plus_, &QPushButton::clicked, this, [this] {
    form_.increment();
    field_->setText(QString::number(form_.qty()));
    syncStepper();
  });
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // An empty answer leaves the text as typed; otherwise the form's text replaces it and the
    // cursor goes to the end. That setText calls this handler again from within, and the nesting
    // ends when takeFieldText returns nothing or the same text, since an unchanged text emits no
    // signal. Any change to takeFieldText must keep that so.
    if (const std::optional<QString> shown = form_.takeFieldText(text)) {
      field_->setText(*shown);
      field_->setCursorPosition(static_cast<int>(shown->size()));
    }
    syncStepper();
  });
  row->addWidget(minus_);
  row->addWidget(field_);
  row->addWidget(plus_);
  row->addStretch(1);
  // No signal has fired yet, so the first enabled state is set by hand.
  syncStepper();
  return holder;
}

// The form alone decides which way the quantity may still move. Without the stepper buttons there
// is nothing to update.
void PosReturnLineQtyPanel::syncStepper() {
  if (minus_) minus_->setEnabled(form_.canDecrement());
  if (plus_) plus_->setEnabled(form_.canIncrement());
}

// The classic card gets a combo box, the modern one a row of chips. Both list
// ReturnLineQtyForm::treatments() in its order and report a choice through chooseTreatment().
QWidget* PosReturnLineQtyPanel::treatmentChoice() {
  if (!modern_) {
    treatmentBox_ = new QComboBox(this);
    treatmentBox_->setObjectName(QStringLiteral("returnTreatment"));
    treatmentBox_->setMinimumHeight(36);
    for (const QString& treatment : ReturnLineQtyForm::treatments()) {
      // The treatment's own string is stored as item data next to the translated label, so the
      // choice does not depend on the language.
      treatmentBox_->addItem(orvo::tr(ReturnLineQtyForm::treatmentLabelKey(treatment)), treatment);
    }
    // Connected after the items are in, because adding the first one already changes the current
    // index and would otherwise count as a choice.
    connect(treatmentBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { chooseTreatment(treatmentBox_->itemData(index).toString()); });
    return treatmentBox_;
  }
  auto* holder = new QWidget(this);
  auto* flow = new PosFlowLayout(holder, 8);
  for (const QString& treatment : ReturnLineQtyForm::treatments()) {
    auto* chip = new QPushButton(orvo::tr(ReturnLineQtyForm::treatmentLabelKey(treatment)), holder);
    // The name doubles as the chip's identity: chooseTreatment() finds the selected chip by it, so
    // the prefix must be the same in both places.
    chip->setObjectName(QStringLiteral("treatment_") + treatment);
    chip->setProperty("filterChip", QStringLiteral("pill"));
    chip->setMinimumHeight(32);
    connect(chip, &QPushButton::clicked, this, [this, treatment] { chooseTreatment(treatment); });
    treatmentChips_ << chip;
    flow->addWidget(chip);
  }
  // Passes the form its own current treatment, which marks the matching chip from the start.
  chooseTreatment(form_.treatment());
  return holder;
}

// Stores the choice, then marks chips by the value read back from the form, so the highlight shows
// what the form holds. In the classic card treatmentChips_ is empty and only the form changes.
void PosReturnLineQtyPanel::chooseTreatment(const QString& treatment) {
  form_.setTreatment(treatment);
  for (QPushButton* chip : treatmentChips_) {
    setSelectedStyle(chip, chip->objectName() == QStringLiteral("treatment_") + form_.treatment());
  }
}

// Passes the raw field text to the form. Without a result the dialog stays open and the input is
// kept.
void PosReturnLineQtyPanel::submit() {
  if (const std::optional<ReturnLineQtyResult> answer = form_.submit(field_->text())) close_(*answer);
}

// The line is taken by value and copied again into the builder, so neither depends on the caller's
// object during the wait.
QCoro::Task<std::optional<ReturnLineQtyResult>> showReturnLineQtyDialog(const QWidget* context, InvoiceReturnLine line,
                                                                        bool useModern) {
  PosDialogBuilder builder = [line, useModern](PosBlurredDialogShell& dialog) -> QWidget* {
    // A weak pointer, because the panel keeps this callback and must not reach a shell that has
    // already gone.
    QPointer<PosBlurredDialogShell> shell(&dialog);
    return new PosReturnLineQtyPanel(line, useModern, [shell](std::any value) {
      if (shell) shell->finish(std::move(value));
    });
  };
  // The template argument names the type that submit() puts into the std::any; the two have to
  // change together.
  auto shown = showPosBlurredDialog<ReturnLineQtyResult>(context, std::move(builder));
  co_return co_await std::move(shown);
}

}  // namespace orvo
