/*
 * Keeps a JSON object as preference text, turning unusable stored text into an empty result and a
 * refused write into an exception.
 */
#include "core/device/stored_json_object.h"

#include "core/repositories/preference_write_error.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

std::optional<Json> readStoredObject(const PreferenceStore& preferences, const QString& key) {
  const std::optional<QString> text = preferences.getString(key);
  if (!text || text->isEmpty()) return std::nullopt;
  Json value = readJson(text->toStdString());
  // Text such as [1] is valid JSON but has no named members for callers to look up.
  if (!value.is_object()) return std::nullopt;
  return value;
}

void writeStoredJson(PreferenceStore& preferences, const QString& key, const Json& value) {
  if (!preferences.setString(key, QString::fromStdString(value.dump()))) throw PreferenceWriteError(key);
}

}  // namespace orvo
