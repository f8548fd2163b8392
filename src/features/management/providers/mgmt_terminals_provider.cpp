/*
 * Fetches the selected branch's terminals and keeps the locally stored terminal record in step
 * with them. build() and refresh() both go through load(), which asks the back end, lets
 * reconcileLocal() and then bindMatchingDevice() correct the record, and falls back to that record
 * on failure. registerTerminal() and rename() store the back end's answer first and reload
 * afterwards. The notifier may be unmounted while a request runs, so mounted() is tested before
 * state or storage is touched again.
 */
#include "features/management/providers/mgmt_terminals_provider.h"

#include <QLoggingCategory>

#include "core/device/device_store_providers.h"
#include "core/device/pos_device_id.h"
#include "core/device/pos_operational_storage.h"
#include "core/providers/app_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/services/pos_terminals_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_session_provider.h"
#include "platform/async/clock.h"
#include "platform/system/device_identity.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcTerminals, "orvo.terminals")

// Both ids given; this part does not test them for emptiness.
std::optional<CatalogScope> selectedScope(const SessionStorage& session) {
  const std::optional<QString> companyId = session.companyId();
  const std::optional<QString> branchId = session.branchId();
  if (!companyId || !branchId) return std::nullopt;
  return CatalogScope{*companyId, *branchId};
}

// Device ids match when equal after trimming both; a blank remote id never matches.
bool sameDevice(const std::optional<QString>& remote, const QString& local) {
  if (!remote) return false;
  const QString trimmed = remote->trimmed();
  return !trimmed.isEmpty() && trimmed == local.trimmed();
}

// The fallback steps in when the terminal carries no device id at all; an id that is present but
// blank is copied as it is.
TerminalRecord recordOf(const PosTerminal& terminal, const std::optional<QString>& fallbackDeviceId) {
  TerminalRecord record;
  record.id = terminal.id;
  record.name = terminal.name;
  record.deviceId = terminal.deviceId ? terminal.deviceId : fallbackDeviceId;
  return record;
}

}  // namespace

QCoro::Task<QList<PosTerminal>> MgmtTerminalsNotifier::build(Ref& ref) {
  (void)ref.watch(posCatalogSessionKeyProvider);
  (void)ref.watch(sessionStorageProvider);
  co_return co_await load(ref);
}

// Takes the Ref by value, so the copy lives in the coroutine's frame across each co_await. The
// scope is read before the request, so the record is synced under the company and branch that were
// selected when the load began.
QCoro::Task<QList<PosTerminal>> MgmtTerminalsNotifier::load(Ref ref) {
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  const std::optional<CatalogScope> scope = selectedScope(*session);
  if (!session->isLoggedIn() || !scope) co_return {};
  std::exception_ptr failure;
  try {
    const std::shared_ptr<PosTerminalsApi> api = ref.read(posTerminalsApiProvider);
    const QList<PosTerminal> remote = co_await api->listTerminals();
    if (!ref.mounted()) co_return remote;
    // Order matters: a stale record has to be cleared first, since bindMatchingDevice() reports
    // any record with an id above 0 as bound. A load that ends with a bound device therefore
    // refreshes the session even when the record did not change.
    const bool cleared = reconcileLocal(ref, *scope, remote);
    const bool bound = bindMatchingDevice(ref, *scope, remote);
    if (cleared || bound) co_await ref.notifier(posSessionProvider).refresh();
    co_return remote;
  } catch (...) {
    failure = std::current_exception();
  }
  qCDebug(lcTerminals).noquote() << "[terminals] load failed:" << ApiJson::messageFor(failure);
  if (!ref.mounted()) co_return {};
  // Reached after a failed request, record sync or session refresh; the answer is then at most one
  // terminal.
  co_return localTerminals(ref, *scope);
}

QCoro::Task<> MgmtTerminalsNotifier::refresh() {
  Ref ref = this->ref();
  setState(AsyncValue<QList<PosTerminal>>::loading());
  std::exception_ptr failure;
  QList<PosTerminal> terminals;
  try {
    terminals = co_await load(ref);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ref.mounted()) co_return;
  // load() answers a failed request with the stored terminal, so the error state is left for what
  // fails outside its try, such as reading the session.
  if (failure) {
    setState(AsyncValue<QList<PosTerminal>>::error(failure));
  } else {
    setState(AsyncValue<QList<PosTerminal>>::data(std::move(terminals)));
  }
}

