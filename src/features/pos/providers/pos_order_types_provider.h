#pragma once

// The order context of the sale being built: the order type, the table the order is served at and the
// draft invoice the cart continues.
//
// This form holds the state and the operations that set and clear the table and the draft; loading the
// branch's order types (and choosing one after a load) comes with the order-type and table work, so the
// state starts as the empty one.
#include <QList>
#include <QString>

#include <optional>

#include "core/models/order_type.h"
#include "core/models/pos_table.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct PosOrderTypesState {
  QList<OrderType> orderTypes;  // active and inactive, in the cache's order
  std::optional<QString> selectedOrderTypeId;
  std::optional<PosTable> selectedTable;
  std::optional<QString> draftInvoiceId;  // the draft invoice the current cart continues
  bool loading = false;
  bool syncing = false;
  std::optional<QString> error;

  // No order types, nothing loading: the state without a company and branch.
  static PosOrderTypesState empty() { return {}; }

  QList<OrderType> activeOrderTypes() const;
  // The first active type with the selected id; an inactive selection counts as none.
  std::optional<OrderType> selectedOrderType() const;
  bool hasActiveDraft() const { return draftInvoiceId && !draftInvoiceId->isEmpty(); }

  bool operator==(const PosOrderTypesState&) const = default;
};

class PosOrderTypesNotifier : public Notifier<PosOrderTypesState> {
public:
  PosOrderTypesState build(Ref&) override { return PosOrderTypesState::empty(); }

  // Selects an active order type; the table is cleared when that type needs none. An unknown or
  // inactive id changes nothing.
  void selectOrderType(const QString& orderTypeId);
  // Sets the table (none clears it). The draft id is cleared unless the table carries a draft invoice id
  // that is not blank, in which case the current draft id is kept.
  void selectTable(std::optional<PosTable> table);
  // None or an empty id clears it.
  void setDraftInvoiceId(std::optional<QString> draftInvoiceId);
  // Clears the table and the draft id together; the order type stays.
  void clearTableSession();
};

inline const NotifierProvider<PosOrderTypesNotifier> posOrderTypesProvider{
    {.name = QStringLiteral("posOrderTypesProvider"), .tag = tenantScope(TenantScoped::posOrderTypes)}};

}  // namespace orvo
