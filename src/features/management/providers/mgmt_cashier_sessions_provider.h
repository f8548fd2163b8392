#pragma once

// The branch's cashier sessions as the back office lists them, newest first: the cached twenty newest
// sessions (synced from the back end when the cache is empty or on a refresh), then further pages of
// twenty straight from the back end, which are never cached.
//
// Failures never reach the caller (except a refresh whose cache cannot be read): they end in `error`, the
// back end's message or "load_failed". The scope is the session store's company and branch; without both
// the state stays empty and nothing is asked.
//
// A load or a refresh starts a new list: a page that a load-more fetched for the list before it is
// dropped when it arrives, so it never lands on the new list under a page number of the old one.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/cashier_session.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

// What MgmtCashierSessionsState::copyWith changes; clearError wins over error. The refreshing flag is
// not among them: only the notifier's whole-state steps set it.
struct MgmtCashierSessionsChanges {
  std::optional<QList<CashierSession>> sessions{};
  std::optional<bool> initialLoading{};
  std::optional<bool> isLoadingMore{};
  std::optional<int> page{};
  std::optional<bool> hasMore{};
  std::optional<QString> error{};
  bool clearError = false;
};

struct MgmtCashierSessionsState {
  static constexpr int kPageSize = 20;

  QList<CashierSession> sessions;
  bool initialLoading = false;
  bool isRefreshing = false;
  bool isLoadingMore = false;
  int page = 1;  // pages loaded so far
  bool hasMore = false;
  std::optional<QString> error;

  MgmtCashierSessionsState copyWith(const MgmtCashierSessionsChanges& changes) const;

  bool operator==(const MgmtCashierSessionsState&) const = default;
};

class MgmtCashierSessionsNotifier : public Notifier<MgmtCashierSessionsState> {
public:
  // The empty state; building loads nothing.
  MgmtCashierSessionsState build(Ref& ref) override;

  // The cache (synced first when empty). Callers during a load share it.
  QCoro::Task<> load();
  // The cache shown with the refreshing flag, then synced and shown again; pages of load-more go.
  QCoro::Task<> refreshFromApi();
  // The next page of twenty appended (sessions already listed are left out); nothing while one runs or
  // when there is no more.
  QCoro::Task<> loadMore();

private:
  QCoro::Task<void> runLoad(Ref ref);
  int beginList() { return ++listGeneration_; }
  bool isCurrentList(int generation) const { return generation == listGeneration_; }

  SharedTask<void> loadInFlight_;
  int listGeneration_ = 0;
};

extern const NotifierProvider<MgmtCashierSessionsNotifier> mgmtCashierSessionsProvider;

}  // namespace orvo
