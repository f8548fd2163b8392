/*
 * Remembers a positive order type id per company and branch, with all pairs sharing one JSON
 * object in the preference store. A write decodes the whole object, changes one member and stores
 * it all back, so the choices of other branches survive.
 */
#include "core/device/primary_order_type_storage.h"

#include "core/device/stored_json_object.h"
#include "core/utils/json_numbers.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

namespace {

QString primaryOrderTypeKey() { return QString::fromLatin1(PrimaryOrderTypeStorage::kKey); }

// Company "7" and branch "3" give the member "7:3".
std::string memberName(const QString& companyId, const QString& branchId) {
  return (companyId + QLatin1Char(':') + branchId).toStdString();
}

}  // namespace

PrimaryOrderTypeStorage::PrimaryOrderTypeStorage(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

std::optional<qint64> PrimaryOrderTypeStorage::getPrimaryId(const QString& companyId, const QString& branchId) const {
  const std::optional<Json> stored = readStoredObject(*preferences_, primaryOrderTypeKey());
  if (!stored) return std::nullopt;
  const auto it = stored->find(memberName(companyId, branchId));
  if (it == stored->end()) return std::nullopt;
  const std::optional<qint64> id = wholeNumberOf(*it);
  if (!id || *id < 1) return std::nullopt;
  return id;
}

void PrimaryOrderTypeStorage::setPrimaryId(const QString& companyId, const QString& branchId,
                                           std::optional<qint64> id) {
  // The fallback is an empty object, so the steps below have an object to work on even when
  // nothing usable was stored.
  Json object = readStoredObject(*preferences_, primaryOrderTypeKey()).value_or(Json::object());
  const std::string member = memberName(companyId, branchId);
  if (id && *id >= 1) {
    object[member] = *id;
  } else {
    object.erase(member);
  }
  writeStoredJson(*preferences_, primaryOrderTypeKey(), object);
}

}  // namespace orvo
