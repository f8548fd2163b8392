#include "features/pos/session_ui/pos_open_session_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/layout/app_ui_zoom.h"
#include "core/models/api_exception.h"
#include "core/utils/api_json.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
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
    : QFrame(parent), modern_(modern), open_(std::move(open)), close_(std::move(close)) {
  setObjectName(QStringLiteral("openSessionDialog"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  if (modern) wearLook(this, Look::Modern);
  const int maxWidth = modern ? 440 : 460;
  const int windowWidth = static_cast<int>(AppAdaptive::windowWidth(context));
  setMinimumWidth(std::max(260, windowWidth > 0 ? std::min(maxWidth, windowWidth - 48) : maxWidth));
  setMaximumSize(maxWidth, 620);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto onClose = [this] { finish(false); };
  const QString title = orvo::tr(QStringLiteral("pos.session.open_title"));
  const session_ui::DialogHeader header =
      modern ? session_ui::makeModernHeader(LineIcon::storefront, &ColorTokens::primary, title, onClose)
             : session_ui::makeClassicHeader(LineIcon::storefront, title, onClose);
  headerClose_ = header.close;
  column->addWidget(header.widget);

  auto* body = new QWidget;
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(20, 16, 20, 16);
  content->setSpacing(10);

  auto* terminal = makeLabel(body, orvo::tr(QStringLiteral("pos.session.terminal_label"), {{QStringLiteral("name"), registerName}}),
                             QStringLiteral("muted"), 12, QFont::Normal, QStringLiteral("openSessionTerminal"));
  terminal->setWordWrap(true);
  content->addWidget(terminal);

  content->addWidget(makeLabel(body, orvo::tr(QStringLiteral("pos.session.opening_cash")), QStringLiteral("fieldLabel"), 13,
                               QFont::DemiBold));
  auto* amountRow = new QHBoxLayout;
  amountRow->setSpacing(6);
  amount_ = new QLineEdit(QStringLiteral("0"), body);
  amount_->setObjectName(QStringLiteral("openSessionAmount"));
  amount_->setPlaceholderText(QStringLiteral("0"));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  filterCashAmountField(amount_);
  amountRow->addWidget(amount_, 1);
  if (modern) {
    amount_->setProperty("field", QStringLiteral("modern"));
    // The stepper moves the amount by 1, never below 0; an amount that does not read counts as 0.
    for (const int step : {-1, 1}) {
      auto* stepper = new QToolButton(body);
      stepper->setObjectName(step < 0 ? QStringLiteral("openSessionStepDown") : QStringLiteral("openSessionStepUp"));
      stepper->setText(step < 0 ? QStringLiteral("−") : QStringLiteral("+"));
      stepper->setFixedSize(34, 34);
      connect(stepper, &QToolButton::clicked, this, [this, step] {
        const double current = parseSessionCashAmount(amount_->text()).value_or(0);
        const double next = std::max(0.0, current + step);
        amount_->setText(QString::number(next, 'f', next == std::floor(next) ? 0 : 2));
      });
      steppers_ << stepper;
      amountRow->addWidget(stepper);
    }
  }
  content->addLayout(amountRow);

  shiftArea_ = new QWidget(body);
  shiftArea_->setObjectName(QStringLiteral("openSessionShiftArea"));
  auto* shiftColumn = new QVBoxLayout(shiftArea_);
  shiftColumn->setContentsMargins(0, 4, 0, 0);
  shiftColumn->setSpacing(8);
  shiftSpinner_ = new BusySpinner(18, tokensOf(this).colors.primary, 2.0, shiftArea_);
  shiftSpinner_->setObjectName(QStringLiteral("openSessionShiftSpinner"));
  shiftColumn->addWidget(shiftSpinner_, 0, Qt::AlignLeading);
  content->addWidget(shiftArea_);

  errorBox_ = new QFrame(body);
  errorBox_->setObjectName(QStringLiteral("openSessionErrorBox"));
  auto* errorRow = new QHBoxLayout(errorBox_);
  error_ = makeLabel(errorBox_, QString(), QStringLiteral("error"), 13, QFont::Normal, QStringLiteral("openSessionError"));
  error_->setWordWrap(true);
  if (modern) {
    errorBox_->setProperty("alert", QStringLiteral("error"));
    errorRow->setContentsMargins(10, 8, 10, 8);
    errorRow->addWidget(new LookIcon(LineIcon::alertTriangle, &ColorTokens::error, 16, errorBox_), 0, Qt::AlignTop);
  } else {
    errorRow->setContentsMargins(0, 0, 0, 0);
  }
  errorRow->addWidget(error_, 1);
  errorBox_->hide();
  content->addWidget(errorBox_);
  content->addStretch();
  column->addWidget(new session_ui::FitScrollArea(body, this), 1);

  const auto onConfirm = [this] { submit(); };
  if (modern) {
    column->addWidget(session_ui::makeDivider(this));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 12, 20, 16);
    bar->setSpacing(8);
    bar->addStretch();
    cancel_ = session_ui::makeButton(this, orvo::tr(QStringLiteral("common.cancel")), QString(), QStringLiteral("openSessionCancel"));
    connect(cancel_, &QPushButton::clicked, this, onClose);
    bar->addWidget(cancel_);
    confirm_ = new session_ui::BusyLabelButton(LineIcon::login, orvo::tr(QStringLiteral("pos.session.open_action")),
                                               QStringLiteral("primary"), QStringLiteral("openSessionConfirm"), this);
    connect(confirm_, &QPushButton::clicked, this, onConfirm);
    bar->addWidget(confirm_);
    column->addLayout(bar);
  } else {
    footer_ = SessionDialogScaffold::footer(PosDialogTone::success, orvo::tr(QStringLiteral("pos.session.open_action")), false,
                                            onConfirm, onClose);
    column->addWidget(footer_);
  }

  spawn(loadShifts(this, std::move(loadShiftsStep)), "open-session shifts");
}

QString PosOpenSessionDialog::errorText() const { return errorBox_->isHidden() ? QString() : error_->text(); }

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

void PosOpenSessionDialog::showShiftChoice() {
  shiftSpinner_->hide();
  if (shifts_.isEmpty()) {
    shiftArea_->hide();
    return;
  }
  auto* column = static_cast<QVBoxLayout*>(shiftArea_->layout());
  column->addWidget(makeLabel(shiftArea_, orvo::tr(QStringLiteral("pos.session.business_shift")),
                              QStringLiteral("fieldLabel"), 13, QFont::DemiBold));
  if (modern_) {
    auto* chips = new QWidget(shiftArea_);
    auto* flow = new FlowLayout(chips, 0, 8, 8);
    const auto addChip = [&](const QString& text, const std::optional<QString>& id) {
      auto* chip = new QToolButton(chips);
      chip->setObjectName(QStringLiteral("openSessionShiftChip"));
      chip->setProperty("shiftChip", true);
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
    connect(shiftCombo_, &QComboBox::activated, this, [this](int index) {
      const QVariant id = shiftCombo_->itemData(index);
      selectShift(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    column->addWidget(shiftCombo_);
  }
  selectShift(selectedShiftId_);
  setBusy(busy_);
}

void PosOpenSessionDialog::selectShift(const std::optional<QString>& shiftId) {
  if (busy_) return;
  selectedShiftId_ = shiftId;
  if (shiftCombo_) {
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
  const std::optional<double> amount = parseSessionCashAmount(amount_->text());
  if (!amount) {
    setError(orvo::tr(QStringLiteral("pos.session.opening_cash_invalid")));
    return;
  }
  setBusy(true);
  setError(QString());
  spawn(runOpen(this, open_, *amount, selectedShiftId_), "open session");
}

QCoro::Task<void> PosOpenSessionDialog::runOpen(QPointer<PosOpenSessionDialog> self, PosOpenSessionStep open,
                                                double amount, std::optional<QString> shiftId) {
  bool failed = false;
  QString failure;
  try {
    auto opening = open(amount, shiftId);
    co_await std::move(opening);
  } catch (const ApiException& error) {
    failed = true;
    failure = error.message();
  } catch (const std::exception& error) {
    failed = true;
    failure = ApiJson::messageFor(error);
  } catch (...) {
    failed = true;
    failure = ApiJson::defaultFailureMessage();
  }
  if (!self) co_return;
  if (!failed) {
    self->finish(true);
    co_return;
  }
  self->setBusy(false);
  self->setError(failure);
}

void PosOpenSessionDialog::setBusy(bool busy) {
  busy_ = busy;
  if (headerClose_) headerClose_->setEnabled(!busy);
  if (shiftCombo_) shiftCombo_->setEnabled(!busy);
  for (QToolButton* chip : shiftChips_) chip->setEnabled(!busy);
  if (modern_) {
    amount_->setEnabled(!busy);
    for (QToolButton* stepper : steppers_) stepper->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    confirm_->setBusy(busy);
  } else {
    footer_->setBusy(busy);
  }
}

void PosOpenSessionDialog::setError(const QString& text) {
  error_->setText(text);
  errorBox_->setVisible(!text.isEmpty());
}

void PosOpenSessionDialog::finish(bool opened) {
  if (finished_) return;
  finished_ = true;
  close_(opened);
}

}  // namespace orvo
