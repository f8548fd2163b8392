#pragma once

// The order context of the sale being built: the order type (the branch's kinds of service), the table the
// order is served at and the draft invoice the cart continues.
//
// The branch's order types come from the back end, go into the catalogue cache and are read back with the
// device's own order-type flags. Reloads are chained: one performs at a time, each waits for the one before
// it, and a reload that a newer one has overtaken applies nothing. After each load an order type is chosen:
// the current one while it is still active, else the device's primary type, else the first active type
// flagged primary, else the first active type.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/order_type.h"
#include "core/models/pos_table.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PosOrderTypesRepository;
class PosTagsApi;

namespace providers {
std::shared_ptr<PosOrderTypesRepository> buildPosOrderTypesRepository(Ref& ref);
std::shared_ptr<PosTagsApi> buildPosTagsApi(Ref& ref);
}  // namespace providers

// The order-type cache over the one catalogue database and the watched preference store.
extern const Provider<std::shared_ptr<PosOrderTypesRepository>> posOrderTypesRepositoryProvider;

// The tables client; watches apiClientProvider and sessionStorageProvider.
extern const Provider<std::shared_ptr<PosTagsApi>> posTagsApiProvider;

// What PosOrderTypesState::copyWith changes; a clear flag wins over a value for the same field.
struct PosOrderTypesStateChanges {
  std::optional<QList<OrderType>> orderTypes{};
  std::optional<QString> selectedOrderTypeId{};
  std::optional<PosTable> selectedTable{};
  std::optional<QString> draftInvoiceId{};
  std::optional<bool> loading{};
  std::optional<bool> syncing{};
  std::optional<QString> error{};
  bool clearSelectedOrderType = false;
  bool clearSelectedTable = false;
  bool clearDraftInvoiceId = false;
  bool clearError = false;
};

struct PosOrderTypesState {
  QList<OrderType> orderTypes;  // active and inactive, in the cache's order
  std::optional<QString> selectedOrderTypeId;
  std::optional<PosTable> selectedTable;
  std::optional<QString> draftInvoiceId;  // the draft invoice the current cart continues
  bool loading = false;  // a first load runs (nothing to show yet)
  bool syncing = false;  // a visible background reload runs
  std::optional<QString> error;

  // Before the first load: nothing known, loading.
  static PosOrderTypesState initial();
  // No order types, nothing loading: the state without a company and branch.
  static PosOrderTypesState empty() { return {}; }

  PosOrderTypesState copyWith(const PosOrderTypesStateChanges& changes) const;

  QList<OrderType> activeOrderTypes() const;
  bool hasConfigured() const;
  // The first active type with the selected id; an inactive selection counts as none.
  std::optional<OrderType> selectedOrderType() const;
  // The selected type's name (trimmed, when not blank); else the first active type's name; else "…" while
  // loading or syncing; else "".
  QString toolbarOrderTypeLabel() const;
  // Without active types: false; else whether the selected type requires a table.
  bool showTableButton() const;
  // Without active types: true; else the selected type's show-unpaid-bill flag (true with none selected).
  bool showUnpaidBillActions() const;
  bool showDirectUnpaidBillPrint() const { return showUnpaidBillActions() && !showTableButton(); }
  bool hasActiveDraft() const { return draftInvoiceId && !draftInvoiceId->isEmpty(); }

  bool operator==(const PosOrderTypesState&) const = default;
};

class PosOrderTypesNotifier : public Notifier<PosOrderTypesState> {
public:
  // The initial state; starts afresh when the session key changes, and reloads (on the next turn) after
  // each build and whenever the selected branch changes.
  PosOrderTypesState build(Ref& ref) override;

  // Reloads the selected branch's order types (loading shows only while no active type is known). Without
  // a company or branch the state becomes the empty one. Failures end in the state's error; never throws.
  QCoro::Task<> refresh();
  // The same reload; shows syncing only when not quiet and no active type is known. Does nothing without a
  // company or branch. Never throws.
  QCoro::Task<> syncFromApi(bool quiet = false);

  // Selects an active order type; the table is cleared when that type needs none. An unknown or
  // inactive id changes nothing.
  void selectOrderType(const QString& orderTypeId);
  // Sets the table (none clears it). The draft id is cleared unless the table carries a draft invoice id
  // that is not blank, in which case the current draft id is kept.
  void selectTable(std::optional<PosTable> table);
  // Puts a fresh record of the selected table (same id) in its place, keeping the order's draft id: a
  // board refresh that lists the table without its draft does not detach the order from that draft. A
  // record of another table changes nothing.
  void updateSelectedTableRecord(const PosTable& fresh);
  // None or an empty id clears it.
  void setDraftInvoiceId(std::optional<QString> draftInvoiceId);
  // Clears the table and the draft id together; the order type stays.
  void clearTableSession();

private:
  struct SyncChain {
    int generation = 0;
    SharedTask<void> last;
  };

  enum class ReloadKind { refresh, sync, quietSync };
  QCoro::Task<> reload(ReloadKind kind);
  SharedTask<void> startChainedSync(CatalogScope scope);
  static QCoro::Task<void> runChained(PosOrderTypesNotifier* self, Ref ref, std::shared_ptr<SyncChain> chain,
                                      SharedTask<void> previous, int generation, CatalogScope scope);
  QCoro::Task<void> performSync(Ref ref, std::shared_ptr<SyncChain> chain, int generation, CatalogScope scope);
  void apply(const std::vector<OrderType>& loaded, const CatalogScope& scope);

  std::shared_ptr<SyncChain> chain_ = std::make_shared<SyncChain>();
};

extern const NotifierProvider<PosOrderTypesNotifier> posOrderTypesProvider;

// The icon a screen shows for an order type.
enum class OrderTypeIcon { restaurant, shoppingBag, deliveryTruck, parcelBox, longReceipt };

// By the lower-cased code, then name, for each of "dine", "take", "deliver", "pick" in turn: restaurant,
// shopping bag, delivery truck, parcel box; a long receipt for anything else; a restaurant for none.
OrderTypeIcon orderTypeIcon(const std::optional<OrderType>& orderType);

}  // namespace orvo
