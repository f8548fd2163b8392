#pragma once

// The common build of the device-local record lists (customers, add-on groups, promotions, void reasons,
// floor plans): one preference key holding a JSON array, loaded once and kept in memory, written back
// whole after every change.
//
// - A key never written gets the starter records, which are written to it. A stored "[]" is a list the user
//   emptied and stays empty.
// - A stored value that does not read (not JSON, not a list, an element the record's reader refuses)
//   fails the load with StoredJsonError and is left untouched; nothing is cached, the next get tries again.
// - A change writes first and updates the memory copy only once the write succeeded, so the list in
//   memory never shows a change that was not stored.
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/models/record_format_error.h"
#include "core/repositories/local_data_source.h"
#include "core/repositories/stored_json_error.h"
#include "core/utils/json.h"

namespace orvo {

template <typename T>
class PreferenceListStore {
public:
  struct Codec {
    // A stored element, or nothing to drop it; throws RecordFormatError for one that does not read.
    std::function<std::optional<T>(const Json&)> read;
    std::function<Json(const T&)> write;
    std::function<QList<T>()> starters;
  };

  PreferenceListStore(std::shared_ptr<LocalDataSource> source, QString key, Codec codec)
      : source_(std::move(source)), key_(std::move(key)), codec_(std::move(codec)) {}

  // A copy of the list, loaded first when needed.
  QList<T> get() {
    if (!cache_) cache_ = load();
    return *cache_;
  }
  // Forgets the list in memory.
  void forget() { cache_.reset(); }
  // Writes the whole list, then keeps it in memory. Throws PreferenceWriteError with the memory copy
  // unchanged.
  void persist(QList<T> records) {
    QList<Json> objects;
    objects.reserve(records.size());
    for (const T& record : records) objects.append(codec_.write(record));
    source_->writeList(key_, objects);
    cache_ = std::move(records);
  }

  const QString& key() const { return key_; }

private:
  QList<T> load() {
    const std::optional<QList<Json>> stored = source_->readStoredList(key_);
    if (!stored) {
      QList<T> starters = codec_.starters ? codec_.starters() : QList<T>();
      persist(starters);
      return starters;
    }
    QList<T> records;
    for (const Json& object : *stored) {
      try {
        if (std::optional<T> record = codec_.read(object)) records.append(std::move(*record));
      } catch (const RecordFormatError& e) {
        throw StoredJsonError(key_, e.what());
      }
    }
    return records;
  }

  std::shared_ptr<LocalDataSource> source_;
  QString key_;
  Codec codec_;
  std::optional<QList<T>> cache_;
};

}  // namespace orvo