QCoro::Task<bool> MgmtTerminalsNotifier::ensureLocalTerminalForDevice() {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = selectedScope(*ref.read(sessionStorageProvider));
  if (!scope) co_return false;
  try {
    const std::shared_ptr<PosTerminalsApi> api = ref.read(posTerminalsApiProvider);
    const QList<PosTerminal> remote = co_await api->listTerminals();
    if (ref.mounted()) {
      // Both results are dropped: this path corrects the record without refreshing the session or
      // setting the list's state.
      reconcileLocal(ref, *scope, remote);
      bindMatchingDevice(ref, *scope, remote);
    }
  } catch (...) {
    qCDebug(lcTerminals).noquote() << "[terminals] device binding sync failed:"
                                   << ApiJson::messageFor(std::current_exception());
  }
  if (!ref.mounted()) co_return false;
  const std::shared_ptr<PosOperationalStorage> storage = ref.read(posOperationalStorageProvider);
  std::optional<TerminalRecord> record = storage->getTerminal(scope->companyId, scope->branchId);
  if (!record || record->id <= 0) co_return false;
  // Covers a missing id as well as one made of spaces. If this device's id cannot be resolved or
  // stored, the failure is logged and the device still counts as bound, because the record has a
  // usable terminal id.
  if (record->deviceId.value_or(QString()).trimmed().isEmpty()) {
    try {
      const QString own = deviceId(ref).trimmed();
      if (!own.isEmpty()) {
        record->deviceId = own;
        storage->setTerminal(scope->companyId, scope->branchId, *record);
      }
    } catch (const std::exception& e) {
      qCDebug(lcTerminals).noquote() << "[terminals] device id not stored:" << e.what();
    }
  }
  co_return true;
}

QCoro::Task<PosTerminal> MgmtTerminalsNotifier::registerTerminal(QString deviceIdText, QString name) {
  Ref ref = this->ref();
  const QString given = deviceIdText.trimmed();
  const QString device = given.isEmpty() ? deviceId(ref) : given;
  // The client registers under this device's own id; the given id is what the record keeps when the
  // answer names none.
  const std::shared_ptr<PosTerminalsApi> api = ref.read(posTerminalsApiProvider);
  const PosTerminal terminal = co_await api->registerTerminal(name);
  if (!ref.mounted()) co_return terminal;
  // Stored before refresh(), so that the reload finds the new terminal by its id and whatever
  // recomputes on the list change reads the new record.
  persistLocal(ref, terminal, device);
  co_await refresh();
  co_return terminal;
}

// The device id is not sent with the request; it is the fallback for the record when the answer
// carries none. A failed request leaves the method before anything is stored.
QCoro::Task<PosTerminal> MgmtTerminalsNotifier::rename(QString deviceIdText, QString name) {
  Ref ref = this->ref();
  const std::shared_ptr<PosTerminalsApi> api = ref.read(posTerminalsApiProvider);
  const PosTerminal terminal = co_await api->updateName(name);
  if (!ref.mounted()) co_return terminal;
  persistLocal(ref, terminal, deviceIdText);
  co_await refresh();
  co_return terminal;
}

