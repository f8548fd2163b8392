#pragma once

// The customer side of a sale: the customer chosen for the current sale, and the branch's customer list
// for the pickers and the back office. The list shows the local cache at once and syncs it from the back
// end behind it; searches ask the back end with a short limit and fall back to local data whenever the
// network fails; customers created or edited in the forms go into the list and both local stores.
//
// With a tenant (a signed-in user with a company and a branch in the session store) the local store is
// the catalogue cache of that company and branch; without one, the device's own customer list.
#include <exception>
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/database/catalog_scope.h"
#include "core/models/customer_form_values.h"
#include "core/models/mgmt_customer.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

class CustomerRepository;
class PosCustomersRepository;

// The customer of the current sale; none after a change of user, company or branch.
class SelectedPosCustomerNotifier : public Notifier<std::optional<MgmtCustomer>> {
public:
  std::optional<MgmtCustomer> build(Ref& ref) override;
  void clear() { setState(std::nullopt); }
};

extern const NotifierProvider<SelectedPosCustomerNotifier> selectedPosCustomerProvider;

class CustomersNotifier : public AsyncNotifier<QList<MgmtCustomer>> {
public:
  // Time limits.
  static constexpr std::chrono::seconds kFirstPageLimit{12};
  static constexpr std::chrono::seconds kFullListLimit{20};
  static constexpr std::chrono::seconds kSyncWaitLimit{20};
  static constexpr std::chrono::seconds kCacheWriteLimit{8};
  static constexpr std::chrono::seconds kSearchLimit{12};

  // The cached customers of the tenant (a sync starts behind them), or when the cache is empty the
  // synced list (waited for at most 20 s; on failure the cache read again). Without a tenant the device's
  // customer list.
  QCoro::Task<QList<MgmtCustomer>> build(Ref& ref) override;

  // Loads the list again from the back end (a new sync even while one runs); the state becomes the list
  // or the error. Without a tenant the device's list is read again.
  QCoro::Task<> refresh();
  // Why the list shown is the cache's: the failure (a refusal, say) of the sync that an empty cache stood in
  // for, at the first load or a later ensureLoaded, until a list the back end gave is published; none
  // otherwise. A list left empty by it is no empty customer list.
  std::exception_ptr loadFailure() const { return books_ ? books_->loadFailure : nullptr; }
  // With a tenant and no list yet: the cache, else a sync (on failure the cache again).
  QCoro::Task<> ensureLoaded();
  // The customers matching the query. A text goes to the back end (the answer is published); a blank one
  // gives the cache or a sync. Any failure gives the local matches without publishing them. Only the
  // newest search publishes: one that answers after a later search started never replaces its list.
  QCoro::Task<QList<MgmtCustomer>> search(QString query);
  // Creates the customer on the back end, stores it locally and puts it first in the list. A refusal
  // reaches the caller and changes nothing.
  QCoro::Task<MgmtCustomer> createFromForm(CustomerFormValues values, QList<CustomerDiscount> discounts);
  // Updates the customer (sending the discounts even when empty), stores the answer locally and puts it
  // first, dropping the entries of the edited id and the returned id.
  QCoro::Task<MgmtCustomer> updateFromForm(QString customerId, CustomerFormValues values,
                                           QList<CustomerDiscount> discounts);

private:
  struct Sync {
    int id = 0;
    SharedTask<QList<MgmtCustomer>> task;
  };
  // A customer saved from a form while a sync ran: the sync's list, read before the save perhaps, gets
  // it first and loses the dropped ids.
  struct FormSave {
    MgmtCustomer customer;
    QStringList droppedIds;
  };
  struct Bookkeeping {
    QHash<QString, Sync> inFlight;  // by company id + ":" + branch id
    int nextId = 0;
    QList<FormSave> formSaves;
    int searchesShown = 0;  // search answers published; a sync that ran meanwhile leaves them shown
    QList<MgmtCustomer> lastSearchShown;
    int searchGeneration = 0;  // the newest search; an older one's answer is not published
    std::exception_ptr loadFailure;  // why the first sync failed when the cache answered in its place
  };

  std::optional<CatalogScope> currentTenant();
  SharedTask<QList<MgmtCustomer>> syncAndPublish(CatalogScope scope);
  QCoro::Task<QList<MgmtCustomer>> runSync(CatalogScope scope, std::shared_ptr<Bookkeeping> books);
  QCoro::Task<QList<MgmtCustomer>> localFallback(std::optional<CatalogScope> scope, QString query);
  void forgetSync(const CatalogScope& scope);
  // Publishes the list when it still belongs to the current build and tenant. `standingFor`: the failure of
  // the load that the list (the cache) stands in for; none for a list the back end gave.
  void publish(const Ref& ref, const std::optional<CatalogScope>& scope, QList<MgmtCustomer> customers,
               std::exception_ptr standingFor = nullptr);
  // Publishes a customer saved from a form first in the list, and remembers it for a sync under way.
  void publishFormSave(const Ref& ref, const std::optional<CatalogScope>& scope, FormSave save);
  // A customer the form saved on the back end: published, then stored in the branch's cache and on the device.
  QCoro::Task<> keepFormSave(Ref ref, std::optional<CatalogScope> scope, FormSave save,
                             std::shared_ptr<PosCustomersRepository> cache, std::shared_ptr<CustomerRepository> device);
  static QCoro::Task<QList<MgmtCustomer>> forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                                         QCoro::Task<QList<MgmtCustomer>> sync);
  static QCoro::Task<> syncInBackground(SharedTask<QList<MgmtCustomer>> sync);

  std::shared_ptr<Bookkeeping> books_ = std::make_shared<Bookkeeping>();
};

extern const AsyncNotifierProvider<CustomersNotifier> customersProvider;

// Why the pickers cannot list the branch's customers: the load's own error, or the refusal an empty
// cache stood in for (that empty list is no empty customer list); none otherwise.
std::exception_ptr customersListFailure(ProviderContainer& container, const AsyncValue<QList<MgmtCustomer>>& customers);

}  // namespace orvo
