#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "core/utils/json.h"

namespace orvo {

class PreferenceStore;

// The one reader and writer of JSON values in the preference store: a record as one JSON object, a
// list of records as one JSON array of objects, each kept as compact JSON text under its key.
class LocalDataSource {
public:
  explicit LocalDataSource(std::shared_ptr<PreferenceStore> preferences);

  // The object under `key`; nothing when the key is absent, its text is empty, or the text holds
  // another JSON value than an object. Throws StoredJsonError when the text is not valid JSON.
  std::optional<Json> readJson(const QString& key) const;
  // Stores the object's text under `key`. Throws PreferenceWriteError when the store refuses.
  void writeJson(const QString& key, const Json& object);

  // The objects of the array under `key`; empty when the key is absent, its text is empty, or the text
  // holds another JSON value than an array. Throws StoredJsonError when the text is not valid JSON or
  // an element is not an object.
  QList<Json> readList(const QString& key) const;
  // The objects of the array under `key`, or nothing when the key was never written (absent or empty
  // text). Unlike readList, a stored value that is not an array throws StoredJsonError: a list that does
  // not read must be kept as it is, never taken for an empty one and overwritten.
  std::optional<QList<Json>> readStoredList(const QString& key) const;
  // Stores the objects as one array under `key`. Throws PreferenceWriteError when the store refuses.
  void writeList(const QString& key, const QList<Json>& objects);

  const std::shared_ptr<PreferenceStore>& preferences() const { return preferences_; }

private:
  // The decoded text under `key`, or nothing when it is absent or empty.
  std::optional<Json> decoded(const QString& key) const;
  void writeText(const QString& key, const Json& value);

  std::shared_ptr<PreferenceStore> preferences_;
};

}  // namespace orvo
