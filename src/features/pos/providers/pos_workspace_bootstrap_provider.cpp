/*
 * Drives the workspace from signed-in to ready, one coroutine run at a time. run() checks the
 * tenant, loads the catalogue, loads four more sets side by side, publishes ready and leaves
 * finishBehindPos() working behind the screen. Loading steps pass through guardedBootstrapStep(),
 * which turns a failure or time-out into a log line, so the sequence moves on with whatever was
 * loaded. Screens see progress through setState() alone. The shared generation_ decides who may go
 * on: run() and finishBehindPos() compare their own number with it between steps and stop once a
 * newer run has started or the ref is no longer mounted.
 */
#include "platform/async/spawn.h"
#include "features/pos/providers/pos_workspace_bootstrap_provider.h"

#include <QLoggingCategory>

#include "core/utils/api_json.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/management/providers/mgmt_terminals_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_ended_session_orders_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "platform/async/clock.h"
#include "platform/async/timeout_exception.h"
#include "platform/async/with_timeout.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcBootstrap, "orvo.bootstrap")

qint64 nowMs() { return systemClock().nowMs(); }

// Gives ensureStarted() a task that is already finished, so a caller can await the answer the same
// way whether or not a run was needed.
QCoro::Task<> done() { co_return; }

// Steps must be Task<>, so a bool answer is dropped here; an exception still passes through to the
// guard around the step.
QCoro::Task<> ignoreResult(QCoro::Task<bool> task) { (void)co_await std::move(task); }

// Starts the guarded step. (A capturing lambda written inside a co_await expression is destroyed twice by
// GCC 12: the step's action is always built outside the await.)
QCoro::Task<> startStep(std::function<QCoro::Task<>()> action, std::chrono::milliseconds limit) {
  return guardedBootstrapStep(std::move(action), limit);
}

// Both lists load side by side, each a SharedTask: the second still belongs to this work's owners when the
// first await throws.
QCoro::Task<> awaitCatalogueLists(Ref ref) {
  SharedTask<std::vector<PosCategory>> categories(ref.future(posCategoriesProvider));
  SharedTask<PosProductList> products(ref.future(posAllProductsProvider));
  (void)co_await categories;
  (void)co_await products;
}

// Waits for `work` at most `limit`. Running out of time is no failure: the work goes on behind the screen,
// not waited for, and `note` goes to the log. Any other failure is thrown.
template <typename A>
QCoro::Task<> waitAtMost(A work, std::chrono::milliseconds limit, QString what, QString note) {
  std::exception_ptr failure;
  try {
    co_await withTimeout(std::move(work), limit, std::move(what), systemClock());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Rethrown only to sort by type: a TimeoutException ends here as a log line, while another
    // exception leaves the coroutine and reaches the guarded step around loadCatalogue().
    try {
      std::rethrow_exception(failure);
    } catch (const TimeoutException&) {
      qCDebug(lcBootstrap).noquote() << note;
    }
  }
}

// The orders kept from a session the back end ended come back for the same user, company and branch
// before the selling screen shows; anyone else's are dropped. A failure leaves a log line only.
void restoreEndedSessionOrders(Ref ref) {
  // Catches everything because run() publishes ready right after this call; an exception escaping
  // from here would leave the phase at running.
  try {
    if (ref.notifier(posEndedSessionOrdersProvider).restoreInto(ref.read(posCatalogSessionKeyProvider))) {
      qCDebug(lcBootstrap).noquote() << "[POS bootstrap] orders of the ended session restored";
    }
  } catch (...) {
    qCDebug(lcBootstrap).noquote() << "[POS bootstrap] orders of the ended session not restored: " +
                                          ApiJson::messageFor(std::current_exception());
  }
}

}  // namespace

QCoro::Task<> guardedBootstrapStep(std::function<QCoro::Task<>()> action, std::chrono::milliseconds limit) {
  std::exception_ptr failure;
  try {
    // The action object dies with this coroutine, which after a time-out is before the work has
    // ended. An action must therefore pass its values into the task it returns, and not be a
    // coroutine lambda that reads its own captures later.
    QCoro::Task<> work = action();
    co_await withTimeout(std::move(work), limit, QStringLiteral("workspace step"), systemClock());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) qCDebug(lcBootstrap).noquote() << "[POS bootstrap] step failed: " + ApiJson::messageFor(failure);
}

// Dropping run_ keeps ensureStarted() from joining a run begun before the rebuild. generation_ is
// left alone, so a run number is not used twice.
PosWorkspaceBootstrapState PosWorkspaceBootstrapNotifier::build(Ref&) {
  run_ = {};
  return {};
}

