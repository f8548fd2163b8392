/*
 * Builds the form for opening a till session and drives two coroutines behind it. The constructor
 * lays out the terminal line, the amount row and a shift area with a spinner, then starts
 * loadShifts, which shows the shifts as chips or a drop-down when there are any. submit() parses
 * the amount, turns the form busy and starts runOpen; that ends in finish(true) or shows the
 * failure and frees the form. Both coroutines hold the dialog in a QPointer, since it can be
 * destroyed while they are suspended.
 */
#include "features/pos/session_ui/pos_open_session_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/session_ui/session_amounts.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "features/pos/session_ui/flow_layout.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

using session_ui::makeLabel;

PosOpenSessionDialog::PosOpenSessionDialog(const QWidget* context, const QString& registerName,
                                           PosShiftLoader loadShiftsStep, PosOpenSessionStep open, bool modern,
                                           std::function<void(bool)> close, QWidget* parent)
    : QFrame(parent),
      modern_(modern),
      open_(std::move(open)),
      close_(std::move(close)),
      frame_(this, context, modern,
             {.name = QStringLiteral("openSession"),
              .icon = LineIcon::storefront,
              .modernIconColour = &ColorTokens::primary,
              .title = orvo::tr(QStringLiteral("pos.session.open_title")),
              .confirmText = orvo::tr(QStringLiteral("pos.session.open_action")),
              .modernConfirmIcon = LineIcon::login,
              .modernConfirmVariant = QStringLiteral("primary"),
              .classicTone = PosDialogTone::success},
             [this] { finish(false); }) {
  QWidget* body = frame_.body();
  QVBoxLayout* content = frame_.content();
  const QString terminalText =
      orvo::tr(QStringLiteral("pos.session.terminal_label"), {{QStringLiteral("name"), registerName}});
  terminal_ = makeLabel(body, terminalText, QStringLiteral("muted"), 12, QFont::Normal,
                        QStringLiteral("openSessionTerminal"));
  terminal_->setWordWrap(true);
  content->addWidget(terminal_);

  content->addWidget(session_ui::makeFieldLabel(body, orvo::tr(QStringLiteral("pos.session.opening_cash"))));
  frame_.addAmountRow();

  shiftArea_ = new QWidget(body);
  shiftArea_->setObjectName(QStringLiteral("openSessionShiftArea"));
  auto* shiftColumn = new QVBoxLayout(shiftArea_);
  shiftColumn->setContentsMargins(0, 4, 0, 0);
  shiftColumn->setSpacing(8);
  shiftSpinner_ = new BusySpinner(18, tokensOf(this).colors.primary, 2.0, shiftArea_);
  shiftSpinner_->setObjectName(QStringLiteral("openSessionShiftSpinner"));
  shiftColumn->addWidget(shiftSpinner_, 0, Qt::AlignLeading);
  content->addWidget(shiftArea_);

  frame_.addButtons([this] { submit(); });

  // Comes last: showShiftChoice() works on the area and spinner built above, and a loader that
  // completes without waiting could reach it before the constructor returns.
  spawn(this, [&] { return loadShifts(this, std::move(loadShiftsStep)); }, "open-session shifts");
}

QString PosOpenSessionDialog::errorText() const { return frame_.errorText(); }

QCoro::Task<void> PosOpenSessionDialog::loadShifts(QPointer<PosOpenSessionDialog> self, PosShiftLoader loader) {
  self->setError(QString());
  self->loading_ = true;
  QList<BusinessShift> shifts;
  try {
    auto loading = loader();
    shifts = co_await std::move(loading);
  } catch (...) {
    shifts.clear();  // no shift choice: the automatic shift
  }
  if (!self) co_return;
  self->shifts_ = shifts;
  self->loading_ = false;
  self->showShiftChoice();
}

