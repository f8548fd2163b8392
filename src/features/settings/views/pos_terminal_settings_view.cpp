/*
 * Shows and edits the binding of this device to a terminal of the current company and branch.
 * After the first frame bootstrap() resolves the device id, lets the terminals notifier look for
 * an existing binding and calls hydrateFromLocal(), which fills the name and unlocks the controls.
 * save() registers the device or renames its terminal depending on whether local() finds a usable
 * record, then refreshes the session and hydrates again; refresh() reloads the list and the
 * binding. The three flags behind isBusy() keep these actions from overlapping, and render()
 * rebuilds the body whenever a flag or a watched provider changes.
 */
#include "features/settings/views/pos_terminal_settings_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/device/device_store_providers.h"
#include "core/device/pos_device_id.h"
#include "core/device/pos_operational_storage.h"
#include "core/layout/app_adaptive.h"
#include "core/models/api_exception.h"
#include "core/providers/app_providers.h"
#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_terminals_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

PosTerminalSettingsView::PosTerminalSettingsView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      consumer_(new Consumer(this, container)),
      modern_(SettingsModernScope::isActive(parent)),
      page_(this) {
  setObjectName(QStringLiteral("terminalSettingsView"));
  page_.scroll()->widget()->setObjectName(QStringLiteral("terminalSettingsPage"));
  // Registered or not follows the stored record; the list is watched so the view follows its reloads.
  consumer_->watch(hasPosTerminalProvider, [this](const bool&) { render(); });
  consumer_->watch(mgmtTerminalsProvider, [this](const auto&) { render(); });
  // The first drawing happens without a device id and with the controls locked, since hydrated_ is
  // still false; the loading starts once that frame is out.
  afterFirstFrame(this, [this] { spawn(this, [&] { return bootstrap(); }, "settings terminal bootstrap"); });
}

// A missing company or branch id counts the same as an empty one. Without both there is no key to
// look a terminal record up by.
bool PosTerminalSettingsView::ready() const {
  const std::shared_ptr<SessionStorage> session = container_.read(sessionStorageProvider);
  return session->isLoggedIn() && !session->companyId().value_or(QString()).isEmpty() &&
         !session->branchId().value_or(QString()).isEmpty();
}

std::optional<TerminalRecord> PosTerminalSettingsView::local() const {
  const std::shared_ptr<SessionStorage> session = container_.read(sessionStorageProvider);
  const QString company = session->companyId().value_or(QString());
  const QString branch = session->branchId().value_or(QString());
  if (company.isEmpty() || branch.isEmpty()) return std::nullopt;
  std::optional<TerminalRecord> record = container_.read(posOperationalStorageProvider)->getTerminal(company, branch);
  // A record without a positive id does not count as a terminal: with id 0 this gives nothing, and
  // runSave() registers the device instead of renaming.
  if (!record || record->id <= 0) return std::nullopt;
  return record;
}

// Comes from the watched provider, not from local(). The two are separate reads, which is why
// render() still tests local() before it shows an id.
bool PosTerminalSettingsView::registered() const { return container_.read(hasPosTerminalProvider); }

QCoro::Task<> PosTerminalSettingsView::bootstrap() {
  QPointer<PosTerminalSettingsView> self(this);
  ProviderContainer* container = &container_;
  const QString id = PosDeviceId::resolve(*container->read(sharedPreferencesProvider),
                                          *container->read(deviceIdentityProvider), systemClock());
  if (!self) co_return;
  deviceId_ = id;
  // Shows the device id while the search for a binding is still running; the controls stay locked
  // until hydrateFromLocal().
  render();
  auto ensuring = container->notifier(mgmtTerminalsProvider).ensureLocalTerminalForDevice();
  co_await std::move(ensuring);
  // Hydrates whether or not a binding was found, because that is what sets hydrated_ and ends the
  // initial busy state.
  if (self) hydrateFromLocal();
}

