/*
 * Reads one ledger row from a back-end object and recognises opening-cash rows. Text that is
 * absent or blank leaves the defaults of type and label in place.
 */
#include "core/models/cashier_session_transaction.h"

#include "core/utils/iso_date_time.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"

namespace orvo {

CashierSessionTransaction CashierSessionTransaction::fromApi(const Json& row) {
  CashierSessionTransaction t;
  if (!row.is_object()) return t;
  t.occurredAt = isoDateTimeOf(firstPresentValue(row, {"occurred_at", "created_at", "at"}));

  // A JSON integer is taken as it stands, so 0 or -5 is kept, while the text "0" leaves the id
  // absent and the text "12" gives 12.
  if (const Json* id = firstPresent(row, "id")) {
    const std::optional<qint64> number = wholeNumberOf(*id);
    if (id->is_number_integer()) {
      t.id = number;
    } else if (number && *number >= 1) {
      t.id = number;
    }
  }

  if (const QString type = readTrimmedText(row, "type"); !type.isEmpty()) t.type = type;
  // A row without a label shows its type; with neither, the default dash stays.
  if (const QString label = readTrimmedText(row, {"label", "type"}); !label.isEmpty()) t.label = label;
  t.method = readNonBlankText(row, {"method", "payment_method"});
  t.reference = readNonBlankText(row, {"reference", "invoice_id", "ref"});
  t.note = readNonBlankText(row, {"note", "description"});
  t.amount = parseMoney(firstPresentValue(row, "amount"));
  t.cashEffect = parseMoney(firstPresentValue(row, {"cash_effect", "cashEffect"}));
  t.runningCash = parseMoney(firstPresentValue(row, {"running_cash", "runningCash"}));
  return t;
}

// The label is tested too, so a row of another type labelled "Opening Cash" also keeps the session
// from adding a second opening row.
bool CashierSessionTransaction::isOpening() const {
  return type.toLower().contains(QLatin1String("opening")) || label.toLower().contains(QLatin1String("opening"));
}

}  // namespace orvo
