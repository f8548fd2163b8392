#pragma once

// The branch's payment methods for the payment buttons and dialogs. Read from the catalogue cache first
// (the back end is not asked while the cache holds the branch's methods), fetched when the cache is empty
// or a refresh is asked for, written back to the cache behind the screen, and published per company and
// branch: a list fetched for one branch is never shown once another branch is selected.
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/database/catalog_scope.h"
#include "core/models/pos_payment_method.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/provider.h"
#include "platform/ui/line_icons.h"

namespace orvo {

class PaymentMethodsApi;
class PosPaymentMethodsRepository;

namespace providers {
std::optional<QString> computePosPaymentMethodsSessionKey(Ref& ref);
std::shared_ptr<PaymentMethodsApi> buildPaymentMethodsApi(Ref& ref);
std::shared_ptr<PosPaymentMethodsRepository> buildPosPaymentMethodsRepository(Ref& ref);
QList<PosPaymentMethod> currentPosPaymentMethods(Ref& ref);
}  // namespace providers

// User id + ":" + company id + ":" + branch id while a user is signed in and the tenant is ready with a
// company and a branch; nothing otherwise.
extern const Provider<std::optional<QString>> posPaymentMethodsSessionKeyProvider;

// Watches apiClientProvider and sessionStorageProvider.
extern const Provider<std::shared_ptr<PaymentMethodsApi>> paymentMethodsApiProvider;

// Over the one catalogue database.
extern const Provider<std::shared_ptr<PosPaymentMethodsRepository>> posPaymentMethodsRepositoryProvider;

class PosPaymentMethodsNotifier : public AsyncNotifier<QList<PosPaymentMethod>> {
public:
  static constexpr std::chrono::seconds kFetchLimit{10};
  static constexpr std::chrono::seconds kCacheWriteLimit{5};

  // The cached methods of the session key's branch, or the fetched ones when the cache holds none (on a
  // failure the cache again, so an empty list). Empty without a session key; a new key rebuilds it and
  // forgets the fetches in flight.
  QCoro::Task<QList<PosPaymentMethod>> build(Ref& ref) override;
  // refreshFromApiFor the session key's branch; nothing without a key.
  QCoro::Task<> refreshFromApi();
  // Fetches the branch's methods anew (not joining a fetch in flight) and shows them. Usable before the
  // session key exists (the workspace bootstrap). When the fetch fails the cached methods are shown
  // instead; only when the cache is empty too does the refresh fail, with the fetch's failure. Nothing for
  // an empty id.
  QCoro::Task<> refreshFromApiFor(QString companyId, QString branchId);
  // As refreshFromApi, but a fetch that failed reaches the caller even when the cached methods are shown
  // in its place (a reload the user asked for must not pass a kept list off as a fresh one).
  QCoro::Task<> reloadFromApi();

private:
  QCoro::Task<> refreshScope(QString companyId, QString branchId, bool failWhenKept);

  struct Fetch {
    int id = 0;
    SharedTask<QList<PosPaymentMethod>> task;
  };
  struct Bookkeeping {
    QHash<QString, Fetch> inFlight;  // by company id + ":" + branch id
    QHash<QString, QList<PosPaymentMethod>> fetched;  // the last list a fetch of this build brought, by the same key
    int nextId = 0;
  };

  QCoro::Task<QList<PosPaymentMethod>> loadLocalFirst(CatalogScope scope);
  SharedTask<QList<PosPaymentMethod>> syncAndPublish(CatalogScope scope);
  QCoro::Task<QList<PosPaymentMethod>> runFetch(CatalogScope scope);
  // Shows the list when the scope is the branch now selected (that of the session key, or of the session
  // store while there is no key yet).
  void publishFor(const CatalogScope& scope, QList<PosPaymentMethod> methods);
  bool isCurrentScope(const CatalogScope& scope);
  static QCoro::Task<QList<PosPaymentMethod>> forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                                             QCoro::Task<QList<PosPaymentMethod>> fetch);

  std::shared_ptr<Bookkeeping> books_ = std::make_shared<Bookkeeping>();
};

extern const AsyncNotifierProvider<PosPaymentMethodsNotifier> posPaymentMethodsProvider;

// The list the screens show: empty without a session key; else the notifier's list, also the last known
// one while it reloads or after a failure; else empty.
extern const Provider<QList<PosPaymentMethod>> posPaymentMethodsListProvider;

// The icon name in one spelling: words split on runs of "-", "_" and blanks; the first in lower case,
// each further one capitalised ("credit-card", "CREDIT_CARD" and "credit card" give "creditCard"; a name
// already written "creditCard" gives "creditcard"). Empty for none or a blank name.
QString normalizePaymentIconName(const std::optional<QString>& iconName);

// The icons of a payment method's button: the filled set of the classic look and the line set of the
// modern look. A method whose icon name neither set knows falls back by its key.
enum class PaymentFilledIcon {
  banknotes, creditCard, wallet, bankBuilding, handshake, qrCode, smartphone, nfc, coinDollar, dollarSign,
  longReceipt, contactPage,
};
enum class PaymentLineIcon {
  banknote, creditCard, wallet, walletCards, walletMinimal, landmark, handshake, qrCode, smartphone, smartphoneNfc,
  coins, circleDollarSign, dollarSign, receipt, receiptText, officeBuilding, building,
};
PaymentFilledIcon paymentMethodMaterialIcon(const PosPaymentMethod& method);
PaymentLineIcon paymentMethodModernIcon(const PosPaymentMethod& method);
// The line icon of a payment method (its icon name, else its key), as the modern set draws it.
LineIcon paymentMethodLineIcon(const PosPaymentMethod& method);

}  // namespace orvo
