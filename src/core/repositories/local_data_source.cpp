#include "core/repositories/local_data_source.h"

#include "core/repositories/preference_write_error.h"
#include "core/repositories/stored_json_error.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

LocalDataSource::LocalDataSource(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

std::optional<Json> LocalDataSource::decoded(const QString& key) const {
  const std::optional<QString> text = preferences_->getString(key);
  if (!text || text->isEmpty()) return std::nullopt;
  try {
    return Json::parse(text->toStdString());
  } catch (const Json::parse_error& e) {
    throw StoredJsonError(key, e.what());
  }
}

std::optional<Json> LocalDataSource::readJson(const QString& key) const {
  std::optional<Json> value = decoded(key);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

void LocalDataSource::writeJson(const QString& key, const Json& object) { writeText(key, object); }

QList<Json> LocalDataSource::readList(const QString& key) const {
  const std::optional<Json> value = decoded(key);
  if (!value || !value->is_array()) return {};
  QList<Json> objects;
  for (const Json& element : *value) {
    if (!element.is_object()) throw StoredJsonError(key, "a list element is not an object");
    objects.append(element);
  }
  return objects;
}

void LocalDataSource::writeList(const QString& key, const QList<Json>& objects) {
  Json array = Json::array();
  for (const Json& object : objects) array.push_back(object);
  writeText(key, array);
}

void LocalDataSource::writeText(const QString& key, const Json& value) {
  if (!preferences_->setString(key, QString::fromStdString(value.dump()))) throw PreferenceWriteError(key);
}

}  // namespace orvo
