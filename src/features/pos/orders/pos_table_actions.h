#pragma once

// What the table pickers do to a restaurant table's open bills: release the table (its drafts stay drafts,
// without the table), send its open orders to the kitchen again, and print its open bill as an unpaid
// draft receipt; and the readers the table tiles use (the drafts a table holds, a draft's total, since
// when the table is occupied and the short duration text).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/models/pos_table.h"
#include "core/utils/json.h"
#include "platform/reactive/provider.h"

namespace orvo {

class Clock;

// The answer of a table action: the text shown to the cashier and whether it worked.
struct PosTableActionResult {
  QString message;
  bool ok = false;

  bool operator==(const PosTableActionResult&) const = default;
};

class PosTableActionsService {
public:
  // A ref of a provider that lives as long as the container (posTableActionsProvider's own).
  explicit PosTableActionsService(Ref ref);

  // Releases every draft of the table (each saved again as a draft without the table), then refreshes the
  // table board: "Table released. Open bill cleared (N draft[s]).". Stops at the first failure (drafts
  // released so far stay released, the board is not refreshed) and answers its text.
  QCoro::Task<PosTableActionResult> releaseTable(PosTable table);
  // Each draft of the table as a whole kitchen ticket on the kitchen printers (else the receipt printers):
  // "Printed kitchen order for N draft[s] on M printer[s].". A failure loading the saved printers reaches
  // the caller.
  QCoro::Task<PosTableActionResult> printKitchenOrder(PosTable table);
  // The table's first draft as an unpaid bill with the receipt template: "Draft bill sent to printer.". A
  // failure of the template lookup reaches the caller.
  QCoro::Task<PosTableActionResult> printDraftBill(PosTable table);

private:
  Ref ref_;
};

namespace providers {
std::shared_ptr<PosTableActionsService> buildPosTableActionsService(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<PosTableActionsService>> posTableActionsProvider;

// The distinct draft invoice ids the table holds, in the order first met: without a current invoice its
// own draft id; else the current invoice's id and every listed invoice's id, each only while its "irn"
// reads as 0 (absent or not a whole number counts as 0). Blank ids and "0" never count.
QStringList getDraftInvoiceIdsToRelease(const PosTable& table);

// The first of "gross_amount", "total", "grand_total", "total_amount", "net_amount" present, not blank and
// finite, else "subtotal" + "total_vat", with two decimals; none without either.
std::optional<QString> draftInvoiceTotalDisplay(const std::optional<Json>& invoice);

// The first of "created", "created_at", "date_utc" that reads as a date-time.
std::optional<QDateTime> draftInvoiceBookedAt(const std::optional<Json>& invoice);

// The short time since the table was taken (its since-time, else its current invoice's booking); "" when
// neither is known.
QString occupiedDurationLabel(const PosTable& table);
QString occupiedDurationLabel(const PosTable& table, const Clock& clock);

// "< 1 min", "N min", "Nh", "Nh Mm", "Nd Hh" by the whole minutes (a negative duration counts as 0).
QString formatOccupiedShort(std::chrono::milliseconds duration);

// The same steps with the units of the screen's language ("pos.duration.*"), as the tiles show them.
QString occupiedDurationText(const PosTable& table);
QString formatOccupiedShortText(std::chrono::milliseconds duration);

}  // namespace orvo