SharedTask<void> PosWorkspaceBootstrapNotifier::ensureStarted() {
  if (state().phase == PosWorkspaceBootstrapPhase::ready) {
    return SharedTask<void>(startOwned(ref(), [] { return done(); }));
  }
  // A run that ended at failed is done, so the next call starts over, while callers arriving
  // during a run share its task.
  if (run_.isValid() && !run_.isDone()) return run_;
  // Raised before the new run starts, which retires the older one: with run 1 still loading, a
  // retry makes this 2, and run 1 stops at its next isCurrent() because 2 is not 1.
  const int generation = ++generation_;
  // The notifier's own work, whoever asked (a screen's first frame too): it ends with the container.
  run_ = SharedTask<void>(startOwned(ref(), [&] { return run(generation); }));
  return run_;
}

// Both resets are needed: a filled run_ would be joined again, and a phase still at ready would
// make ensureStarted() return at once without loading.
SharedTask<void> PosWorkspaceBootstrapNotifier::retry() {
  run_ = {};
  setState({});
  return ensureStarted();
}

// Starts from a fresh state instead of a copy, so the error of an earlier attempt does not linger.
// Step 1 shows as 11 percent (1/9) and step 2 as 22 percent (2/9).
void PosWorkspaceBootstrapNotifier::enterStep(int step, const QString& title) {
  PosWorkspaceBootstrapState next;
  next.phase = PosWorkspaceBootstrapPhase::running;
  next.step = step;
  next.title = title;
  setState(std::move(next));
}

QCoro::Task<void> PosWorkspaceBootstrapNotifier::run(int generation) {
  Ref ref = this->ref();
  const qint64 started = nowMs();
  qCDebug(lcBootstrap).noquote() << "[POS bootstrap] start run=" + QString::number(generation);
  // From the first workspace on, the orders of a session the back end ends are kept for its next sign-in.
  (void)ref.read(posEndedSessionOrdersProvider);
  enterStep(0, QStringLiteral("Preparing workspace…"));

  // A tenant that is still loading and has no value yet counts as not ready; the run does not wait
  // for it.
  const std::optional<TenantState> tenant = ref.read(tenantProvider).valueOrNull();
  if (!tenant || tenant->phase != TenantPhase::ready || !tenant->selectedCompany || !tenant->selectedBranch) {
    qCDebug(lcBootstrap).noquote() << "[POS bootstrap] abort — tenant not ready";
    // The copy keeps the step and title reached so far. The task itself then completes normally,
    // so a caller learns of the failure from the phase and not from an exception.
    PosWorkspaceBootstrapState failed = state();
    failed.phase = PosWorkspaceBootstrapPhase::failed;
    failed.error = QStringLiteral("Workspace not ready");
    setState(std::move(failed));
    co_return;
  }
  // Taken once and handed on by value, so the steps that take ids keep to one company and branch
  // even if the tenant state changes during an await.
  const QString companyId = tenant->selectedCompany->id;
  const QString branchId = tenant->selectedBranch->id;
  qCDebug(lcBootstrap).noquote() << "[POS bootstrap] company=" + companyId + " branch=" + branchId +
                                        " sessionKey=" + ref.read(posCatalogSessionKeyProvider).value_or(QString());
  if (companyId.isEmpty() || branchId.isEmpty()) {
    PosWorkspaceBootstrapState failed = state();
    failed.phase = PosWorkspaceBootstrapPhase::failed;
    failed.error = QStringLiteral("Missing company/branch");
    setState(std::move(failed));
    co_return;
  }

  // Step 1: the catalogue.
  if (!isCurrent(ref, generation)) co_return;
  enterStep(1, QStringLiteral("Loading products…"));
  qCDebug(lcBootstrap).noquote() << "[POS bootstrap] step 1/9 — Loading products…";
  // This limit spans the whole of loadCatalogue(), above the limits inside it: when the sync takes
  // 3 seconds, the lists have 1 of the 4 seconds left.
  QCoro::Task<> catalogue =
      startStep([this, ref, companyId, branchId] { return loadCatalogue(ref, companyId, branchId); }, kStepLimit);
  co_await std::move(catalogue);
  qCDebug(lcBootstrap).noquote() << "[POS bootstrap] step 1 done in " + QString::number(nowMs() - started) + "ms";

  // Step 2: order types, waiters, tax rates and payment methods side by side.
  if (!isCurrent(ref, generation)) co_return;
  enterStep(2, QStringLiteral("Loading order types, payments & tax…"));
  qCDebug(lcBootstrap).noquote() << "[POS bootstrap] step 2–5 parallel (local-first)";
  const qint64 parallelStarted = nowMs();
  // Each a SharedTask: the steps not yet awaited still belong to the bootstrap's owners when an earlier
  // await throws.
  SharedTask<> orderTypes(startStep(
      [ref]() mutable { return ref.notifier(posOrderTypesProvider).refresh(); }, kStepLimit));
  SharedTask<> waiters(startStep(
      [ref, companyId, branchId]() mutable { return ref.notifier(posWaitersProvider).ensureCachedFor(companyId, branchId); },
      kStepLimit));
  SharedTask<> taxRates(startStep(
      [ref, companyId, branchId]() mutable {
        return ref.notifier(mgmtTaxRatesProvider).ensureCachedFor(companyId, branchId);
      },
      kStepLimit));
  // Goes to refreshFromApiFor() where waiters and tax rates use ensureCachedFor(). If the list is
  // still empty at ready, finishBehindPos() asks again with the longer limit.
  SharedTask<> paymentMethods(startStep(
      [ref, companyId, branchId]() mutable {
        return ref.notifier(posPaymentMethodsProvider).refreshFromApiFor(companyId, branchId);
      },
      kStepLimit));
  // All four are already running, so the order of these awaits does not matter: the wait is that
  // of the slowest, about 4 seconds at worst and not 16.
  co_await orderTypes;
  co_await waiters;
  co_await taxRates;
  co_await paymentMethods;
  qCDebug(lcBootstrap).noquote() << "[POS bootstrap] parallel done in " + QString::number(nowMs() - parallelStarted) +
                                        "ms";

  if (!isCurrent(ref, generation)) co_return;
  qCDebug(lcBootstrap).noquote() << "[POS bootstrap] ready in " + QString::number(nowMs() - started) +
                                        "ms (session, tables, terminal continue behind the POS)";
  restoreEndedSessionOrders(ref);
  PosWorkspaceBootstrapState ready;
  ready.phase = PosWorkspaceBootstrapPhase::ready;
  // The step jumps from 2 to 9, as there are no states in between; the bar goes from 22 to 100
  // percent.
  ready.step = PosWorkspaceBootstrapState::kTotalSteps;
  ready.title = QStringLiteral("Ready");
  setState(std::move(ready));
  // Not awaited, so the run completes while the refreshes go on. Keeping the task in behind_ lets
  // behindThePos() hand it to whoever wants to wait for them. It starts after ready is set, so
  // slow refreshes cannot hold the screen back.
  behind_ = SharedTask<void>(finishBehindPos(ref, generation, companyId, branchId));
}

