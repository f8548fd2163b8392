#include "features/auth/providers/tenant_provider.h"

#include <QLoggingCategory>

#include <exception>
#include <memory>

#include "core/providers/global_providers.h"
#include "core/services/branches_api.h"
#include "core/services/companies_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/auth_provider.h"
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
  session.saveCompany(company);
  session.saveBranch(branch);
  if (std::optional<AuthUser> user = session.user()) {
    user->companyId = company.id;
    user->branchId = branch.id;
    user->companyName = company.name;
    user->branchName = branch.name;
    session.saveUser(*user);
  }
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

// Never fails: every failure becomes phase error with the mapped message.
QCoro::Task<TenantState> resolve(TenantServices services, bool forceSelection) {
  QList<Company> companies;
  std::exception_ptr failure;
  try {
    companies = co_await services.companies->fetchCompanies();
    services.session->saveCompanies(companies);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return errorState(ApiJson::messageFor(failure));
  if (companies.isEmpty()) co_return errorState(kNoCompanies);
  if (forceSelection) co_return co_await switchPicker(services, companies);

  TenantState state;
  try {
    state = co_await pickAndStore(services, companies);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    qCInfo(lcTenant) << "tenant.resolution_failed";
    co_return errorState(ApiJson::messageFor(failure));
  }
  co_return state;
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
  co_return co_await resolve(services, false);
}

// Below, a result that arrives after the provider was rebuilt (a sign-in or sign-out meanwhile) belongs
// to a state that is gone and is dropped.

QCoro::Task<> TenantNotifier::retry() {
  Ref ref = liveRef();
  const TenantServices services = TenantServices::of(ref);
  setState(AsyncValue<TenantState>::loading());
  TenantState state = co_await resolve(services, false);
  if (ref.mounted()) setState(AsyncValue<TenantState>::data(std::move(state)));
}

QCoro::Task<> TenantNotifier::requestSelection() {
  Ref ref = liveRef();
  const TenantServices services = TenantServices::of(ref);
  setState(AsyncValue<TenantState>::loading());
  TenantState state = co_await resolve(services, true);
  if (ref.mounted()) setState(AsyncValue<TenantState>::data(std::move(state)));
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
    branches = co_await fetchAndStoreBranches(services, company.id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ref.mounted()) co_return;
  const TenantState latest = state().valueOrNull().value_or(TenantState{});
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
  const TenantState current = state().valueOrNull().value_or(TenantState{});
  const bool changed = !current.selectedCompany || current.selectedCompany->id != company.id ||
                       !current.selectedBranch || current.selectedBranch->id != branch.id;

  persistSelection(*ref.read(sessionStorageProvider), company, branch);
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
  TenantState state = co_await resolve(services, false);
  if (ref.mounted()) setState(AsyncValue<TenantState>::data(std::move(state)));
}

}  // namespace orvo