// Returns true when the record was cleared, false when it was kept, rewritten or absent. Take a
// stored id 7 with device id A: a listed terminal 7 updates the record; failing that, a listed
// terminal 9 with device id A takes over and the record gets id 9; failing both, it is cleared. An
// empty list leaves the record as it is.
bool MgmtTerminalsNotifier::reconcileLocal(Ref& ref, const CatalogScope& scope, const QList<PosTerminal>& remote) {
  const std::shared_ptr<PosOperationalStorage> storage = ref.read(posOperationalStorageProvider);
  const std::optional<TerminalRecord> stored = storage->getTerminal(scope.companyId, scope.branchId);
  if (!stored || stored->id <= 0 || remote.isEmpty()) return false;
  for (const PosTerminal& terminal : remote) {
    if (terminal.id == stored->id) {
      storage->setTerminal(scope.companyId, scope.branchId, recordOf(terminal, stored->deviceId));
      return false;
    }
  }
  const QString storedDevice = stored->deviceId.value_or(QString()).trimmed();
  if (!storedDevice.isEmpty()) {
    for (const PosTerminal& terminal : remote) {
      if (sameDevice(terminal.deviceId, storedDevice)) {
        storage->setTerminal(scope.companyId, scope.branchId, recordOf(terminal, std::nullopt));
        return false;
      }
    }
  }
  storage->clearTerminal(scope.companyId, scope.branchId);
  return true;
}

// A terminal listed under this device's own id replaces whatever record is stored, even one that
// points to another listed terminal. Without such a match the result tells whether a usable record
// exists, not whether this call wrote one.
bool MgmtTerminalsNotifier::bindMatchingDevice(Ref& ref, const CatalogScope& scope, const QList<PosTerminal>& remote) {
  const std::shared_ptr<PosOperationalStorage> storage = ref.read(posOperationalStorageProvider);
  const QString own = deviceId(ref).trimmed();
  if (!own.isEmpty()) {
    for (const PosTerminal& terminal : remote) {
      if (sameDevice(terminal.deviceId, own)) {
        storage->setTerminal(scope.companyId, scope.branchId, recordOf(terminal, std::nullopt));
        return true;
      }
    }
  }
  const std::optional<TerminalRecord> stored = storage->getTerminal(scope.companyId, scope.branchId);
  return stored && stored->id > 0;
}

// An answer with an id of 0 or below is not stored. A blank fallback becomes no id, which
// ensureLocalTerminalForDevice() can fill in later; other text is stored untrimmed, as
// sameDevice() trims when it compares.
void MgmtTerminalsNotifier::persistLocal(Ref& ref, const PosTerminal& terminal, const QString& fallbackDeviceId) {
  const std::optional<CatalogScope> scope = selectedScope(*ref.read(sessionStorageProvider));
  if (terminal.id <= 0 || !scope) return;
  const std::optional<QString> fallback =
      fallbackDeviceId.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(fallbackDeviceId);
  ref.read(posOperationalStorageProvider)->setTerminal(scope->companyId, scope->branchId, recordOf(terminal, fallback));
}

QList<PosTerminal> MgmtTerminalsNotifier::localTerminals(Ref& ref, const CatalogScope& scope) {
  const std::optional<TerminalRecord> stored =
      ref.read(posOperationalStorageProvider)->getTerminal(scope.companyId, scope.branchId);
  if (!stored || stored->id <= 0) return {};
  PosTerminal terminal;
  terminal.id = stored->id;
  terminal.name = stored->name.value_or(QString());
  terminal.deviceId = stored->deviceId;
  return {terminal};
}

QString MgmtTerminalsNotifier::deviceId(Ref& ref) {
  return PosDeviceId::resolve(*ref.read(sharedPreferencesProvider), *ref.read(deviceIdentityProvider), systemClock());
}

namespace providers {

// The list's value is ignored; watching it makes this run again after a load, by which time load()
// has already written the record. The storage itself is read, not watched.
bool computeHasPosTerminal(Ref& ref) {
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
  (void)ref.watch(mgmtTerminalsProvider);
  const std::optional<CatalogScope> scope = selectedScope(*session);
  if (!scope) return false;
  const std::optional<TerminalRecord> stored =
      ref.read(posOperationalStorageProvider)->getTerminal(scope->companyId, scope->branchId);
  return stored && stored->id > 0;
}

}  // namespace providers

const AsyncNotifierProvider<MgmtTerminalsNotifier> mgmtTerminalsProvider{
    {.name = QStringLiteral("mgmtTerminalsProvider"), .tag = tenantScope(TenantScoped::mgmtTerminals)}};
const Provider<bool> hasPosTerminalProvider{providers::computeHasPosTerminal,
                                            {.name = QStringLiteral("hasPosTerminalProvider")}};

}  // namespace orvo
