#pragma once

// The one way the selling screens let the cashier choose the order's table: the table picker of the
// caller's look opens for the order's table, and its answer changes the sale. Clearing drops the order's
// table and its draft (the cart stays); a free table takes the order as it is, unless the order is an
// open draft of another table, which stays there while a new, empty order starts on it; an occupied table's
// open draft is loaded into the cart (with its order type, waiter, customer and custom-field values), the
// busy report around the load and its result handed to the caller. A closed picker, or a caller that went
// away meanwhile, changes nothing. Failures show as one red toast while the caller is still shown.
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/pos_table.h"
#include "features/pos/checkout/pos_checkout_result.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/tables_ui/table_picker_layout.h"

class QWidget;

namespace orvo {

class ProviderContainer;

// Opens a table picker over `context` for the order's table and answers its outcome.
using PosTablePickerOpener =
    std::function<QCoro::Task<TablePickerOutcome>(const QWidget* context, ProviderContainer& container,
                                                  std::optional<PosTable> selectedTable)>;

struct PosTablePickerFlowOptions {
  // True before an occupied table's draft is loaded, false once that ended (however it ended); never
  // called for the other answers.
  std::function<void(bool busy)> onBusyChanged;
  // Receives the result of loading an occupied table's draft, success or not, and is awaited.
  std::function<QCoro::Task<>(PosCheckoutResult result)> onCheckoutResult;
  // The modern table dialog instead of the classic picker.
  bool useModern = false;
  // The picker to open; the one of the look when none is given.
  PosTablePickerOpener picker;
};

QCoro::Task<> runPosTablePickerFlow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                    PosTablePickerFlowOptions options = {});

}  // namespace orvo
