/*
 * Finds invoices inside differently wrapped JSON and works out which one a table should continue.
 * The list functions and the id lookups all go through pickInvoiceBody, which unwraps a value step
 * by step and flattens the invoice it finds. Ids are then read from the flattened body through
 * validId, so a missing or zero id makes a lookup move on to its next source.
 */
#include "core/utils/table_invoice_body.h"

#include <string_view>

#include "core/utils/api_json.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

// The text form of a valid id, or nothing.
std::optional<QString> validId(const Json& value) {
  if (value.is_null()) return std::nullopt;
  QString text = jsonTextForm(value);
  if (text.isEmpty() || text == u"0") return std::nullopt;
  return text;
}

// "id", or "invoice_id" only when "id" is absent.
std::optional<QString> invoiceIdOf(const Json& invoice) {
  const Json* id = firstPresent(invoice, "id");
  if (id) return validId(*id);
  return validId(firstPresentValue(invoice, "invoice_id"));
}

}  // namespace

Json flattenTagRecord(const Json& record) { return ApiJson::flattenRecord(record); }

Json flattenInvoiceRecord(const Json& record) { return ApiJson::flattenRecord(record); }

bool looksLikeInvoice(const Json& object) {
  if (!object.is_object()) return false;
  for (std::string_view key : {"items", "invoice_items", "lines", "irn", "invoice_type"}) {
    if (hasMember(object, key)) return true;
  }
  if (!hasMember(object, "id")) return false;
  for (std::string_view key : {"gross_amount", "net_amount", "payment_status"}) {
    if (hasMember(object, key)) return true;
  }
  return false;
}

std::optional<Json> pickInvoiceBody(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  // Tested before unwrapping, so the outermost object that looks like an invoice wins, even when
  // it has a "data" or "invoice" member of its own.
  if (looksLikeInvoice(value)) return flattenInvoiceRecord(value);
  const Json& data = firstPresentValue(value, "data");
  if (data.is_object()) {
    // A "data" object without an invoice does not end the search; "invoice" is still tried. Each
    // call goes one object deeper, so {"data": {"invoice": {"items": []}}} takes three calls.
    if (std::optional<Json> body = pickInvoiceBody(data)) return body;
  }
  const Json& invoice = firstPresentValue(value, "invoice");
  if (invoice.is_object()) return pickInvoiceBody(invoice);
  return std::nullopt;
}

std::vector<Json> parseInvoicesList(const Json& value) {
  std::vector<Json> out;
  if (!value.is_array()) return out;
  for (const Json& element : value) {
    // Skipped elements leave no gap, so positions in the result need not match those in the input
    // list.
    if (std::optional<Json> body = pickInvoiceBody(element)) out.push_back(std::move(*body));
  }
  return out;
}

std::optional<Json> firstInvoiceFromList(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  for (const Json& element : value) {
    if (std::optional<Json> body = pickInvoiceBody(element)) return body;
  }
  return std::nullopt;
}

std::optional<QString> resolveDraftInvoiceId(const Json& flatTag) {
  for (std::string_view key : {"invoice", "current_invoice", "draft_invoice"}) {
    const std::optional<Json> body = pickInvoiceBody(firstPresentValue(flatTag, key));
    if (!body) continue;
    // An invoice without a valid id does not stop the search; the next key is tried.
    if (std::optional<QString> id = invoiceIdOf(*body)) return id;
  }
  for (std::string_view key : {"draft_invoice_id", "invoice_id"}) {
    if (std::optional<QString> id = validId(firstPresentValue(flatTag, key))) return id;
  }
  return firstDraftIdFromInvoicesList(firstPresentValue(flatTag, "invoices"));
}

std::optional<QString> firstDraftIdFromInvoicesList(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::optional<QString> firstWithId;
  for (const Json& element : value) {
    const std::optional<Json> body = pickInvoiceBody(element);
    if (!body) continue;
    std::optional<QString> id = invoiceIdOf(*body);
    if (!id) continue;
    // For invoice 7 with "irn" 5 followed by invoice 8 without one, 7 is only remembered and 8 is
    // returned. If 8 were missing, the loop would end and 7 would be returned.
    if (wholeNumberOf(*body, "irn").value_or(0) == 0) return id;
    if (!firstWithId) firstWithId = std::move(id);
  }
  return firstWithId;
}

}  // namespace orvo
