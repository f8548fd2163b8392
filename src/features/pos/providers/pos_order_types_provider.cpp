/*
 * Keeps the order type, table and draft invoice of the current sale in one state value, which is
 * replaced as a whole through copyWith(). A reload passes from reload() through
 * startChainedSync(), runChained() and performSync() to apply(), which picks the selected type.
 * The SyncChain they share holds the newest generation number and the tail of the queue, and a run
 * compares its own generation with it after its awaits. Failures travel back along the same path
 * to reload(), which turns them into the state's error. The selection methods do not await: they
 * read the state, change it and set it in one go.
 */
#include "features/pos/providers/pos_order_types_provider.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "core/device/device_store_providers.h"
#include "core/device/primary_order_type_storage.h"
#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/sale_api_providers.h"
#include "core/repositories/pos_order_types_repository.h"
#include "core/services/api_client.h"
#include "core/services/order_types_api.h"
#include "core/services/pos_tags_api.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/watch_distinct.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/async/spawn.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcOrderTypes, "orvo.orderTypes")

std::optional<CatalogScope> selectedScope(const SessionStorage& session) {
  // An absent id and an empty one count alike as nothing selected, so a scope that is returned has
  // both parts filled.
  const QString companyId = session.companyId().value_or(QString());
  const QString branchId = session.branchId().value_or(QString());
  if (companyId.isEmpty() || branchId.isEmpty()) return std::nullopt;
  return CatalogScope{companyId, branchId};
}

// Order type ids are text while the device's primary type is a number, so apply() compares through
// this. " 12 " gives 12; "abc", or a number too large for 64 bits, gives 0.
qint64 numericIdOf(const OrderType& type) {
  bool ok = false;
  const qint64 id = type.id.trimmed().toLongLong(&ok);
  return ok ? id : 0;
}

// Selector for the tenant listener in build(). A tenant without a value and one without a branch
// both give none, so moving between those two is no change of branch.
std::optional<QString> selectedBranchIdOf(const AsyncValue<TenantState>& tenant) {
  const std::optional<TenantState> state = tenant.valueOrNull();
  if (!state || !state->selectedBranch) return std::nullopt;
  return state->selectedBranch->id;
}

}  // namespace

namespace providers {

// The database is read and the preferences are watched, so only a change of the preferences
// provider rebuilds the repository.
std::shared_ptr<PosOrderTypesRepository> buildPosOrderTypesRepository(Ref& ref) {
  return std::make_shared<PosOrderTypesRepository>(ref.read(posCatalogDatabaseProvider),
                                                   ref.watch(sharedPreferencesProvider));
}

std::shared_ptr<PosTagsApi> buildPosTagsApi(Ref& ref) {
  return std::make_shared<PosTagsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

}  // namespace providers

// --- PosOrderTypesState ---

PosOrderTypesState PosOrderTypesState::initial() {
  PosOrderTypesState state;
  state.loading = true;
  return state;
}

// An absent optional leaves its field as it is, so emptying a field needs the clear flag. Each
// flag is applied after the value for its field; swapping such a pair would let the value win.
PosOrderTypesState PosOrderTypesState::copyWith(const PosOrderTypesStateChanges& changes) const {
  PosOrderTypesState next = *this;
  if (changes.orderTypes) next.orderTypes = *changes.orderTypes;
  if (changes.selectedOrderTypeId) next.selectedOrderTypeId = changes.selectedOrderTypeId;
  if (changes.clearSelectedOrderType) next.selectedOrderTypeId.reset();
  if (changes.selectedTable) next.selectedTable = changes.selectedTable;
  if (changes.clearSelectedTable) next.selectedTable.reset();
  if (changes.draftInvoiceId) next.draftInvoiceId = changes.draftInvoiceId;
  if (changes.clearDraftInvoiceId) next.draftInvoiceId.reset();
  if (changes.loading) next.loading = *changes.loading;
  if (changes.syncing) next.syncing = *changes.syncing;
  if (changes.error) next.error = changes.error;
  if (changes.clearError) next.error.reset();
  return next;
}

QList<OrderType> PosOrderTypesState::activeOrderTypes() const {
  QList<OrderType> active;
  for (const OrderType& type : orderTypes) {
    if (type.isActive) active.append(type);
  }
  return active;
}

bool PosOrderTypesState::hasConfigured() const {
  for (const OrderType& type : orderTypes) {
    if (type.isActive) return true;
  }
  return false;
}

std::optional<OrderType> PosOrderTypesState::selectedOrderType() const {
  if (!selectedOrderTypeId) return std::nullopt;
  for (const OrderType& type : orderTypes) {
    if (type.isActive && type.id == *selectedOrderTypeId) return type;
  }
  return std::nullopt;
}

QString PosOrderTypesState::toolbarOrderTypeLabel() const {
  if (const std::optional<OrderType> selected = selectedOrderType(); selected && !selected->name.trimmed().isEmpty()) {
    return selected->name.trimmed();
  }
  // Reached with no selection, or with a selected type whose name is blank. The name is returned
  // untrimmed here, and the first active type ends the search even if its name is blank.
  for (const OrderType& type : orderTypes) {
    if (type.isActive) return type.name;
  }
  if (loading || syncing) return QStringLiteral("…");
  return QString();
}

bool PosOrderTypesState::showTableButton() const {
  if (!hasConfigured()) return false;
  const std::optional<OrderType> selected = selectedOrderType();
  return selected && selected->requiresTable;
}

bool PosOrderTypesState::showUnpaidBillActions() const {
  if (!hasConfigured()) return true;
  const std::optional<OrderType> selected = selectedOrderType();
  return !selected || selected->showUnpaidBill;
}

// --- PosOrderTypesNotifier ---

PosOrderTypesState PosOrderTypesNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  // Results of the previous build's reloads never land in this one.
  chain_ = std::make_shared<SyncChain>();
  // A reload already under way by then (the workspace bootstrap's) stands for this one.
  const auto scheduleRefresh = [this, self = ref] {
    // refresh() reads and sets the state, so it has to wait until build() has returned the initial
    // one. chain_ is looked up when the posted call runs, not when it is scheduled.
    postToEventLoop(QCoreApplication::instance(), [this, self] {
      if (!self.mounted() || (chain_->last.isValid() && !chain_->last.isDone())) return;
      spawn(self, [&] { return refresh(); }, "orderTypes.refresh");
    });
  };
  // Only the branch id is compared, so other changes of the tenant state start no reload.
  ref.listenSelect(tenantProvider, selectedBranchIdOf,
                   [scheduleRefresh](const std::optional<std::optional<QString>>&, const std::optional<QString>&) {
                     scheduleRefresh();
                   });
  scheduleRefresh();
  return PosOrderTypesState::initial();
}