// Copies the stored name and device id into the view, skipping blank ones, so a record without a
// name does not wipe the typed name and one without a device id keeps the resolved id. Without a
// record both stay as they are, and the view still counts as hydrated.
void PosTerminalSettingsView::hydrateFromLocal() {
  // Reads the record without the id test of local(): one with id 0 can still supply a name, though
  // it does not count as registered when saving.
  if (std::optional<TerminalRecord> record = [this]() -> std::optional<TerminalRecord> {
        const std::shared_ptr<SessionStorage> session = container_.read(sessionStorageProvider);
        const QString company = session->companyId().value_or(QString());
        const QString branch = session->branchId().value_or(QString());
        if (company.isEmpty() || branch.isEmpty()) return std::nullopt;
        return container_.read(posOperationalStorageProvider)->getTerminal(company, branch);
      }()) {
    const QString name = record->name.value_or(QString()).trimmed();
    if (!name.isEmpty()) name_ = name;
    const QString device = record->deviceId.value_or(QString()).trimmed();
    if (!device.isEmpty()) deviceId_ = device;
  }
  hydrated_ = true;
  render();
}

void PosTerminalSettingsView::render() {
  // Focus and cursor are read before newBody() replaces the field. They are put back at the end,
  // so that a provider update does not interrupt typing.
  const bool hadFocus = nameField_ && nameField_->hasFocus();
  const int cursor = nameField_ ? nameField_->cursorPosition() : 0;
  QWidget* body = page_.newBody();
  body->setObjectName(QStringLiteral("terminalSettingsBody"));
  auto* column = static_cast<QVBoxLayout*>(body->layout());
  column->setSpacing(10);
  const bool isRegistered = registered();
  const QString shownName = name_.trimmed().isEmpty() ? QStringLiteral("—") : name_.trimmed();
  const QString hint = isRegistered
                           ? orvo::tr(QStringLiteral("settings.branch_ops.terminal_registered_hint"), {{QStringLiteral("name"), shownName}})
                           : orvo::tr(QStringLiteral("settings.branch_ops.terminal_register_hint"));
  auto* section = new SettingsSection(orvo::tr(QStringLiteral("settings.branch_ops.terminal_title")), hint, body);
  section->setObjectName(QStringLiteral("terminalSection"));
  // The hint is kept on the title as a property too, where the name field's handler updates it in
  // place.
  section->title()->setProperty("hintText", hint);
  column->addWidget(section);
  // Without a company and branch the section ends with this notice: no status card, name field or
  // buttons are made.
  if (!ready()) {
    QLabel* notice = settingsLabel(orvo::tr(QStringLiteral("settings.branch_ops.select_tenant")), 13, QFont::Normal,
                                   "muted", section);
    notice->setObjectName(QStringLiteral("terminalSelectTenant"));
    section->addWidget(notice);
    return;
  }
  // Also true until the first hydration, so the field and both buttons start out disabled.
  const bool busy = isBusy();

  // The status card.
  auto* card = new QFrame(section);
  card->setObjectName(QStringLiteral("terminalStatusCard"));
  card->setProperty("statusCard", isRegistered ? QStringLiteral("registered") : QStringLiteral("missing"));
  card->setProperty("modern", modern_);
  auto* cardRow = new QHBoxLayout(card);
  cardRow->setContentsMargins(12, 10, 12, 10);
  const ColorTokens colors = tokensOf(this).colors;
  auto* icon = new QLabel(card);
  icon->setPixmap(lineIconPixmap(isRegistered ? LineIcon::checkCircle : LineIcon::alertTriangle,
                                 isRegistered ? colors.success : colors.warning, 22));
  cardRow->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  QLabel* status = settingsLabel(orvo::tr(isRegistered ? QStringLiteral("settings.branch_ops.status_registered")
                                                       : QStringLiteral("settings.branch_ops.status_not_registered")),
                                 14, QFont::DemiBold, "strong", card);
  status->setObjectName(QStringLiteral("terminalStatusText"));
  texts->addWidget(status);
  if (isRegistered) {
    // The id line is left out when the provider reports a terminal but the storage gives no record
    // with a positive id.
    if (const std::optional<TerminalRecord> record = local()) {
      QLabel* id = settingsLabel(orvo::tr(QStringLiteral("settings.branch_ops.terminal_id_label"),
                                          {{QStringLiteral("id"), QString::number(record->id)}}),
                                 12, QFont::Normal, "muted", card);
      id->setObjectName(QStringLiteral("terminalIdLabel"));
      texts->addWidget(id);
    }
  }
  cardRow->addLayout(texts, 1);
  section->addWidget(card);

  // The name.
  auto* field = new SettingsBorderedTextField(name_, [this](QString text) {
    // Keeps the text as typed; trimming is left to the readers. No render() here, since that would
    // replace the field in the middle of an edit, so the hint is patched by hand below.
    name_ = text;
    // The section hint carries the name while registered.
    if (registered()) {
      const QString shown = text.trimmed().isEmpty() ? QStringLiteral("—") : text.trimmed();
      if (auto* title = findChild<QLabel*>(QStringLiteral("settingsSectionTitle"))) {
        const QString hintNow = orvo::tr(QStringLiteral("settings.branch_ops.terminal_registered_hint"),
                                         {{QStringLiteral("name"), shown}});
        title->setProperty("hintText", hintNow);
        if (auto* hintIcon = findChild<SettingsHintIcon*>()) hintIcon->setToolTip(hintNow.toHtmlEscaped());
      }
    }
  }, 280, section);
  field->setObjectName(QStringLiteral("terminalNameField"));
  field->setEnabled(!busy);
  // Remembered for the next render(), which asks it for focus and cursor.
  nameField_ = field;
  section->addWidget(new SettingsFormRow(orvo::tr(QStringLiteral("settings.branch_ops.terminal_name")), field, {}, section));

  // This device's id.
  QLabel* device = settingsLabel(deviceId_.isEmpty() ? QStringLiteral("…") : deviceId_, 12, QFont::Normal, "muted", section);
  device->setObjectName(QStringLiteral("terminalDeviceId"));
  device->setWordWrap(false);
  QFont mono = device->font();
  mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  device->setFont(mono);
  device->setTextInteractionFlags(Qt::TextSelectableByMouse);
  section->addWidget(new SettingsFormRow(orvo::tr(QStringLiteral("settings.branch_ops.device_id")), device,
                                         orvo::tr(QStringLiteral("settings.branch_ops.device_id_hint")), section));

  // Save (or register) and refresh.
  auto* primary = new SettingsButton(
      SettingsButton::Kind::primary,
      orvo::tr(isRegistered ? QStringLiteral("common.save") : QStringLiteral("settings.branch_ops.register_terminal")),
      isRegistered ? LineIcon::check : LineIcon::plus, [this] { save(); }, section);
  primary->setObjectName(QStringLiteral("terminalSaveButton"));
  auto* refreshButton = new SettingsButton(SettingsButton::Kind::outline, orvo::tr(QStringLiteral("common.refresh")),
                                           LineIcon::refresh, [this] { refresh(); }, section);
  refreshButton->setObjectName(QStringLiteral("terminalRefreshButton"));
  // Each button shows its own action as running, while the shared busy flag disables both: during
  // a save the refresh button is locked but not marked busy.
  primary->setBusy(saving_);
  refreshButton->setBusy(refreshing_);
  primary->setEnabled(!busy);
  refreshButton->setEnabled(!busy);
  auto* buttons = new QWidget(section);
  QBoxLayout* buttonLayout = nullptr;
  // On mobile the buttons are stacked at full width with heights 48 and 44. Elsewhere they share a
  // row at 40 and 36, and the stretch added below keeps them together at the leading side.
  if (AppAdaptive::isMobile(this)) {
    buttonLayout = new QVBoxLayout(buttons);
    primary->setButtonHeight(48);
    refreshButton->setButtonHeight(44);
    primary->setFullWidth(true);
    refreshButton->setFullWidth(true);
  } else {
    buttonLayout = new QHBoxLayout(buttons);
    primary->setButtonHeight(40);
    refreshButton->setButtonHeight(36);
  }
  buttonLayout->setContentsMargins(0, 4, 0, 0);
  buttonLayout->setSpacing(10);
  buttonLayout->addWidget(primary);
  buttonLayout->addWidget(refreshButton);
  if (!AppAdaptive::isMobile(this)) buttonLayout->addStretch(1);
  section->addWidget(buttons);
  // A field disabled by a running action cannot take the focus, so it is given back only when the
  // new one is enabled.
  if (hadFocus && field->isEnabled()) {
    field->setFocus();
    field->setCursorPosition(cursor);
  }
}

