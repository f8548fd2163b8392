#include "features/auth/providers/tenant_provider.h"

#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <stdexcept>

#include "core/providers/global_providers.h"
#include "core/services/branches_api.h"
#include "core/services/companies_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "platform/async/spawn.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/sign_in_notice.h"
#include "features/auth/providers/tenant_scope_invalidation.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcTenant, "orvo.tenant")

const QString kNoCompanies = QStringLiteral("No companies available for this account.");
const QString kNoBranches = QStringLiteral("No branches available for the selected company.");

// What a resolution works with, taken from the providers before the first await.
struct TenantServices {
  std::shared_ptr<SessionStorage> session;
  std::shared_ptr<CompaniesApi> companies;
  std::shared_ptr<BranchesApi> branches;

  static TenantServices of(Ref ref) {
    return {ref.read(sessionStorageProvider), ref.read(companiesApiProvider), ref.read(branchesApiProvider)};
  }
};

template <typename Record>
std::optional<Record> findById(const QList<Record>& records, const std::optional<QString>& id) {
  if (!id) return std::nullopt;
  for (const Record& record : records) {
    if (record.id == *id) return record;
  }
  return std::nullopt;
}

template <typename Record>
std::optional<Record> onlyOne(const QList<Record>& records) {
  return records.size() == 1 ? std::optional<Record>(records.first()) : std::nullopt;
}

TenantState phaseState(TenantPhase phase, QList<Company> companies = {}, QList<Branch> branches = {},
                       std::optional<Company> company = std::nullopt, std::optional<Branch> branch = std::nullopt,
                       bool switching = false) {
  TenantState state;
  state.phase = phase;
  state.companies = std::move(companies);
  state.branches = std::move(branches);
  state.selectedCompany = std::move(company);
  state.selectedBranch = std::move(branch);
  state.switchingWorkspace = switching;
  return state;
}

TenantState errorState(const QString& message) {
  TenantState state = phaseState(TenantPhase::error);
  state.errorMessage = message;
  return state;
}

std::optional<QString> nonBlank(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  return text;
}

// The stored choice, without a request. A stored record counts only when it is the one of the stored id.
TenantState storedState(const SessionStorage& session) {
  const std::optional<AuthUser> user = session.user();
  const QString companyId = session.companyId().value_or(QString());
  const QString branchId = session.branchId().value_or(QString());

  std::optional<Company> company = session.companyData();
  if (!company || company->id != companyId) {
    company = Company{};
    company->id = companyId;
    company->name = nonBlank(user ? user->companyName : std::nullopt).value_or(QStringLiteral("Company"));
    company->isActive = true;
  }
  std::optional<Branch> branch = session.branchData();
  if (!branch || branch->id != branchId) {
    branch = Branch{};
    branch->id = branchId;
    branch->name = nonBlank(user ? user->branchName : std::nullopt).value_or(QStringLiteral("Branch"));
    branch->companyId = company->id;
    branch->isActive = true;
  }
  return phaseState(TenantPhase::ready, session.companies(), session.branches(), company, branch);
}

// Stores the choice, and the signed-in user with the chosen tenant's ids and names.
void persistSelection(SessionStorage& session, const Company& company, const Branch& branch) {
  std::optional<AuthUser> user = session.user();
  if (user) {
    user->companyId = company.id;
    user->branchId = branch.id;
    user->companyName = company.name;
    user->branchName = branch.name;
  }
  session.saveTenantSelection(company, branch, user);
}

QCoro::Task<QList<Branch>> fetchAndStoreBranches(TenantServices services, QString companyId) {
  QList<Branch> branches = co_await services.branches->fetchBranches(companyId);
  services.session->saveBranches(branches);
  co_return branches;
}

// A resolution without a forced selection, from the fetched companies on.
QCoro::Task<TenantState> pickAndStore(TenantServices services, QList<Company> companies) {
  std::optional<Company> company = onlyOne(companies);
  if (!company) company = findById(companies, services.session->companyId());
  if (!company) co_return phaseState(TenantPhase::needsSelection, companies);

  const QList<Branch> branches = co_await fetchAndStoreBranches(services, company->id);
  if (branches.isEmpty()) {
    TenantState state = phaseState(TenantPhase::error, companies, {}, company);
    state.errorMessage = kNoBranches;
    co_return state;
  }
  std::optional<Branch> branch = onlyOne(branches);
  if (!branch) branch = findById(branches, services.session->branchId());
  if (!branch) co_return phaseState(TenantPhase::needsSelection, companies, branches, company);

  persistSelection(*services.session, *company, *branch);
  qCInfo(lcTenant) << "tenant.resolved company" << company->id << "branch" << branch->id;
  co_return phaseState(TenantPhase::ready, companies, branches, company, branch);
}

