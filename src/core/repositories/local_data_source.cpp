/*
 * Turns preference text into JSON values and back for the repositories above it. The object reader
 * and both list readers share one decoding step, which tells an absent or empty text from one that
 * does not parse; each reader then decides whether valid JSON of another shape means nothing or an
 * error. Both writers end in one function that turns a refused write into an exception, so a
 * normal return means the store accepted the text.
 */
#include "core/repositories/local_data_source.h"

#include "core/repositories/preference_write_error.h"
#include "core/repositories/stored_json_error.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

LocalDataSource::LocalDataSource(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

std::optional<Json> LocalDataSource::decoded(const QString& key) const {
  const std::optional<QString> text = preferences_->getString(key);
  if (!text || text->isEmpty()) return std::nullopt;
  // The qualification picks the free function; a bare readJson would find the member of the same
  // name.
  Json value = orvo::readJson(text->toStdString());
  if (value.is_discarded()) throw StoredJsonError(key, "not JSON, or nested too deep");
  return value;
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
    // One bad element fails the whole list rather than being skipped, so a caller cannot write
    // back a shortened list unawares.
    if (!element.is_object()) throw StoredJsonError(key, "a list element is not an object");
    objects.append(element);
  }
  return objects;
}

std::optional<QList<Json>> LocalDataSource::readStoredList(const QString& key) const {
  const std::optional<Json> value = decoded(key);
  if (!value) return std::nullopt;
  if (!value->is_array()) throw StoredJsonError(key, "not a list");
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