void PosTerminalSettingsView::save() {
  // Covers a running refresh and the time before hydration as well as a running save.
  if (isBusy()) return;
  spawn(this, [&] { return runSave(); }, "settings terminal save");
}

QCoro::Task<> PosTerminalSettingsView::runSave() {
  QPointer<PosTerminalSettingsView> self(this);
  ProviderContainer* container = &container_;
  // Taken before the first await, so one value is used for the whole save whatever happens to
  // name_ later.
  const QString name = name_.trimmed();
  if (name.isEmpty()) {
    showPosErrorNotification(this, orvo::tr(QStringLiteral("settings.branch_ops.terminal_name_required")));
    co_return;
  }
  if (!ready()) {
    showPosErrorNotification(this, orvo::tr(QStringLiteral("settings.branch_ops.select_tenant")));
    co_return;
  }
  // Set after both checks, so their early returns have nothing to reset. From here on each way out
  // must clear it, unless the view is gone.
  saving_ = true;
  render();
  MgmtTerminalsNotifier& terminals = container->notifier(mgmtTerminalsProvider);
  // The exception is carried out of the handler and shown further down, after the test that the
  // view still exists.
  std::exception_ptr failure;
  try {
    // A usable record means rename, none means register.
    const std::optional<TerminalRecord> stored = local();
    if (!stored) {
      // C++ does not allow co_await inside a catch handler, so the refusal is kept here and
      // followed up after the handler has ended.
      std::exception_ptr refused;
      try {
        auto registering = terminals.registerTerminal(deviceId_, name);
        co_await std::move(registering);
      } catch (const ApiException&) {
        refused = std::current_exception();
      }
      if (refused) {
        // The back end may know this device already: a binding found now ends as a success.
        auto ensuring = terminals.ensureLocalTerminalForDevice();
        const bool bound = co_await std::move(ensuring);
        // When no binding turns up, the user sees the original refusal.
        if (!bound) std::rethrow_exception(refused);
      }
      if (!self) co_return;
      showPosSuccessNotification(this, orvo::tr(QStringLiteral("settings.branch_ops.terminal_registered")));
    } else {
      // The stored device id goes first, because the record may have been bound under another id
      // than the one resolved now; deviceId_ steps in when the record has none.
      const QString device = stored->deviceId.value_or(deviceId_).trimmed();
      if (device.isEmpty()) {
        showPosErrorNotification(this, orvo::tr(QStringLiteral("settings.branch_ops.terminal_name_required")));
        saving_ = false;
        render();
        co_return;
      }
      auto renaming = terminals.rename(device, name);
      co_await std::move(renaming);
      if (!self) co_return;
      showPosSuccessNotification(this, orvo::tr(QStringLiteral("settings.branch_ops.terminal_name_saved")));
    }
    // The terminal is already saved at this point: an exception from the session refresh is
    // reported below but undoes nothing.
    auto reloading = container->notifier(posSessionProvider).refresh();
    co_await std::move(reloading);
    if (!self) co_return;
    hydrateFromLocal();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // Rethrown to tell the types apart: an ApiException carries its own message, anything else
    // gets its text from ApiJson.
    try {
      std::rethrow_exception(failure);
    } catch (const ApiException& error) {
      showPosErrorNotification(this, error.message());
    } catch (...) {
      showPosErrorNotification(this, ApiJson::messageFor(failure));
    }
  }
  // hydrateFromLocal() has drawn with saving_ still true, so this second render() is what unlocks
  // the controls, after success and failure alike.
  saving_ = false;
  render();
}

