/*
 * Keeps the last ticket's text under one preference key and, under a second, a JSON object with
 * its order and one id and text entry per printer. A save reads that object back first and carries
 * its entries over only when the order matches, then hands both values over in one call.
 */
#include "core/printing/service/last_kitchen_slip_storage.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/printing/category_kot_routing.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/utils/json_readers.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

namespace {

// The order a ticket belongs to: its reference.
QString orderOf(const QString& text) {
  const std::optional<ParsedKitchenSlipV2> parsed = parseKitchenSlipV2(text);
  return parsed ? parsed->kot.trimmed() : QString();
}

Json readKept(const PreferenceStore& preferences) {
  const std::optional<QString> text = preferences.getString(QString::fromLatin1(LastKitchenSlipStorage::kByPrinterKey));
  if (!text) return Json::object();
  const Json kept = readJson(text->toStdString());
  // save() calls value() on the result, which throws on anything but an object.
  return kept.is_object() ? kept : Json::object();
}

}  // namespace

LastKitchenSlipStorage::LastKitchenSlipStorage(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

void LastKitchenSlipStorage::save(const QString& text, const QList<SavedPrinterDevice>& printers) {
  const QString order = orderOf(text);
  QList<std::pair<QString, QString>> entries;
  // With nothing kept the default is null, which equals no string, not even an empty order, so the
  // list starts empty.
  if (readKept(*preferences_).value("order", Json()) == Json(order.toStdString())) entries = readByPrinter();
  for (const SavedPrinterDevice& printer : printers) {
    QString id = CategoryKotRouting::normalizeId(printer.id);
    if (id.isEmpty()) id = printer.id.trimmed();
    if (id.isEmpty()) continue;
    const auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == id; });
    if (same != entries.end()) {
      // Replacing in place keeps the first-sent order: with A and B kept, a ticket of the same
      // order for B and C leaves A's text, changes B's and appends C.
      same->second = text;
    } else {
      entries.append({id, text});
    }
  }
  Json list = Json::array();
  for (const auto& [id, ticket] : entries) list.push_back(Json{{"id", id.toStdString()}, {"text", ticket.toStdString()}});
  const Json kept{{"order", order.toStdString()}, {"printers", list}};
  std::string written;
  try {
    written = writeJson(kept);
  } catch (...) {
    // The whole text is still stored when the JSON cannot be written; the empty object reads back
    // as no entries.
    written = "{}";
  }
  preferences_->setStringsSoon(
      {{QString::fromLatin1(kKey), text}, {QString::fromLatin1(kByPrinterKey), QString::fromStdString(written)}});
}

std::optional<QString> LastKitchenSlipStorage::read() const { return preferences_->getString(QString::fromLatin1(kKey)); }

QList<std::pair<QString, QString>> LastKitchenSlipStorage::readByPrinter() const {
  QList<std::pair<QString, QString>> entries;
  const Json kept = readKept(*preferences_);
  const Json* list = firstPresent(kept, "printers");
  if (!list || !list->is_array()) return entries;
  for (const Json& entry : *list) {
    const Json* id = firstPresent(entry, "id");
    const Json* text = firstPresent(entry, "text");
    // Drops only the malformed entry, and checks the types first because get() throws on a
    // non-string.
    if (!id || !text || !id->is_string() || !text->is_string()) continue;
    entries.append({QString::fromStdString(id->get<std::string>()), QString::fromStdString(text->get<std::string>())});
  }
  return entries;
}

}  // namespace orvo