QCoro::Task<> PosOrderTypesNotifier::refresh() { return reload(ReloadKind::refresh); }

QCoro::Task<> PosOrderTypesNotifier::syncFromApi(bool quiet) {
  return reload(quiet ? ReloadKind::quietSync : ReloadKind::sync);
}

QCoro::Task<> PosOrderTypesNotifier::reload(ReloadKind kind) {
  // This copy lives in the coroutine's frame, so ref.mounted() can be asked after the await
  // without going through the notifier.
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = selectedScope(*ref.read(sessionStorageProvider));
  if (!scope) {
    if (kind == ReloadKind::refresh) setState(PosOrderTypesState::empty());
    co_return;
  }
  const PosOrderTypesState current = state();
  PosOrderTypesStateChanges start{.clearError = true};
  if (!current.hasConfigured()) {
    if (kind == ReloadKind::refresh) start.loading = true;
    if (kind == ReloadKind::sync) start.syncing = true;
  }
  setState(current.copyWith(start));

  std::exception_ptr failure;
  try {
    // A reload overtaken between two steps returns normally, having applied nothing. Its loading
    // and syncing flags are left to the newer reload, which lowers both at its end, whatever its
    // kind.
    co_await startChainedSync(*scope);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !ref.mounted()) co_return;
  const QString message = ApiJson::messageFor(failure);
  qCDebug(lcOrderTypes).noquote() << "[order types] reload failed:" << message;
  // Built on state() as it is now, not on current: a type or table picked during the await would
  // be undone by the older copy.
  setState(state().copyWith({.loading = false, .syncing = false, .error = message}));
}

// Each call takes the next generation and queues behind the current tail. Example: A (1) is
// running when B (2) and C (3) are started. A stops at its next stale check, B waits for A, sees 3
// instead of 2 and does nothing, and C waits for B and then performs the load.
SharedTask<void> PosOrderTypesNotifier::startChainedSync(CatalogScope scope) {
  const std::shared_ptr<SyncChain> chain = chain_;
  const int generation = ++chain->generation;
  SharedTask<void> task(runChained(this, ref(), chain, chain->last, generation, std::move(scope)));
  // The old tail was handed to runChained() by value above, so it can be replaced now. If the run
  // has already ended, this leaves a finished task in last, which build() tells apart with
  // isDone().
  chain->last = task;
  return task;
}

