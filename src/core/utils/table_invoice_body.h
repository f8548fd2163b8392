#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/utils/json.h"

namespace orvo {

// Reading the invoices a table (the back end's tag) carries, whatever shape they come in: a plain
// record, a JSON:API resource, or wrapped in "data" or "invoice". None of these fails on an unexpected
// shape.
//
// A flattened record is a JSON object whose JSON:API "attributes" were lifted to the top level together
// with the record's "id". A valid id is a value whose text form is neither empty nor "0".

// A tag record flattened: its "attributes" with the record's "id" over them (when it has one), or the
// record itself when it has no "attributes" object.
Json flattenTagRecord(const Json& record);
// The same for an invoice record.
Json flattenInvoiceRecord(const Json& record);

// Whether the object is itself an invoice: it has any of "items", "invoice_items", "lines", "irn",
// "invoice_type" (even when null), or it has "id" and any of "gross_amount", "net_amount",
// "payment_status".
bool looksLikeInvoice(const Json& object);

// The flattened invoice in a value: the object itself when it looks like an invoice; else what its
// "data" object holds; else what its "invoice" object holds. Nothing for anything else.
std::optional<Json> pickInvoiceBody(const Json& value);

// pickInvoiceBody of every element of a list, in order, leaving out elements that hold none; empty for
// anything that is not a list.
std::vector<Json> parseInvoicesList(const Json& value);
// The first invoice found in a list; nothing when none is.
std::optional<Json> firstInvoiceFromList(const Json& value);

// The invoice to continue on a table (a flattened tag record), first that applies:
//  1. the valid id ("id", else "invoice_id") of the invoice in "invoice", "current_invoice" or
//     "draft_invoice", tried in that order;
//  2. the first valid id of "draft_invoice_id", "invoice_id";
//  3. firstDraftIdFromInvoicesList of "invoices".
std::optional<QString> resolveDraftInvoiceId(const Json& flatTag);

// In a list of invoices: the valid id of the first invoice without an IRN ("irn" read as a whole
// number, where absent and non-numeric count as 0); else the valid id of the first invoice that has
// one; nothing otherwise.
std::optional<QString> firstDraftIdFromInvoicesList(const Json& value);

}  // namespace orvo