// A switch of workspace: the stored choice is preferred over a single entry, and every state says so.
QCoro::Task<TenantState> switchPicker(TenantServices services, QList<Company> companies) {
  std::optional<Company> company = findById(companies, services.session->companyId());
  if (!company) company = onlyOne(companies);
  if (!company) co_return phaseState(TenantPhase::needsSelection, companies, {}, std::nullopt, std::nullopt, true);

  QList<Branch> branches;
  std::exception_ptr failure;
  try {
    branches = co_await fetchAndStoreBranches(services, company->id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && isRefusedSession(failure)) std::rethrow_exception(failure);
  if (failure || branches.isEmpty()) {
    // The switch stays open on the company, so the user may pick another one or cancel.
    TenantState state = phaseState(TenantPhase::error, companies, {}, company, std::nullopt, true);
    state.errorMessage = failure ? ApiJson::messageFor(failure) : kNoBranches;
    co_return state;
  }
  if (companies.size() == 1 && branches.size() == 1) {
    co_return phaseState(TenantPhase::noAlternatives, companies, branches, company, branches.first(), true);
  }
  std::optional<Branch> branch = findById(branches, services.session->branchId());
  if (!branch) branch = onlyOne(branches);
  co_return phaseState(TenantPhase::needsSelection, companies, branches, company, branch, true);
}

// What a resolution gives: the state, and whether the back end refused the session meanwhile.
struct Resolution {
  TenantState state;
  bool sessionRefused = false;
};

// A failure as phase error with the mapped message; a refused session instead keeps the state loading
// (the sign-out that follows shows the sign-in screen).
Resolution failed(const std::exception_ptr& failure) {
  if (isRefusedSession(failure)) return {TenantState{}, true};
  return {errorState(ApiJson::messageFor(failure)), false};
}

// Never fails: every failure becomes phase error with the mapped message.
QCoro::Task<Resolution> resolve(TenantServices services, bool forceSelection) {
  QList<Company> companies;
  std::exception_ptr failure;
  try {
    companies = co_await services.companies->fetchCompanies();
    services.session->saveCompanies(companies);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return failed(failure);
  if (companies.isEmpty()) co_return Resolution{errorState(kNoCompanies)};
  if (forceSelection) {
    TenantState picked;
    try {
      picked = co_await switchPicker(services, companies);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) co_return failed(failure);
    co_return Resolution{std::move(picked)};
  }

  TenantState state;
  try {
    state = co_await pickAndStore(services, companies);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    qCInfo(lcTenant) << "tenant.resolution_failed";
    co_return failed(failure);
  }
  co_return Resolution{std::move(state)};
}

// Signs out after the back end refused the stored token, so the sign-in screen replaces a dead end.
void endRefusedSession(Ref& ref) {
  qCInfo(lcTenant) << "tenant.session_refused";
  spawn(ref, [&] { return ref.notifier(authProvider).endRefusedSession(); }, "refused session sign-out");
}

// Takes a resolution's state, ending the session first when it was refused.
TenantState settle(Ref& ref, Resolution resolution) {
  if (resolution.sessionRefused && ref.mounted()) endRefusedSession(ref);
  return std::move(resolution.state);
}

}  // namespace

TenantState TenantState::copyWith(TenantPhase nextPhase, Changes changes) const {
  TenantState next = *this;
  next.phase = nextPhase;
  if (changes.branches) next.branches = std::move(*changes.branches);
  if (changes.selectedCompany) next.selectedCompany = std::move(changes.selectedCompany);
  if (changes.clearSelectedBranch) {
    next.selectedBranch.reset();
  } else if (changes.selectedBranch) {
    next.selectedBranch = std::move(changes.selectedBranch);
  }
  if (changes.clearError) {
    next.errorMessage.reset();
  } else if (changes.errorMessage) {
    next.errorMessage = std::move(changes.errorMessage);
  }
  if (changes.switchingWorkspace) next.switchingWorkspace = *changes.switchingWorkspace;
  return next;
}

QCoro::Task<TenantState> TenantNotifier::build(Ref& ref) {
  (void)ref.watch(authProvider);
  const std::optional<AuthState> signedIn = co_await ref.future(authProvider);
  if (!ref.mounted() || !signedIn) co_return TenantState{};

  const TenantServices services = TenantServices::of(ref);
  if (services.session->hasTenantContext()) co_return storedState(*services.session);
  Resolution resolution = co_await resolve(services, false);
  co_return settle(ref, std::move(resolution));
}

// Below, a result that arrives after the provider was rebuilt (a sign-in or sign-out meanwhile) belongs
// to a state that is gone and is dropped.

QCoro::Task<> TenantNotifier::retry() {
  Ref ref = liveRef();
  const TenantServices services = TenantServices::of(ref);
  setState(AsyncValue<TenantState>::loading());
  Resolution resolution = co_await resolve(services, false);
  if (ref.mounted()) setState(AsyncValue<TenantState>::data(settle(ref, std::move(resolution))));
}

QCoro::Task<> TenantNotifier::requestSelection() {
  Ref ref = liveRef();
  const TenantServices services = TenantServices::of(ref);
  setState(AsyncValue<TenantState>::loading());
  Resolution resolution = co_await resolve(services, true);
  if (ref.mounted()) setState(AsyncValue<TenantState>::data(settle(ref, std::move(resolution))));
}

QCoro::Task<> TenantNotifier::loadBranchesForCompany(Company company) {
  Ref ref = liveRef();
  const TenantServices services = TenantServices::of(ref);
  const TenantState current = state().valueOrNull().value_or(TenantState{});
  setState(AsyncValue<TenantState>::data(current.copyWith(
      TenantPhase::needsSelection,
      {.branches = QList<Branch>{}, .selectedCompany = company, .clearSelectedBranch = true, .clearError = true})));

  QList<Branch> branches;
  std::exception_ptr failure;
  try {
    branches = co_await services.branches->fetchBranches(company.id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ref.mounted()) co_return;
  const TenantState latest = state().valueOrNull().value_or(TenantState{});
  // Another company was picked while this one's branches were on their way: the answer belongs to a
  // choice that is gone and is dropped, so the state never pairs a company with another's branches.
  if (!latest.selectedCompany || latest.selectedCompany->id != company.id) {
    qCInfo(lcTenant) << "tenant.branches_dropped company" << company.id;
    co_return;
  }
  if (failure && isRefusedSession(failure)) {
    endRefusedSession(ref);
    co_return;
  }
  if (failure) {
    setState(AsyncValue<TenantState>::data(
        latest.copyWith(TenantPhase::error, {.errorMessage = ApiJson::messageFor(failure)})));
    co_return;
  }
  try {
    services.session->saveBranches(branches);  // stored only for the company still selected
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    setState(AsyncValue<TenantState>::data(
        latest.copyWith(TenantPhase::error, {.errorMessage = ApiJson::messageFor(failure)})));
    co_return;
  }
  std::optional<Branch> branch = onlyOne(branches);
  if (!branch) branch = findById(branches, services.session->branchId());
  setState(AsyncValue<TenantState>::data(latest.copyWith(
      TenantPhase::needsSelection, {.branches = branches, .selectedBranch = branch, .clearError = true})));
}

QCoro::Task<> TenantNotifier::confirmSelection(Company company, Branch branch) {
  Ref ref = liveRef();
  if (branch.companyId && !branch.companyId->isEmpty() && *branch.companyId != company.id) {
    throw std::invalid_argument("the branch belongs to another company");
  }
  const TenantState current = state().valueOrNull().value_or(TenantState{});
  // The state's selection follows the choice on screen (a company picked there is selected, with its only
  // branch, before it is confirmed), so the stored pair, the workspace in use, is compared as well.
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  const bool changed = !current.selectedCompany || current.selectedCompany->id != company.id ||
                       !current.selectedBranch || current.selectedBranch->id != branch.id ||
                       session->companyId() != company.id || session->branchId() != branch.id;

  persistSelection(*session, company, branch);
  if (changed) {
    qCInfo(lcTenant) << "tenant.changed company" << company.id << "branch" << branch.id;
    invalidateTenantScopedProviders(ref);
  }
  setState(AsyncValue<TenantState>::data(current.copyWith(
      TenantPhase::ready,
      {.selectedCompany = company, .selectedBranch = branch, .switchingWorkspace = false, .clearError = true})));
  co_return;
}

QCoro::Task<> TenantNotifier::cancelSwitch() {
  Ref ref = liveRef();
  const TenantServices services = TenantServices::of(ref);
  if (services.session->hasTenantContext()) {
    setState(AsyncValue<TenantState>::data(storedState(*services.session)));
    co_return;
  }
  Resolution resolution = co_await resolve(services, false);
  if (ref.mounted()) setState(AsyncValue<TenantState>::data(settle(ref, std::move(resolution))));
}

const AsyncNotifierProvider<TenantNotifier> tenantProvider{{.name = QStringLiteral("tenantProvider")}};

}  // namespace orvo
