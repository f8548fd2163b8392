/*
 * Builds a table from the back end's tag record and answers whether it is occupied or available.
 * fromApi flattens the tag, gathers its status text, draft invoice id and invoices, and derives
 * the status from them at the end. The two questions weigh the same table differently: for
 * occupied a single sign is enough, while available goes by the raw status text whenever there is
 * one.
 */
#include "core/models/pos_table.h"

#include <QStringList>

#include <string_view>

#include "core/utils/iso_date_time.h"
#include "core/utils/json_readers.h"
#include "core/utils/table_invoice_body.h"

namespace orvo {
namespace {

QString normalizedRawStatus(const PosTable& table) {
  return table.rawStatus ? table.rawStatus->trimmed().toLower() : QString();
}

bool containsAny(const QString& text, const QStringList& words) {
  for (const QString& word : words) {
    if (text.contains(word)) return true;
  }
  return false;
}

// The creation time of an invoice from the first present "created", "created_at", "date_utc".
std::optional<QDateTime> createdAt(const Json& invoice) {
  const std::optional<QString> text = readOptionalText(invoice, {"created", "created_at", "date_utc"});
  if (!text) return std::nullopt;
  const std::optional<IsoDateTime> parsed = parseIsoDateTime(*text);
  if (!parsed) return std::nullopt;
  return parsed->toDateTime();
}

}  // namespace

PosTable PosTable::fromApi(const Json& record) {
  const Json tag = flattenTagRecord(record);
  PosTable table;
  table.name = readText(tag, {"name", "name_en"}, QStringLiteral("Table"));
  table.rawStatus = readOptionalText(tag, {"current_status", "status"});
  if (table.rawStatus && table.rawStatus->isEmpty()) table.rawStatus.reset();
  table.draftInvoiceId = resolveDraftInvoiceId(tag);

  // The first key that yields an invoice wins; the front of the invoices list is used only when
  // none does.
  for (std::string_view key : {"invoice", "current_invoice", "draft_invoice"}) {
    table.currentInvoice = pickInvoiceBody(firstPresentValue(tag, key));
    if (table.currentInvoice) break;
  }
  table.invoices = parseInvoicesList(firstPresentValue(tag, "invoices"));
  if (!table.currentInvoice && !table.invoices.empty()) table.currentInvoice = table.invoices.front();
  if (table.currentInvoice) table.since = createdAt(*table.currentInvoice);

  table.id = readText(record, "id", readText(tag, "id"));
  // This step follows the others because isPosTableOccupied reads the fields filled above. The
  // status is still free at this point, so the raw text, the draft id and the current invoice
  // decide.
  table.status = isPosTableOccupied(table) ? PosTableStatus::occupied : PosTableStatus::free;
  return table;
}

bool isPosTableOccupied(const PosTable& table) {
  static const QStringList kBusyWords = {
      QStringLiteral("booked"), QStringLiteral("occupied"), QStringLiteral("busy"),   QStringLiteral("reserved"),
      QStringLiteral("seated"), QStringLiteral("in_use"),   QStringLiteral("in use"), QStringLiteral("closed")};
  if (containsAny(normalizedRawStatus(table), kBusyWords)) return true;
  return (table.draftInvoiceId && !table.draftInvoiceId->isEmpty()) || table.currentInvoice.has_value() ||
         table.status == PosTableStatus::occupied;
}

bool isPosTableAvailable(const PosTable& table) {
  static const QStringList kFreeWords = {QStringLiteral("available"), QStringLiteral("free"),
                                         QStringLiteral("empty"), QStringLiteral("open"), QStringLiteral("vacant")};
  const QString status = normalizedRawStatus(table);
  // The raw text outranks the invoices: "available" on a table with a current invoice gives true
  // here and from isPosTableOccupied alike.
  if (!status.isEmpty()) return containsAny(status, kFreeWords);
  return table.status == PosTableStatus::free;
}

}  // namespace orvo
