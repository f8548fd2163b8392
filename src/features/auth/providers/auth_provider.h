#pragma once

// Who is signed in on this terminal. The value of authProvider is an AuthState while somebody is signed
// in and nothing while nobody is. The first build confirms the stored session; login, logout and
// refreshProfile change it afterwards.
//
// A view that shows the sign-in state tests isLoading() first: while the provider rebuilds (after a change
// of API environment) the previous value is still readable.
#include <qcoro/qcorotask.h>

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "core/models/auth_user.h"
#include "features/auth/providers/live_ref.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

// A signed-in session.
struct AuthState {
  AuthUser user;

  bool operator==(const AuthState&) const = default;
};

class AuthNotifier : public LiveRefNotifier<std::optional<AuthState>> {
public:
  struct Options {
    // How long a sign-out waits for the token revocation before it clears the session itself. The
    // revocation goes on behind it and never clears a session that a later sign-in stored.
    std::chrono::milliseconds signOutLimit{std::chrono::seconds(10)};
  };

  AuthNotifier() = default;
  explicit AuthNotifier(Options options) : options_(options) {}

  // No token stored: nothing. A stored user: that user, without a request (so an offline terminal starts
  // signed in). A token without a user: the back end's current user; when that fails the stored session
  // is cleared and the value is nothing; the failure is not shown.
  QCoro::Task<std::optional<AuthState>> build(Ref& ref) override;

  // Signs in (the provider is not put into loading; the screen shows its own progress). When the answer
  // names the only company and branch, their records are fetched and stored with their names (a failure
  // there leaves the ids alone and fails nothing). On success the two order-type providers are refreshed
  // and the value becomes the user, which is returned; nothing else of the tenant scope is touched here:
  // the full tenant reset after a sign-in is the sign-in screen's to schedule
  // (scheduleTenantScopeInvalidation), so it runs once. On failure the value becomes nothing and the
  // sign-in client's failure (AuthApiException) reaches the caller. A sign-in notice (sign_in_notice.h)
  // is cleared when the sign-in starts.
  QCoro::Task<AuthUser> login(QString email, QString password);

  // Signs out; never fails. Revokes the token (waiting at most Options::signOutLimit, then clearing the
  // session here), runs the sign-out cleaners (core/providers/sign_out_cleaners.h), sets the value to
  // nothing and resets every tenant-scoped provider.
  QCoro::Task<> logout();

  // The back end refused the session's token (at start or any time after): signs out as logout does and
  // leaves the sign-in notice that says why the sign-in form is back. One sign-out runs at a time: a call
  // while one runs returns at once. Never fails.
  QCoro::Task<> endRefusedSession();

  // A request that carried `token` was answered 401 (the API client's handler, installed by build). Ends
  // the session when `token` is still the stored one and somebody is signed in; otherwise (a sign-in under
  // way, a newer session, a sign-out already running) nothing happens.
  void sessionRefused(const QString& token);

  // Re-reads the signed-in user from the back end and makes it the value. A failure reaches the caller
  // and leaves the value as it was.
  QCoro::Task<> refreshProfile();

private:
  Options options_;
  bool endingRefusedSession_ = false;
};

extern const AsyncNotifierProvider<AuthNotifier> authProvider;

}  // namespace orvo