// Runs once the load has ended. With an empty list the whole area goes and selectedShiftId_ stays
// as it is, which is none unless selectShift() was called.
void PosOpenSessionDialog::showShiftChoice() {
  shiftSpinner_->hide();
  if (shifts_.isEmpty()) {
    shiftArea_->hide();
    return;
  }
  auto* column = static_cast<QVBoxLayout*>(shiftArea_->layout());
  column->addWidget(session_ui::makeFieldLabel(shiftArea_, orvo::tr(QStringLiteral("pos.session.business_shift"))));
  if (modern_) {
    auto* chips = new QWidget(shiftArea_);
    auto* flow = new FlowLayout(chips, 0, 8, 8);
    const auto addChip = [&](const QString& text, const std::optional<QString>& id) {
      auto* chip = new QToolButton(chips);
      chip->setObjectName(QStringLiteral("openSessionShiftChip"));
      chip->setProperty("shiftChip", true);
      // The automatic chip has no id and stores an empty string, which selectShift() relies on to
      // find it again.
      chip->setProperty("shiftId", id.value_or(QString()));
      chip->setText(text);
      chip->setCursor(Qt::PointingHandCursor);
      chip->setFixedHeight(32);  // a capsule: the corner radius is half the height
      connect(chip, &QToolButton::clicked, this, [this, id] { selectShift(id); });
      flow->addWidget(chip);
      shiftChips_ << chip;
    };
    addChip(orvo::tr(QStringLiteral("pos.session.auto_shift")), std::nullopt);
    for (const BusinessShift& shift : shifts_) addChip(shift.name, shift.id);
    column->addWidget(chips);
  } else {
    shiftCombo_ = new QComboBox(shiftArea_);
    shiftCombo_->setObjectName(QStringLiteral("openSessionShift"));
    shiftCombo_->addItem(orvo::tr(QStringLiteral("pos.session.auto_shift")), QVariant());
    for (const BusinessShift& shift : shifts_) shiftCombo_->addItem(shift.name, shift.id);
    // activated comes only from the user's choice, so the setCurrentIndex() in selectShift() does
    // not call back into this handler. The automatic entry carries an invalid QVariant, which
    // turns into no id here.
    connect(shiftCombo_, &QComboBox::activated, this, [this](int index) {
      const QVariant id = shiftCombo_->itemData(index);
      selectShift(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    column->addWidget(shiftCombo_);
  }
  selectShift(selectedShiftId_);
  // The cash can be submitted while the shifts are still loading; the new controls then start out
  // disabled like the rest of the form.
  setBusy(busy_);
}

void PosOpenSessionDialog::selectShift(const std::optional<QString>& shiftId) {
  if (busy_) return;
  selectedShiftId_ = shiftId;
  if (shiftCombo_) {
    // Entry 0 is the automatic shift and the loaded shifts follow it. findData() answers -1 for an
    // id that is not listed, and the clamp turns that into 0.
    const int index = shiftId ? shiftCombo_->findData(*shiftId) : 0;
    shiftCombo_->setCurrentIndex(std::max(0, index));
  }
  for (QToolButton* chip : shiftChips_) {
    const QString id = chip->property("shiftId").toString();
    setStyleProperty(chip, "selected", shiftId ? id == *shiftId : id.isEmpty());
  }
}

void PosOpenSessionDialog::submit() {
  if (busy_ || finished_) return;
  const std::optional<double> amount = parseSessionCashAmount(amountField()->text());
  if (!amount) {
    setError(orvo::tr(QStringLiteral("pos.session.opening_cash_invalid")));
    return;
  }
  // Busy is set before the step starts, so a second press of confirm returns at the top. open_,
  // the amount and the shift id go into runOpen by value: its coroutine keeps its own copies if
  // the dialog goes away meanwhile.
  setBusy(true);
  setError(QString());
  spawn(this, [&] { return runOpen(this, open_, *amount, selectedShiftId_); }, "open session");
}

QCoro::Task<void> PosOpenSessionDialog::runOpen(QPointer<PosOpenSessionDialog> self, PosOpenSessionStep open,
                                                double amount, std::optional<QString> shiftId) {
  std::optional<QString> failure;
  try {
    const SharedTask<void> opening = session_ui::startStepToItsEnd([&] { return open(amount, shiftId); });
    co_await opening;
  } catch (...) {
    failure = session_ui::stepFailureText(std::current_exception());
  }
  if (!self) co_return;
  if (!failure) {
    self->finish(true);
    co_return;
  }
  self->setBusy(false);
  self->followTerminal();
  self->setError(*failure);
}

void PosOpenSessionDialog::followTerminal() {
  // Without a namer the line keeps the register name given to the constructor.
  if (!terminalNamer_) return;
  const std::optional<QString> name = terminalNamer_();
  terminal_->setVisible(name.has_value());
  if (name) {
    terminal_->setText(orvo::tr(QStringLiteral("pos.session.terminal_label"), {{QStringLiteral("name"), *name}}));
  }
}

void PosOpenSessionDialog::setBusy(bool busy) {
  busy_ = busy;
  frame_.setBusy(busy);
  // The drop-down exists only in the classic look and the chips only in the modern one, and
  // neither before the shifts have loaded; showShiftChoice() calls this again for that reason.
  if (shiftCombo_) shiftCombo_->setEnabled(!busy);
  for (QToolButton* chip : shiftChips_) chip->setEnabled(!busy);
}

void PosOpenSessionDialog::setError(const QString& text) { frame_.setError(text); }

// The flag is set before the callback, so a call that comes back from inside close_ does nothing.
// If cancel got in first, a step completing later no longer reports true.
void PosOpenSessionDialog::finish(bool opened) {
  if (finished_) return;
  finished_ = true;
  close_(opened);
}

}  // namespace orvo
