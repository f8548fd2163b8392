#include "features/pos/providers/pos_order_types_provider.h"

namespace orvo {

QList<OrderType> PosOrderTypesState::activeOrderTypes() const {
  QList<OrderType> active;
  for (const OrderType& type : orderTypes) {
    if (type.isActive) active.append(type);
  }
  return active;
}

std::optional<OrderType> PosOrderTypesState::selectedOrderType() const {
  if (!selectedOrderTypeId) return std::nullopt;
  for (const OrderType& type : orderTypes) {
    if (type.isActive && type.id == *selectedOrderTypeId) return type;
  }
  return std::nullopt;
}

void PosOrderTypesNotifier::selectOrderType(const QString& orderTypeId) {
  PosOrderTypesState next = state();
  std::optional<OrderType> chosen;
  for (const OrderType& type : next.orderTypes) {
    if (type.isActive && type.id == orderTypeId) {
      chosen = type;
      break;
    }
  }
  if (!chosen) return;
  next.selectedOrderTypeId = orderTypeId;
  if (!chosen->requiresTable) next.selectedTable.reset();
  setState(std::move(next));
}

void PosOrderTypesNotifier::selectTable(std::optional<PosTable> table) {
  PosOrderTypesState next = state();
  const bool tableHasDraft = table && table->draftInvoiceId && !table->draftInvoiceId->trimmed().isEmpty();
  next.selectedTable = std::move(table);
  if (!tableHasDraft) next.draftInvoiceId.reset();
  setState(std::move(next));
}

void PosOrderTypesNotifier::setDraftInvoiceId(std::optional<QString> draftInvoiceId) {
  PosOrderTypesState next = state();
  if (draftInvoiceId && !draftInvoiceId->isEmpty()) {
    next.draftInvoiceId = std::move(draftInvoiceId);
  } else {
    next.draftInvoiceId.reset();
  }
  setState(std::move(next));
}

void PosOrderTypesNotifier::clearTableSession() {
  PosOrderTypesState next = state();
  next.selectedTable.reset();
  next.draftInvoiceId.reset();
  setState(std::move(next));
}

}  // namespace orvo
