#include "core/repositories/sale_in_flight_store.h"

#include "core/repositories/preference_write_error.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

QString saleInFlightKey() { return QString::fromLatin1(SaleInFlightStore::kPreferenceKey); }

std::string saleInFlightEntry(const QString& companyId, const QString& branchId, const QString& userId) {
  return (companyId.trimmed() + QLatin1Char('_') + branchId.trimmed() + QLatin1Char('_') + userId.trimmed())
      .toStdString();
}

Json saleTextOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

Json storedSales(const PreferenceStore& preferences) {
  const std::optional<QString> text = preferences.getString(saleInFlightKey());
  if (!text || text->isEmpty()) return Json::object();
  Json decoded = readJson(text->toStdString());
  if (!decoded.is_object()) return Json::object();
  return decoded;
}

QString keysHeardKey() { return QString::fromLatin1(SaleInFlightStore::kKeysHeardPreferenceKey); }

Json storedKeysHeard(const PreferenceStore& preferences) {
  const std::optional<QString> text = preferences.getString(keysHeardKey());
  if (!text || text->isEmpty()) return Json::object();
  Json decoded = readJson(text->toStdString());
  return decoded.is_object() ? decoded : Json::object();
}

QString newestInvoiceKey() { return QString::fromLatin1(SaleInFlightStore::kNewestInvoicePreferenceKey); }

std::string branchEntry(const QString& companyId, const QString& branchId) {
  return (companyId.trimmed() + QLatin1Char('_') + branchId.trimmed()).toStdString();
}

Json storedObject(const PreferenceStore& preferences, const QString& key) {
  const std::optional<QString> text = preferences.getString(key);
  if (!text || text->isEmpty()) return Json::object();
  Json decoded = readJson(text->toStdString());
  return decoded.is_object() ? decoded : Json::object();
}

std::optional<qint64> invoiceNumber(const QString& id) {
  bool ok = false;
  const qint64 number = id.trimmed().toLongLong(&ok);
  if (!ok || number < 1) return std::nullopt;
  return number;
}

void storeSales(PreferenceStore& preferences, const Json& sales) {
  if (!preferences.setString(saleInFlightKey(), QString::fromStdString(sales.dump()))) {
    throw PreferenceWriteError(saleInFlightKey());
  }
}

}  // namespace

Json SaleInFlight::items() const {
  const auto found = body.find("items");
  if (found == body.end() || !found->is_array()) return Json::array();
  return *found;
}

Json SaleInFlight::toJson() const {
  Json json = Json::object();
  json["company_id"] = companyId.toStdString();
  json["branch_id"] = branchId.toStdString();
  json["user_id"] = userId.toStdString();
  json["started_at"] = startedAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
  json["draft_id"] = saleTextOrNull(draftId);
  json["previous_invoice_id"] = saleTextOrNull(previousInvoiceId);
  json["newest_known_invoice_id"] = saleTextOrNull(newestKnownInvoiceId);
  json["idempotency_key"] = idempotencyKey.toStdString();
  json["keys_heard"] = keysHeard;
  json["body"] = body;
  json["payment_method"] = paymentMethod.toStdString();
  json["payment_status"] = paymentStatus.toStdString();
  json["cash_paid"] = cashPaid ? Json(*cashPaid) : Json();
  json["table_name"] = saleTextOrNull(tableName);
  json["waiter_name"] = saleTextOrNull(waiterName);
  json["order_type_name"] = saleTextOrNull(orderTypeName);
  json["print_receipt"] = printReceipt;
  json["print_kitchen"] = printKitchen;
  json["open_cash_drawer"] = openCashDrawer;
  json["kitchen_wanted"] = kitchenWanted;
  json["kitchen_key"] = kitchenKey.toStdString();
  Json sent = Json::object();
  for (const auto& [signature, quantity] : kitchenSent) sent[signature.toStdString()] = quantity;
  json["kitchen_sent"] = std::move(sent);
  return json;
}

