/*
 * Draws the passcode section and sends its changes down two paths. Lock and passcode changes go
 * through storeBusy() straight into the device's passcode storage, while guard and cash in and out
 * changes are made on a copy of draft() and handed to change(). The public setters filter out
 * requests with nothing to do and spawn a coroutine where a dialog may be needed; turning cash in
 * and out on needs none. After a dialog each coroutine tests its QPointer before it touches the
 * view again. render() rebuilds the body from the storage and the draft, so the controls hold no
 * state that must be kept in step.
 */
#include "features/settings/views/passcode_settings_view.h"

#include <QVBoxLayout>

#include "core/device/device_store_providers.h"
#include "core/device/pos_passcode_storage.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/session_ui/pos_passcode_entry_dialog.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {

// One table drives both the rows and the clearing: render() makes a toggle from each entry and
// runSetLock() sets each field to false when the lock goes off. A guard field missing here would
// have no row and would stay set after the lock is disabled.
const QList<PasscodeSettingsView::Guard>& PasscodeSettingsView::guards() {
  static const QList<Guard> list = {
      {"settings.passcode.require_release_table", &AppSettings::passcodeRequireReleaseTable},
      {"settings.passcode.require_release_open_invoice", &AppSettings::passcodeRequireReleaseOpenInvoice},
      {"settings.passcode.require_open_session", &AppSettings::passcodeRequireOpenSession},
      {"settings.passcode.require_close_session", &AppSettings::passcodeRequireCloseSession},
      {"settings.passcode.require_return_refund_invoice", &AppSettings::passcodeRequireReturnRefundInvoice},
      {"settings.passcode.require_view_cashier_session", &AppSettings::passcodeRequireViewCashierSession},
      {"settings.passcode.require_cash_in_out", &AppSettings::passcodeRequireCashInOut},
  };
  return list;
}

PasscodeSettingsView::PasscodeSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                                           QWidget* parent)
    : SettingsSectionView(container, std::move(draft), std::move(onChange), parent),
      modern_(SettingsModernScope::isActive(parent)),
      page_(this) {
  setObjectName(QStringLiteral("passcodeSettingsView"));
  render();
}

// Asks the storage at each call instead of keeping a copy, so a render() right after
// savePasscode() or disable() draws the new state.
bool PasscodeSettingsView::lockEnabled() const { return container().read(posPasscodeStorageProvider)->isEnabled(); }

