#pragma once

// The branch's waiters for the selling screens and the waiter chosen for the current sale. The list
// comes from the local cache, which is filled from the back end only when it was never filled for the
// branch, or when a refresh is asked for; a failed fill still marks the branch as filled, so an offline
// terminal does not ask again on every opening.
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/database/catalog_scope.h"
#include "core/models/pos_waiter.h"
#include "core/providers/session_api_providers.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PosWaitersRepository;
class SessionStorage;
class WaitersApi;

namespace providers {
std::optional<QString> computePosWaitersSessionKey(Ref& ref);
std::shared_ptr<PosWaitersRepository> buildPosWaitersRepository(Ref& ref);
QList<PosWaiter> currentPosWaiters(Ref& ref);
}  // namespace providers

// User id + ":" + company id + ":" + branch id while a user is signed in and the tenant is ready with a
// company and a branch; nothing otherwise.
extern const Provider<std::optional<QString>> posWaitersSessionKeyProvider;

// The waiters cache over the one catalogue database.
extern const Provider<std::shared_ptr<PosWaitersRepository>> posWaitersRepositoryProvider;

class PosWaitersNotifier : public AsyncNotifier<QList<PosWaiter>> {
public:
  // The cached active waiters of the session key's branch (by sort order, then name), filling the cache
  // first when it was never filled; empty without a key. A new key rebuilds it.
  QCoro::Task<QList<PosWaiter>> build(Ref& ref) override;

  // Fills the cache when it was never filled, then publishes the cached active waiters. Nothing for an
  // empty id.
  QCoro::Task<> ensureCachedFor(QString companyId, QString branchId);
  // refreshFromApiFor the session key's branch; nothing without a key.
  QCoro::Task<> refreshFromApi();
  // Fetches the waiters from the back end (joining a fetch in flight for the key), then publishes the
  // cached active waiters. Back-end failures never reach the caller.
  QCoro::Task<> refreshFromApiFor(QString companyId, QString branchId);
  // Creates the waiter on the back end with the next sort order, caches it and adds it to the list.
  // Fails with ApiException "Company and branch must be selected." without a key, and with the back
  // end's mapped failure.
  QCoro::Task<PosWaiter> createWaiter(QString name, QString nameAr, QString code);

private:
  struct Sync {
    int id = 0;
    SharedTask<void> task;
  };
  struct Bookkeeping {
    QHash<QString, Sync> inFlight;  // by session key
    std::optional<QString> lastKey;
    int nextId = 0;
  };

  QCoro::Task<> ensureCache(CatalogScope scope, QString key);
  SharedTask<void> syncFor(CatalogScope scope, const QString& key);
  QCoro::Task<> loadAndPublish(CatalogScope scope, bool refresh);
  static QCoro::Task<void> syncOnce(Ref ref, std::shared_ptr<PosWaitersRepository> repository,
                                    std::shared_ptr<WaitersApi> api, std::shared_ptr<SessionStorage> session,
                                    CatalogScope scope);
  static QCoro::Task<void> forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                          QCoro::Task<void> sync);

  std::shared_ptr<Bookkeeping> books_ = std::make_shared<Bookkeeping>();
};

extern const AsyncNotifierProvider<PosWaitersNotifier> posWaitersProvider;

// The list for synchronous readers: empty without a session key; else the list of posWaitersProvider,
// also while it reloads or after a failure when a list was loaded before; else empty.
extern const Provider<QList<PosWaiter>> posWaitersListProvider;

// The waiter of the current sale; none when the session key changes to another value.
class SelectedPosWaiterNotifier : public Notifier<std::optional<PosWaiter>> {
public:
  std::optional<PosWaiter> build(Ref& ref) override;
  void clear() { setState(std::nullopt); }
};

extern const NotifierProvider<SelectedPosWaiterNotifier> selectedPosWaiterProvider;

}  // namespace orvo
