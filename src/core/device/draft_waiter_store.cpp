/*
 * Keeps draft-to-waiter choices as entries of one JSON object held in a single preference. Saving
 * and forgetting read the whole object, change one entry and write it all back, while reading
 * parses it afresh, so no copy in memory can go stale. All three build the entry name the same
 * way.
 */
#include "core/device/draft_waiter_store.h"

#include "core/device/stored_json_object.h"
#include "core/models/json_writers.h"
#include "core/utils/number_parsing.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

namespace {

QString storageKey() { return QString::fromLatin1(DraftWaiterStore::kKey); }

// Trimming happens here for each caller, so " 88 " and "88" name the same draft: company 3, branch
// 12 and draft 88 give "3_12_88".
std::string entryName(const QString& companyId, const QString& branchId, const QString& draftId) {
  return (companyId.trimmed() + QLatin1Char('_') + branchId.trimmed() + QLatin1Char('_') + draftId.trimmed())
      .toStdString();
}

}  // namespace

DraftWaiterStore::DraftWaiterStore(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

void DraftWaiterStore::save(const QString& companyId, const QString& branchId, const QString& draftId,
                            const PosWaiter& waiter) {
  if (draftId.trimmed().isEmpty()) return;
  const std::optional<qint64> waiterId = parseWholeNumber(waiter.id);
  if (!waiterId || *waiterId < 1) return;

  Json person = Json::object();
  // The id goes in as a JSON number, although the waiter carries it as text.
  person["id"] = *waiterId;
  person["name"] = jsonText(waiter.name);
  if (waiter.nameAr && !waiter.nameAr->trimmed().isEmpty()) person["name_ar"] = jsonText(*waiter.nameAr);
  if (!waiter.code.trimmed().isEmpty()) person["code"] = jsonText(waiter.code);
  Json entry = Json::object();
  entry["waiter_id"] = *waiterId;
  entry["waiter"] = std::move(person);

  // A missing or unreadable record starts as an empty object; otherwise the other drafts' entries
  // are carried over.
  Json record = readStoredObject(*preferences_, storageKey()).value_or(Json::object());
  record[entryName(companyId, branchId, draftId)] = std::move(entry);
  writeStoredJson(*preferences_, storageKey(), record);
}

std::optional<Json> DraftWaiterStore::read(const QString& companyId, const QString& branchId,
                                           const QString& draftId) const {
  const std::optional<Json> record = readStoredObject(*preferences_, storageKey());
  if (!record) return std::nullopt;
  const auto it = record->find(entryName(companyId, branchId, draftId));
  // An entry that is not an object counts as absent, so callers can look up fields without
  // checking the type.
  if (it == record->end() || !it->is_object()) return std::nullopt;
  return *it;
}

void DraftWaiterStore::forget(const QString& companyId, const QString& branchId, const QString& draftId) {
  std::optional<Json> record = readStoredObject(*preferences_, storageKey());
  if (!record || record->erase(entryName(companyId, branchId, draftId)) == 0) return;
  writeStoredJson(*preferences_, storageKey(), *record);
}

}  // namespace orvo