// Static, with its arguments passed by value, so the wait does not rely on the notifier. self is a
// bare pointer and is followed only after ref.mounted() has answered true.
QCoro::Task<void> PosOrderTypesNotifier::runChained(PosOrderTypesNotifier* self, Ref ref,
                                                    std::shared_ptr<SyncChain> chain, SharedTask<void> previous,
                                                    int generation, CatalogScope scope) {
  if (previous.isValid()) {
    try {
      co_await previous;
    } catch (...) {
      // The earlier reload reported its own failure.
    }
  }
  // The failure is held back so that the chain is tidied on both ways out before the exception
  // goes on to reload().
  std::exception_ptr failure;
  if (chain->generation == generation && ref.mounted()) {
    try {
      co_await self->performSync(ref, chain, generation, scope);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Only the newest run may empty last. An older one doing so would drop a newer reload's task,
  // and the next reload would start beside that one instead of after it.
  if (chain->generation == generation) chain->last = {};
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> PosOrderTypesNotifier::performSync(Ref ref, std::shared_ptr<SyncChain> chain, int generation,
                                                     CatalogScope scope) {
  // The lambda refers to this coroutine's own parameters, which live in its frame and so remain
  // valid across the awaits.
  const auto stale = [&] { return chain->generation != generation || !ref.mounted(); };
  // The providers are read before the first await, since ref may no longer be mounted after it.
  const std::shared_ptr<OrderTypesApi> api = ref.read(orderTypesApiProvider);
  const std::shared_ptr<PosOrderTypesRepository> repository = ref.read(posOrderTypesRepositoryProvider);
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  // The client asks for the branch selected at the moment of the request.
  if (selectedScope(*session) != std::optional<CatalogScope>(scope)) {
    // The session may have moved to another branch while this reload waited for the previous one.
    // reload() catches the exception and shows its message as the state's error.
    throw ApiException(resource::tenantRequiredMessage());
  }
  const QList<OrderType> fetched = co_await api->fetchOrderTypes();
  // An overtaken reload stops before writing its list, which also lets the newer one waiting
  // behind it start sooner.
  if (stale()) co_return;
  co_await repository->replaceOrderTypes(scope, std::vector<OrderType>(fetched.begin(), fetched.end()));
  if (stale()) co_return;
  // Read back, then merged with the device's flags: two steps, so that a reload overtaken meanwhile (or
  // outlived by its container) touches the cache no more.
  std::vector<OrderType> cached = co_await repository->getOrderTypes(scope);
  if (stale()) co_return;
  const std::vector<OrderType> merged = co_await repository->mergeLocalPrefs(scope, std::move(cached));
  if (stale()) co_return;
  apply(merged, scope);
}

// Nothing is awaited between reading the state and setting it, so no selection can slip in
// between. Example: type 1 is selected but now inactive, 2 and 3 are active, 2 is flagged primary
// and the device has no primary id. The first two rules find nothing, so 2 is chosen.
void PosOrderTypesNotifier::apply(const std::vector<OrderType>& loaded, const CatalogScope& scope) {
  const PosOrderTypesState current = state();
  QList<OrderType> active;
  for (const OrderType& type : loaded) {
    if (type.isActive) active.append(type);
  }
  std::optional<OrderType> chosen;
  if (!active.isEmpty()) {
    for (const OrderType& type : active) {
      if (current.selectedOrderTypeId && type.id == *current.selectedOrderTypeId) chosen = type;
      if (chosen) break;
    }
    if (!chosen) {
      std::optional<qint64> primaryId;
      // An unreadable preference must not fail the reload: primaryId stays empty and the choice
      // falls to the next rule.
      try {
        primaryId = ref().read(primaryOrderTypeStorageProvider)->getPrimaryId(scope.companyId, scope.branchId);
      } catch (const std::exception& e) {
        qCDebug(lcOrderTypes).noquote() << "[order types] primary type unreadable:" << e.what();
      }
      for (const OrderType& type : active) {
        if (primaryId && numericIdOf(type) == *primaryId) {
          chosen = type;
          break;
        }
      }
    }
    if (!chosen) {
      for (const OrderType& type : active) {
        if (type.isPrimary) {
          chosen = type;
          break;
        }
      }
    }
    // active is not empty inside this block, so first() is valid and a type is chosen whenever one
    // is active.
    if (!chosen) chosen = active.first();
  }

  // The whole loaded list enters the state, inactive types included; only the choice above is
  // limited to active ones.
  PosOrderTypesStateChanges changes{.orderTypes = QList<OrderType>(loaded.begin(), loaded.end()),
                                    .loading = false,
                                    .syncing = false};
  if (chosen) {
    changes.selectedOrderTypeId = chosen->id;
    // This applies to a kept selection too: if the reloaded type no longer requires a table, the
    // table goes. The draft id is not touched.
    if (!chosen->requiresTable) changes.clearSelectedTable = true;
  } else {
    // With no active type the selection goes, while the table and the draft id stay as they were.
    changes.clearSelectedOrderType = true;
  }
  setState(current.copyWith(changes));
}

void PosOrderTypesNotifier::selectOrderType(const QString& orderTypeId) {
  const PosOrderTypesState current = state();
  std::optional<OrderType> chosen;
  for (const OrderType& type : current.orderTypes) {
    if (type.isActive && type.id == orderTypeId) {
      chosen = type;
      break;
    }
  }
  if (!chosen) return;
  // Type and table change in a single setState, so no state in between shows the new type with a
  // table it does not need.
  setState(current.copyWith({.selectedOrderTypeId = orderTypeId, .clearSelectedTable = !chosen->requiresTable}));
}

void PosOrderTypesNotifier::selectTable(std::optional<PosTable> table) {
  const PosOrderTypesState current = state();
  // Worked out before table is moved from below. A draft id of blanks counts as none, so the
  // current draft is cleared. With "57" the current draft id stays, and the table's own id is not
  // copied into it.
  const bool tableHasDraft = table && table->draftInvoiceId && !table->draftInvoiceId->trimmed().isEmpty();
  PosOrderTypesStateChanges changes{.clearDraftInvoiceId = !tableHasDraft};
  if (table) {
    changes.selectedTable = std::move(table);
  } else {
    changes.clearSelectedTable = true;
  }
  setState(current.copyWith(changes));
}

void PosOrderTypesNotifier::updateSelectedTableRecord(const PosTable& fresh) {
  const PosOrderTypesState current = state();
  if (!current.selectedTable || current.selectedTable->id != fresh.id) return;
  setState(current.copyWith({.selectedTable = fresh}));
}

void PosOrderTypesNotifier::setDraftInvoiceId(std::optional<QString> draftInvoiceId) {
  const PosOrderTypesState current = state();
  // The same test as in hasActiveDraft(), so an id stored here counts as an active draft.
  if (draftInvoiceId && !draftInvoiceId->isEmpty()) {
    setState(current.copyWith({.draftInvoiceId = std::move(draftInvoiceId)}));
  } else {
    setState(current.copyWith({.clearDraftInvoiceId = true}));
  }
}

void PosOrderTypesNotifier::clearTableSession() {
  setState(state().copyWith({.clearSelectedTable = true, .clearDraftInvoiceId = true}));
}

// --- icons ---

OrderTypeIcon orderTypeIcon(const std::optional<OrderType>& orderType) {
  if (!orderType) return OrderTypeIcon::restaurant;
  const QString code = orderType->code.toLower();
  const QString name = orderType->name.toLower();
  // The words are looked for inside the text, so "takeaway" matches "take" and "delivery" matches
  // "deliver".
  const struct {
    const char* word;
    OrderTypeIcon icon;
  } rules[] = {{"dine", OrderTypeIcon::restaurant},
               {"take", OrderTypeIcon::shoppingBag},
               {"deliver", OrderTypeIcon::deliveryTruck},
               {"pick", OrderTypeIcon::parcelBox}};
  for (const auto& rule : rules) {
    const QLatin1String word(rule.word);
    // Code and name are both tested for one word before the next word is tried, so an earlier word
    // in the name beats a later one in the code: code "pickup" with name "Delivery" gives the
    // delivery truck.
    if (code.contains(word) || name.contains(word)) return rule.icon;
  }
  return OrderTypeIcon::longReceipt;
}

const Provider<std::shared_ptr<PosOrderTypesRepository>> posOrderTypesRepositoryProvider{
    providers::buildPosOrderTypesRepository, {.name = QStringLiteral("posOrderTypesRepositoryProvider")}};
const Provider<std::shared_ptr<PosTagsApi>> posTagsApiProvider{
    providers::buildPosTagsApi, {.name = QStringLiteral("posTagsApiProvider")}};
const NotifierProvider<PosOrderTypesNotifier> posOrderTypesProvider{
    {.name = QStringLiteral("posOrderTypesProvider"), .tag = tenantScope(TenantScoped::posOrderTypes)}};

}  // namespace orvo
