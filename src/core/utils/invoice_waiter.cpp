/*
 * Finds an invoice's waiter and copies it into the "waiter_id" and "waiter" members.
 * mergeInvoiceWaiterFields tries the invoice itself, then the fallback, then the API body, and
 * hasWaiter decides whether the next source is needed. For the body, waiterFromJsonApi indexes the
 * included records once and passes that index to waiterFromRelationships for each candidate.
 * attachTableInvoiceWaiter applies the merge to a table's current invoice.
 */
#include "core/utils/invoice_waiter.h"

#include <QStringList>

#include <string_view>
#include <vector>

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/table_invoice_body.h"

namespace orvo {
namespace {

bool hasWaiter(const Json& object) { return invoiceWaiterId(object) > 0; }

}  // namespace

qint64 invoiceWaiterId(const Json& object) {
  for (std::string_view key : {"waiter_id", "waiterId", "pos_waiter_id", "posWaiterId"}) {
    // An id that does not read becomes 0 and lets the next key be tried.
    const qint64 id = wholeNumberOf(firstPresentValue(object, key)).value_or(0);
    if (id > 0) return id;
  }
  const Json& waiter = firstPresentValue(object, {"waiter", "pos_waiter", "posWaiter"});
  // Only the first present of the three keys is looked at: if it holds something other than an
  // object, the later ones are not tried.
  if (!waiter.is_object()) return 0;
  // This id is not checked for being above 0, so callers must compare with > 0 and not with != 0.
  return wholeNumberOf(flattenInvoiceRecord(waiter), "id").value_or(0);
}

Json copyWaiterFields(const Json& source, const Json& target) {
  Json out = target.is_object() ? target : Json::object();
  const qint64 id = invoiceWaiterId(source);
  // Without an id in the source, a "waiter_id" already in the target stays.
  if (id > 0) out["waiter_id"] = id;
  const Json& waiter = firstPresentObjectValue(source, "waiter");
  if (waiter.is_object()) {
    out["waiter"] = waiter;
  } else if (const Json* name = firstPresent(source, "name"); id > 0 && name) {
    // A source that is itself the waiter's record, or a flat one, has no "waiter" object: id 7
    // with a name and a code becomes a "waiter" of those three members.
    Json built = Json::object();
    built["id"] = id;
    built["name"] = *name;
    for (const char* key : {"name_ar", "code"}) {
      if (const Json* value = firstPresent(source, key)) built[key] = *value;
    }
    out["waiter"] = std::move(built);
  }
  return out;
}

WaiterIncludedIndex buildWaiterIncludedIndex(const Json& included) {
  WaiterIncludedIndex index;
  if (!included.is_array()) return index;
  for (const Json& element : included) {
    if (!element.is_object()) continue;
    const QString type = readText(element, "type");
    const QString id = readText(element, "id");
    if (type.isEmpty() || id.isEmpty()) continue;
    // Must match the form of the lookup keys in waiterFromRelationships, such as "waiter:7".
    index.insert(type + u':' + id, element);
  }
  return index;
}

std::optional<Json> waiterFromRelationships(const Json& record, const WaiterIncludedIndex& index) {
  const Json& relationships = firstPresentObjectValue(record, "relationships");
  if (!relationships.is_object()) return std::nullopt;
  for (std::string_view name : {"waiter", "pos_waiter", "posWaiter"}) {
    const Json& data = firstPresentObjectValue(firstPresentObjectValue(relationships, name), "data");
    // A relationship whose "data" is a list or is missing is passed over, and the next name is
    // tried.
    if (!data.is_object()) continue;
    const QString id = readText(data, "id");
    if (id.isEmpty()) continue;

    // Tried in order, the stated type first; the fixed types cover included records filed under
    // another type than the relationship gives.
    const QStringList keys = {readText(data, "type", QStringLiteral("waiter")) + u':' + id,
                              QStringLiteral("waiter:") + id, QStringLiteral("pos_waiter:") + id,
                              QStringLiteral("pos-waiters:") + id};
    const Json* found = nullptr;
    for (const QString& key : keys) {
      const auto it = index.constFind(key);
      if (it != index.constEnd()) {
        found = &*it;
        break;
      }
    }
    // The first relationship with an id settles the answer, even when its record is not included;
    // the later names are not tried.
    if (!found) return Json{{"id", id.toStdString()}};

    const Json& attributes = firstPresentObjectValue(*found, "attributes");
    if (!attributes.is_object()) return flattenInvoiceRecord(*found);
    Json waiter = attributes;
    const Json* ownId = firstPresent(*found, "id");
    // JSON:API keeps the id beside the attributes, so it is put in here, replacing any "id" among
    // them.
    waiter["id"] = ownId ? *ownId : Json(id.toStdString());
    return flattenInvoiceRecord(waiter);
  }
  return std::nullopt;
}

std::optional<Json> waiterFromJsonApi(const Json& body) {
  const WaiterIncludedIndex index = buildWaiterIncludedIndex(firstPresentValue(body, "included"));
  // Ordered from the outside in, so the whole body is preferred to the records nested in it.
  std::vector<Json> candidates;
  if (body.is_object()) candidates.push_back(body);
  const Json& data = firstPresentObjectValue(body, "data");
  if (data.is_object()) {
    candidates.push_back(data);
    const Json& inner = firstPresentObjectValue(data, "data");
    if (inner.is_object()) candidates.push_back(inner);
  }
  for (const Json& candidate : candidates) {
    const std::optional<Json> related = waiterFromRelationships(candidate, index);
    Json flat = flattenInvoiceRecord(candidate);
    // Waiter fields of the candidate's own win over its relationships.
    if (hasWaiter(flat)) return flat;
    // A waiter named only through the relationships: its own record carries its id under "id".
    if (related) {
      const qint64 id = wholeNumberOf(*related, "id").value_or(0);
      if (id > 0) {
        flat["waiter_id"] = id;
        flat["waiter"] = *related;
        return flat;
      }
    }
  }
  return std::nullopt;
}

std::optional<Json> firstRawInvoice(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  for (const Json& element : value) {
    if (element.is_object()) return element;
  }
  return std::nullopt;
}

Json mergeInvoiceWaiterFields(const Json& invoice, const std::optional<Json>& apiBody,
                              const std::optional<Json>& fallback) {
  Json merged = invoice.is_object() ? invoice : Json::object();
  if (!hasWaiter(merged) && fallback) merged = copyWaiterFields(flattenInvoiceRecord(*fallback), merged);
  // Checked again because the fallback may have supplied a waiter by now. If the body names none
  // either, the merged copy is returned as it is.
  if (!hasWaiter(merged) && apiBody) {
    if (const std::optional<Json> source = waiterFromJsonApi(*apiBody)) return copyWaiterFields(*source, merged);
  }
  return merged;
}

PosTable attachTableInvoiceWaiter(const PosTable& table, const Json& tagRecord) {
  const Json tag = flattenTagRecord(tagRecord);
  std::optional<Json> raw;
  for (std::string_view key : {"invoice", "current_invoice", "draft_invoice"}) {
    const Json& value = firstPresentObjectValue(tag, key);
    if (value.is_object()) {
      raw = value;
      break;
    }
  }
  if (!raw) raw = firstRawInvoice(firstPresentValue(tag, "invoices"));
  if (!raw && !table.currentInvoice) return table;

  // The current invoice is also the fallback, so a waiter that shows only once it is flattened is
  // found before the tag's invoice is asked.
  const Json merged =
      mergeInvoiceWaiterFields(table.currentInvoice.value_or(Json::object()), raw, table.currentInvoice);
  // Returning the table here keeps an absent current invoice absent instead of setting an empty
  // object.
  if (!hasWaiter(merged)) return table;
  PosTable out = table;
  out.currentInvoice = merged;
  return out;
}

}  // namespace orvo