QCoro::Task<void> PosWorkspaceBootstrapNotifier::loadCatalogue(Ref ref, QString companyId, QString branchId) {
  // Shared, so this coroutine keeps its own handle on the sync while waitAtMost() waits on a copy.
  // A late sync returns normally and the lists are still asked for; a sync that fails in another
  // way throws and skips them.
  SharedTask<void> sync(ref.notifier(posCatalogSyncProvider).ensureCachedFor(companyId, branchId));
  auto syncing = waitAtMost(sync, kStepLimit, QStringLiteral("catalogue sync"),
                            QStringLiteral("[POS bootstrap] catalog sync continuing in background (not blocking login)"));
  co_await std::move(syncing);
  // The ref may have been unmounted during the wait and must not be used then. The generation is
  // left to run(), which checks it once this returns.
  if (!ref.mounted()) co_return;
  auto warming = waitAtMost(awaitCatalogueLists(ref), kCatalogueListsLimit, QStringLiteral("catalogue lists"),
                            QStringLiteral("[POS bootstrap] catalog lists still warming"));
  co_await std::move(warming);
}

// One step at a time, so with all five running late the chain takes about 60 seconds (5 times 12).
// A step that fails does not stop those after it; a newer run does.
QCoro::Task<void> PosWorkspaceBootstrapNotifier::finishBehindPos(Ref ref, int generation, QString companyId,
                                                                 QString branchId) {
  if (ref.mounted() && ref.read(posPaymentMethodsListProvider).isEmpty()) {
    QCoro::Task<> methods = startStep(
        [ref, companyId, branchId]() mutable {
          return ref.notifier(posPaymentMethodsProvider).refreshFromApiFor(companyId, branchId);
        },
        kBackgroundLimit);
    co_await std::move(methods);
  }
  if (!isCurrent(ref, generation)) co_return;
  QCoro::Task<> terminal = startStep(
      [ref]() mutable { return ignoreResult(ref.notifier(mgmtTerminalsProvider).ensureLocalTerminalForDevice()); },
      kBackgroundLimit);
  co_await std::move(terminal);
  if (!isCurrent(ref, generation)) co_return;
  QCoro::Task<> session = startStep([ref]() mutable { return ref.notifier(posSessionProvider).refresh(); }, kBackgroundLimit);
  co_await std::move(session);
  if (!isCurrent(ref, generation)) co_return;
  QCoro::Task<> tables =
      startStep([ref]() mutable { return ref.notifier(posTableStatusProvider).refreshNow(); }, kBackgroundLimit);
  co_await std::move(tables);
  if (!isCurrent(ref, generation)) co_return;
  QCoro::Task<> access = startStep([ref]() mutable { return ref.notifier(userAccessProvider).refresh(); }, kBackgroundLimit);
  co_await std::move(access);
  qCDebug(lcBootstrap).noquote() << "[POS bootstrap] background refresh finished";
}

const NotifierProvider<PosWorkspaceBootstrapNotifier> posWorkspaceBootstrapProvider{
    {.name = QStringLiteral("posWorkspaceBootstrapProvider"), .tag = tenantScope(TenantScoped::posWorkspaceBootstrap)}};

}  // namespace orvo