std::optional<SaleInFlight> SaleInFlight::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  SaleInFlight sale;
  sale.companyId = readTrimmedText(json, "company_id");
  sale.branchId = readTrimmedText(json, "branch_id");
  sale.userId = readTrimmedText(json, "user_id");
  sale.startedAt = QDateTime::fromString(readTrimmedText(json, "started_at"), Qt::ISODateWithMs);
  const auto body = json.find("body");
  if (sale.companyId.isEmpty() || sale.branchId.isEmpty() || !sale.startedAt.isValid() || body == json.end() ||
      !body->is_object()) {
    return std::nullopt;
  }
  sale.startedAt = sale.startedAt.toUTC();
  sale.body = *body;
  sale.draftId = readNonBlankText(json, "draft_id");
  sale.previousInvoiceId = readNonBlankText(json, "previous_invoice_id");
  sale.newestKnownInvoiceId = readNonBlankText(json, "newest_known_invoice_id");
  sale.idempotencyKey = readTrimmedText(json, "idempotency_key");
  sale.keysHeard = json.value("keys_heard", false) == true;
  sale.paymentMethod = readText(json, "payment_method");
  sale.paymentStatus = readText(json, "payment_status");
  sale.cashPaid = numberOf(json, "cash_paid");
  sale.tableName = readNonBlankText(json, "table_name");
  sale.waiterName = readNonBlankText(json, "waiter_name");
  sale.orderTypeName = readNonBlankText(json, "order_type_name");
  sale.printReceipt = json.value("print_receipt", true) == true;
  sale.printKitchen = json.value("print_kitchen", false) == true;
  sale.openCashDrawer = json.value("open_cash_drawer", true) == true;
  sale.kitchenWanted = json.value("kitchen_wanted", false) == true;
  sale.kitchenKey = readText(json, "kitchen_key");
  const auto sent = json.find("kitchen_sent");
  if (sent != json.end() && sent->is_object()) {
    for (const auto& [signature, quantity] : sent->items()) {
      if (quantity.is_number()) sale.kitchenSent.emplace_back(QString::fromStdString(signature), quantity.get<double>());
    }
  }
  return sale;
}

SaleInFlightStore::SaleInFlightStore(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

std::optional<SaleInFlight> SaleInFlightStore::read(const QString& companyId, const QString& branchId,
                                                    const QString& userId) const {
  const Json sales = storedSales(*preferences_);
  const auto found = sales.find(saleInFlightEntry(companyId, branchId, userId));
  if (found == sales.end()) return std::nullopt;
  return SaleInFlight::fromJson(*found);
}

void SaleInFlightStore::write(const SaleInFlight& sale) {
  Json sales = storedSales(*preferences_);
  sales[saleInFlightEntry(sale.companyId, sale.branchId, sale.userId)] = sale.toJson();
  storeSales(*preferences_, sales);
}

void SaleInFlightStore::clear(const QString& companyId, const QString& branchId, const QString& userId) {
  Json sales = storedSales(*preferences_);
  if (sales.erase(saleInFlightEntry(companyId, branchId, userId)) == 0) return;
  storeSales(*preferences_, sales);
}

bool SaleInFlightStore::keysHeard(const QString& companyId, const QString& branchId) const {
  const Json heard = storedKeysHeard(*preferences_);
  const auto found = heard.find((companyId.trimmed() + QLatin1Char('_') + branchId.trimmed()).toStdString());
  return found != heard.end() && *found == true;
}

void SaleInFlightStore::rememberKeysHeard(const QString& companyId, const QString& branchId, bool heard) {
  if (keysHeard(companyId, branchId) == heard) return;
  Json all = storedKeysHeard(*preferences_);
  all[(companyId.trimmed() + QLatin1Char('_') + branchId.trimmed()).toStdString()] = heard;
  if (!preferences_->setString(keysHeardKey(), QString::fromStdString(all.dump()))) {
    throw PreferenceWriteError(keysHeardKey());
  }
}

std::optional<QString> SaleInFlightStore::newestInvoice(const QString& companyId, const QString& branchId) const {
  const Json all = storedObject(*preferences_, newestInvoiceKey());
  const auto found = all.find(branchEntry(companyId, branchId));
  if (found == all.end() || !found->is_string()) return std::nullopt;
  const QString id = QString::fromStdString(found->get<std::string>()).trimmed();
  if (id.isEmpty()) return std::nullopt;
  return id;
}

void SaleInFlightStore::rememberNewestInvoice(const QString& companyId, const QString& branchId,
                                              const QString& invoiceId) {
  const QString id = invoiceId.trimmed();
  if (id.isEmpty()) return;
  const std::optional<QString> kept = newestInvoice(companyId, branchId);
  if (kept && *kept == id) return;
  if (kept) {
    const std::optional<qint64> keptNumber = invoiceNumber(*kept);
    const std::optional<qint64> number = invoiceNumber(id);
    if (keptNumber && number && *number < *keptNumber) return;
  }
  Json all = storedObject(*preferences_, newestInvoiceKey());
  all[branchEntry(companyId, branchId)] = id.toStdString();
  if (!preferences_->setString(newestInvoiceKey(), QString::fromStdString(all.dump()))) {
    throw PreferenceWriteError(newestInvoiceKey());
  }
}

}  // namespace orvo
