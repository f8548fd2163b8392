#pragma once

// The dialog in which the cashier chooses the order type of the sale (dine in, take away, delivery, as the
// branch sets them up): the classic look as a centred blurred dialog, the modern one in the side panel.
// Both list the active order types in the given order, mark the one chosen now and answer the id of the
// one tapped (the chosen one too), or none when closed. Choosing it for the sale is the caller's.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/order_type.h"

class QWidget;

namespace orvo {

QCoro::Task<std::optional<QString>> showPosOrderTypePickerDialog(const QWidget* context, QList<OrderType> orderTypes,
                                                                 std::optional<QString> selectedOrderTypeId);
QCoro::Task<std::optional<QString>> showPosModernOrderTypeDialog(const QWidget* context, QList<OrderType> orderTypes,
                                                                 std::optional<QString> selectedOrderTypeId);

}  // namespace orvo