void PasscodeSettingsView::render() {
  QWidget* body = page_.newBody();
  // The cast is unchecked: it relies on newBody() giving a body whose layout is a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(body->layout());
  const AppSettings& settings = draft();
  // Read once, so that the change button and the guard section agree within one drawing.
  const bool locked = lockEnabled();

  auto* lock = new SettingsSection(orvo::tr(QStringLiteral("settings.passcode.section")), {}, body);
  auto* lockToggle = new SettingsToggle(locked, [this](bool on) { setLock(on); }, lock);
  lockToggle->setObjectName(QStringLiteral("passcodeLockToggle"));
  lockToggle->setBusy(busy_);
  lock->addWidget(new SettingsFormRow(orvo::tr(QStringLiteral("settings.passcode.enable")), lockToggle,
                                      orvo::tr(QStringLiteral("settings.passcode.enable_hint")), lock));
  if (locked) {
    auto* change = new SettingsButton(SettingsButton::Kind::outline, orvo::tr(QStringLiteral("settings.passcode.change")),
                                      LineIcon::pencil, [this] { changePasscode(); }, lock);
    change->setObjectName(QStringLiteral("passcodeChangeButton"));
    change->setEnabled(!busy_);
    auto* row = new QHBoxLayout();
    row->addWidget(change);
    row->addStretch(1);
    auto* holder = new QWidget(lock);
    holder->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    lock->addWidget(holder);
  }
  column->addWidget(lock);

  auto* cash = new SettingsSection(orvo::tr(QStringLiteral("settings.passcode.cash_in_out_section")), {}, body);
  auto* cashToggle = new SettingsToggle(settings.enableCashInOut, [this](bool on) { setCashInOut(on); }, cash);
  cashToggle->setObjectName(QStringLiteral("cashInOutToggle"));
  cash->addWidget(new SettingsFormRow(orvo::tr(QStringLiteral("settings.passcode.enable_cash_in_out")), cashToggle,
                                      orvo::tr(QStringLiteral("settings.passcode.enable_cash_in_out_hint")), cash));
  column->addWidget(cash);

  if (locked) {
    auto* actions = new SettingsSection(orvo::tr(QStringLiteral("settings.passcode.actions_section")),
                                        orvo::tr(QStringLiteral("settings.passcode.actions_hint")), body);
    actions->setObjectName(QStringLiteral("passcodeActionsSection"));
    for (const Guard& guard : guards()) {
      // Without cash in and out its guard has no row. runSetCashInOut() clears the field on the
      // way off, so hiding the row does not leave a guard set out of sight.
      if (guard.field == &AppSettings::passcodeRequireCashInOut && !settings.enableCashInOut) continue;
      const bool value = settings.*(guard.field);
      auto* toggle = new SettingsToggle(value, [this, field = guard.field](bool on) { setGuard(field, on); }, actions);
      // The last part of the key names the toggle: "settings.passcode.require_open_session" gives
      // "guard_require_open_session". Two keys with the same last part would give two toggles one
      // name.
      toggle->setObjectName(QStringLiteral("guard_") + QString::fromLatin1(guard.key).section(QLatin1Char('.'), -1));
      toggle->setBusy(busy_);
      actions->addWidget(new SettingsIndentedFormRow(orvo::tr(QString::fromLatin1(guard.key)), toggle, actions));
    }
    column->addWidget(actions);
  }
  if (busy_) {
    auto* spinner = new BusySpinner(18, tokensOf(this).colors.primary, 2.0, body);
    spinner->setObjectName(QStringLiteral("passcodeBusy"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
  }
}

QCoro::Task<bool> PasscodeSettingsView::confirmPasscode() {
  // The verify callback holds the shared pointer by value, which keeps the storage alive for as
  // long as the dialog can call it, even if the view goes first.
  const std::shared_ptr<PosPasscodeStorage> storage = container().read(posPasscodeStorageProvider);
  auto asking = showPosPasscodeVerifyDialog(this, modern_, [storage](const QString& code) { return storage->verify(code); });
  co_return co_await std::move(asking);
}

// ---- the lock ---------------------------------------------------------------------------------------

bool PasscodeSettingsView::storeBusy(const std::function<void()>& store) {
  busy_ = true;
  render();
  try {
    store();
  } catch (...) {
    // Cleared before drawing, so the view comes back with its controls usable and the old state
    // read from the storage.
    busy_ = false;
    render();
    showApiErrorNotification(this, std::current_exception());
    return false;
  }
  // Not drawn here because the caller may have more to change first: runSetLock() clears the
  // guards before it renders.
  busy_ = false;
  return true;
}

void PasscodeSettingsView::setLock(bool on) {
  // A second request during a store is dropped, not queued.
  if (busy_) return;
  spawn(this, [&] { return runSetLock(on); }, "settings passcode lock");
}

// Turning on asks for a new code and saves it. Turning off asks for the present code, disables the
// lock and then clears the guards, in that order, so a refused code or a failed store leaves the
// guards as they were.
QCoro::Task<> PasscodeSettingsView::runSetLock(bool on) {
  QPointer<PasscodeSettingsView> self(this);
  const std::shared_ptr<PosPasscodeStorage> storage = container().read(posPasscodeStorageProvider);
  if (on) {
    auto asking = promptEnablePosPasscodeValue(QPointer<QWidget>(this), modern_);
    const std::optional<QString> code = co_await std::move(asking);
    // No code means the dialog gave none, and nothing has been stored by then.
    if (!code || !self) co_return;
    // Capturing by reference works because storeBusy() calls the function before it returns.
    if (!storeBusy([&] { storage->savePasscode(*code); })) co_return;
    render();
    showPosSuccessNotification(this, orvo::tr(QStringLiteral("settings.passcode.enabled_success")));
    co_return;
  }
  if (!storage->isEnabled()) co_return;
  auto confirming = confirmPasscode();
  const bool confirmed = co_await std::move(confirming);
  if (!confirmed || !self) co_return;
  if (!storeBusy([&] { storage->disable(); })) co_return;
  // The draft is copied after the dialog, so edits made while it was open are kept. The lock is
  // already off on the device here, whereas the cleared guards go to the draft.
  AppSettings next = draft();
  for (const Guard& guard : guards()) next.*(guard.field) = false;
  change(next);
  render();
  showPosSuccessNotification(this, orvo::tr(QStringLiteral("settings.passcode.disabled_success")));
}

void PasscodeSettingsView::changePasscode() {
  if (busy_ || !lockEnabled()) return;
  spawn(this, [&] { return runChangePasscode(); }, "settings.passcode.change");
}

// The prompt gets the verify callback itself, so confirmPasscode() is not asked beforehand. The
// new code is saved with the same call that enables the lock.
QCoro::Task<> PasscodeSettingsView::runChangePasscode() {
  QPointer<PasscodeSettingsView> self(this);
  const std::shared_ptr<PosPasscodeStorage> storage = container().read(posPasscodeStorageProvider);
  auto asking = promptChangePosPasscode(QPointer<QWidget>(this), modern_,
                                        [storage](const QString& code) { return storage->verify(code); });
  const std::optional<QString> code = co_await std::move(asking);
  if (!code || !self) co_return;
  if (!storeBusy([&] { storage->savePasscode(*code); })) co_return;
  render();
  showPosSuccessNotification(this, orvo::tr(QStringLiteral("settings.passcode.changed_success")));
}

// ---- the guards and cash in and out ----------------------------------------------------------------

void PasscodeSettingsView::setGuard(bool AppSettings::*field, bool requested) {
  if (busy_ || draft().*field == requested) return;
  spawn(this, [&] { return runSetGuard(field, requested); }, "settings passcode guard");
}

// Loosening needs the passcode, tightening does not: with the lock on, true to false asks first,
// false to true goes straight to the draft. With the lock off neither direction asks.
QCoro::Task<> PasscodeSettingsView::runSetGuard(bool AppSettings::*field, bool requested) {
  QPointer<PasscodeSettingsView> self(this);
  if (!requested && lockEnabled()) {
    auto confirming = confirmPasscode();
    const bool confirmed = co_await std::move(confirming);
    if (!confirmed || !self) co_return;
  }
  // Taken after the await; a copy made before the dialog would undo whatever changed in the draft
  // meanwhile.
  AppSettings next = draft();
  next.*field = requested;
  change(next);
}

void PasscodeSettingsView::setCashInOut(bool on) {
  if (on) {
    // Turning on asks nothing and leaves the guard field as it is, so the guard's row comes back
    // with the value the draft holds.
    AppSettings next = draft();
    next.enableCashInOut = true;
    change(next);
    return;
  }
  if (!draft().enableCashInOut) return;
  spawn(this, [&] { return runSetCashInOut(); }, "settings passcode cash in out");
}

QCoro::Task<> PasscodeSettingsView::runSetCashInOut() {
  QPointer<PasscodeSettingsView> self(this);
  // Turning cash in and out off clears its guard as well: with the lock and the guard on, that asks for
  // the passcode as turning the guard off does.
  if (draft().passcodeRequireCashInOut && lockEnabled()) {
    auto confirming = confirmPasscode();
    const bool confirmed = co_await std::move(confirming);
    if (!confirmed || !self) co_return;
  }
  AppSettings next = draft();
  // Both fields go out in one change(), so the draft is at no point published with the guard set
  // for a function that is off.
  next.enableCashInOut = false;
  next.passcodeRequireCashInOut = false;
  change(next);
}

}  // namespace orvo