void PosTerminalSettingsView::refresh() {
  if (refreshing_ || isBusy()) return;
  spawn(this, [&] { return runRefresh(); }, "settings terminal refresh");
}

// The list is reloaded first so that the binding is looked up against fresh data. The stored
// record is then read into the view, and the session follows last.
QCoro::Task<> PosTerminalSettingsView::runRefresh() {
  QPointer<PosTerminalSettingsView> self(this);
  // A local pointer, because the step after the first await runs without testing the view; going
  // through the member there would need the view alive. The container itself must outlive the
  // coroutine.
  ProviderContainer* container = &container_;
  refreshing_ = true;
  render();
  std::exception_ptr failure;
  try {
    auto reloading = container->notifier(mgmtTerminalsProvider).refresh();
    co_await std::move(reloading);
    auto ensuring = container->notifier(mgmtTerminalsProvider).ensureLocalTerminalForDevice();
    co_await std::move(ensuring);
    // hydrateFromLocal() is the first step after the awaits that needs the view, hence the test
    // here.
    if (!self) co_return;
    hydrateFromLocal();
    auto session = container->notifier(posSessionProvider).refresh();
    co_await std::move(session);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) showPosErrorNotification(this, ApiJson::messageFor(failure));
  // Reached after success and failure alike, so a failed reload leaves the view usable.
  refreshing_ = false;
  render();
}

}  // namespace orvo
