#include "features/auth/providers/auth_provider.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>

#include "core/providers/global_providers.h"
#include "core/providers/sign_out_cleaners.h"
#include "core/providers/tenant_scope.h"
#include "core/services/api_client.h"
#include "core/services/auth_api.h"
#include "core/services/branches_api.h"
#include "core/services/companies_api.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/sign_in_notice.h"
#include "features/auth/providers/tenant_scope_invalidation.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "platform/reactive/provider_error.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcAuthState, "orvo.auth")

// Clears the stored session unless a newer sign-in replaced `token` meanwhile; a failure is logged only.
void clearSessionOf(SessionStorage& session, const std::optional<QString>& token) {
  try {
    const std::optional<QString> current = session.token();
    if (current && !current->isEmpty() && current != token) return;
    session.clear();
  } catch (const std::exception& e) {
    qCWarning(lcAuthState) << "auth.session_clear_failed" << e.what();
  }
}

// Resets the tenant scope; a failure (after every provider was reset) is logged.
void resetTenantScope(Ref& ref, const char* occasion) {
  try {
    invalidateTenantScopedProviders(ref);
  } catch (const std::exception& e) {
    qCWarning(lcAuthState) << "auth.tenant_reset_failed" << occasion << e.what();
  }
}

template <typename Record>
std::optional<Record> recordWithId(const QList<Record>& records, const QString& id) {
  for (const Record& record : records) {
    if (record.id == id) return record;
  }
  return std::nullopt;
}

// A sign-in answer that names the only company and branch stores their ids alone. Their records, with the
// names the screens show, are fetched and stored with them (and the names on the stored user), so the
// workspace opens on the stored choice with its real names. Gives the user with those names; a failure
// leaves the ids as they are (stand-in names are shown) and is logged only.
QCoro::Task<AuthUser> storeNamedTenant(std::shared_ptr<SessionStorage> session, std::shared_ptr<CompaniesApi> companies,
                                       std::shared_ptr<BranchesApi> branches, AuthUser user) {
  const std::optional<QString> companyId = session->companyId();
  const std::optional<QString> branchId = session->branchId();
  if (!session->hasTenantContext()) co_return user;
  const std::optional<Company> storedCompany = session->companyData();
  const std::optional<Branch> storedBranch = session->branchData();
  if (storedCompany && storedCompany->id == companyId && storedBranch && storedBranch->id == branchId) co_return user;
  try {
    const QList<Company> listed = co_await companies->fetchCompanies();
    const std::optional<Company> company = recordWithId(listed, *companyId);
    if (!company) throw std::runtime_error("the company of the sign-in is not listed");
    const QList<Branch> branchList = co_await branches->fetchBranches(company->id);
    const std::optional<Branch> branch = recordWithId(branchList, *branchId);
    if (!branch) throw std::runtime_error("the branch of the sign-in is not listed");
    user.companyName = company->name;
    user.branchName = branch->name;
    session->saveCompanies(listed);
    session->saveBranches(branchList);
    session->saveTenantSelection(*company, *branch, user);
  } catch (...) {
    qCInfo(lcAuthState) << "auth.tenant_names_not_stored" << exceptionMessage(std::current_exception());
  }
  co_return user;
}

}  // namespace

QCoro::Task<std::optional<AuthState>> AuthNotifier::build(Ref& ref) {
  // A new client (another back-end environment) means the signed-in state is read again.
  const std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider);
  // Any request the back end answers 401 for the session's token ends the session, not only those of
  // the start; the handler belongs to this build.
  client->setSessionRefusedHandler([self = ref](const QString& token) mutable {
    if (self.mounted()) self.notifier(authProvider).sessionRefused(token);
  });
  ref.onDispose([weak = std::weak_ptr<ApiClient>(client)] {
    if (const std::shared_ptr<ApiClient> current = weak.lock()) current->setSessionRefusedHandler({});
  });
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  if (!session->isLoggedIn()) co_return std::nullopt;
  if (std::optional<AuthUser> stored = session->user()) co_return AuthState{*stored};

  const std::optional<QString> token = session->token();
  const std::shared_ptr<AuthApi> api = ref.read(authApiProvider);
  std::exception_ptr failure;
  try {
    AuthUser user = co_await api->fetchCurrentUser();
    co_return AuthState{std::move(user)};
  } catch (...) {
    failure = std::current_exception();
  }
  qCInfo(lcAuthState) << "auth.stored_session_rejected" << exceptionMessage(failure);
  clearSessionOf(*session, token);
  co_return std::nullopt;
}

