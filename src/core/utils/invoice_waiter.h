#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/models/pos_table.h"
#include "core/utils/json.h"

namespace orvo {

// Puts an invoice's waiter in one place: "waiter_id" (an integer above 0) and "waiter" (an object with
// at least "id" and "name"), wherever the back end named it: under a waiter-id key, in a nested waiter
// object, in the JSON:API "data" record, or in its "relationships" and the "included" records.
// Nothing here changes its inputs or fails on an unexpected shape.

// The waiter id of an object: the first of "waiter_id", "waiterId", "pos_waiter_id", "posWaiterId"
// that reads as a whole number above 0 (blanks around a text allowed; 5.0 and letters read as 0);
// else the "id" of the first present "waiter", "pos_waiter", "posWaiter" object (flattened); 0 or
// below when there is none.
qint64 invoiceWaiterId(const Json& object);

// A copy of the target with the source's waiter: "waiter_id" when the source has one, and "waiter" as
// a copy of the source's "waiter" object, or else built from the source's id, "name", "name_ar" and
// "code" when the source has an id and a name.
Json copyWaiterFields(const Json& source, const Json& target);

// The included index of a JSON:API answer: "type:id" (texts as given, both non-empty) to the record
// as it stands; a later duplicate replaces an earlier one. Empty for anything that is not a list.
using WaiterIncludedIndex = QHash<QString, Json>;
WaiterIncludedIndex buildWaiterIncludedIndex(const Json& included);

// The waiter a record's "relationships" name under "waiter", "pos_waiter" or "posWaiter", looked up in
// the index (by its own type, then as "waiter", "pos_waiter" and "pos-waiters"): the included record
// flattened with its id under "id", or only {"id": id} when it is not included.
std::optional<Json> waiterFromRelationships(const Json& record, const WaiterIncludedIndex& index);

// A waiter source in a whole answer: the body, its "data" and its "data"'s "data", each flattened,
// the first that has a waiter; a candidate without waiter fields of its own whose relationships name
// a waiter with an id above 0 gets that waiter as its "waiter_id" and "waiter".
std::optional<Json> waiterFromJsonApi(const Json& body);

// A copy of the first object of a list; nothing otherwise.
std::optional<Json> firstRawInvoice(const Json& value);

// The invoice with its waiter completed: from `fallback` (flattened) when the invoice has none, then
// from `apiBody` (the whole answer of an invoice request) when it still has none. Always a copy.
Json mergeInvoiceWaiterFields(const Json& invoice, const std::optional<Json>& apiBody = std::nullopt,
                              const std::optional<Json>& fallback = std::nullopt);

// The table with its current invoice carrying the waiter named in the tag record it was read from; the
// table unchanged when neither names one.
PosTable attachTableInvoiceWaiter(const PosTable& table, const Json& tagRecord);

}  // namespace orvo