QCoro::Task<AuthUser> AuthNotifier::login(QString email, QString password) {
  const std::shared_ptr<AuthApi> api = liveRef().read(authApiProvider);
  const std::shared_ptr<SessionStorage> session = liveRef().read(sessionStorageProvider);
  const std::shared_ptr<CompaniesApi> companies = liveRef().read(companiesApiProvider);
  const std::shared_ptr<BranchesApi> branches = liveRef().read(branchesApiProvider);
  liveRef().notifier(signInNoticeProvider).clear();
  const Ref held = liveRef();
  std::optional<AuthUser> user;
  std::exception_ptr failure;
  try {
    user = co_await api->login(std::move(email), std::move(password));
    QCoro::Task<AuthUser> naming = storeNamedTenant(session, companies, branches, *user);
    user = co_await std::move(naming);
  } catch (...) {
    failure = std::current_exception();
  }
  // A container destroyed meanwhile took this notifier with it: the stored session is all that is left.
  if (!held.containerAlive()) {
    if (failure) std::rethrow_exception(failure);
    co_return AuthUser(*user);
  }
  if (failure) {
    setState(AsyncValue<std::optional<AuthState>>::data(std::nullopt));
    std::rethrow_exception(failure);
  }
  // The order types are read before anything else of the new session; the rest of the tenant scope is
  // reset by the sign-in screen right after.
  Ref ref = liveRef();
  try {
    ref.invalidateTagged(QString::fromLatin1(kTenantScopeTag), {static_cast<int>(TenantScoped::posOrderTypes),
                                                               static_cast<int>(TenantScoped::mgmtOrderTypes)});
  } catch (const std::exception& e) {
    qCWarning(lcAuthState) << "auth.order_types_refresh_failed" << e.what();
  }
  setState(AsyncValue<std::optional<AuthState>>::data(AuthState{*user}));
  co_return AuthUser(*user);
}

QCoro::Task<> AuthNotifier::logout() {
  // Outlives this notifier: the container (and this notifier with it) may be destroyed while the
  // revocation or a cleaner runs; the session is cleared all the same, and nothing here is touched.
  const Ref held = this->ref();
  std::shared_ptr<AuthApi> api;
  std::shared_ptr<SessionStorage> session;
  try {
    Ref ref = liveRef();
    session = ref.read(sessionStorageProvider);
    api = ref.read(authApiProvider);
  } catch (const std::exception& e) {
    qCWarning(lcAuthState) << "auth.sign_out_services_missing" << e.what();
  }

  const std::optional<QString> token = session ? session->token() : std::nullopt;
  bool revoked = false;
  if (api) {
    try {
      co_await withTimeout(api->logout(), options_.signOutLimit, QStringLiteral("sign-out"));
      revoked = true;
    } catch (const std::exception& e) {
      qCInfo(lcAuthState) << "auth.sign_out_revocation_abandoned" << e.what();
    } catch (...) {
      qCInfo(lcAuthState) << "auth.sign_out_revocation_abandoned";
    }
  }
  // The revocation clears the session itself when it ends; one that failed or is still running leaves
  // that to us. It keeps running behind us and never clears a session a newer sign-in stored.
  if (!revoked && session) clearSessionOf(*session, token);
  if (!held.containerAlive()) co_return;

  Ref ref = liveRef();
  co_await SignOutCleaners::runAll(ref);
  if (!held.containerAlive()) co_return;
  setState(AsyncValue<std::optional<AuthState>>::data(std::nullopt));
  ref = liveRef();
  resetTenantScope(ref, "sign_out");
  qCInfo(lcAuthState) << "auth.signed_out_locally";
}

QCoro::Task<> AuthNotifier::endRefusedSession() {
  if (endingRefusedSession_) co_return;
  endingRefusedSession_ = true;
  struct Ended {
    bool& ending;
    Ref held;
    ~Ended() {
      if (held.containerAlive()) ending = false;
    }
  } ended{endingRefusedSession_, this->ref()};
  qCInfo(lcAuthState) << "auth.session_refused";
  try {
    liveRef().notifier(signInNoticeProvider).show(QString::fromLatin1(kSessionEndedNotice));
  } catch (const std::exception& e) {
    qCWarning(lcAuthState) << "auth.notice_failed" << e.what();
  }
  co_await logout();
}

void AuthNotifier::sessionRefused(const QString& token) {
  if (endingRefusedSession_ || token.isEmpty()) return;
  try {
    const AsyncValue<std::optional<AuthState>>& current = state();
    if (!current.hasValue() || !current.value()) return;
    if (liveRef().read(sessionStorageProvider)->token() != token) return;
  } catch (const std::exception& e) {
    qCWarning(lcAuthState) << "auth.refusal_check_failed" << e.what();
    return;
  }
  spawn(ref(), [&] { return endRefusedSession(); }, "refused session sign-out");
}

QCoro::Task<> AuthNotifier::refreshProfile() {
  const std::shared_ptr<AuthApi> api = liveRef().read(authApiProvider);
  const Ref held = this->ref();
  AuthUser user = co_await api->fetchCurrentUser();
  if (!held.containerAlive()) co_return;
  setState(AsyncValue<std::optional<AuthState>>::data(AuthState{std::move(user)}));
}

const AsyncNotifierProvider<AuthNotifier> authProvider{{.name = QStringLiteral("authProvider")}};

}  // namespace orvo
