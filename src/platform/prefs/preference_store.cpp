#include "platform/prefs/preference_store.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <limits>

#include "platform/json/json_text.h"
#include "platform/prefs/atomic_file.h"
#include "platform/prefs/file_lock.h"
#include "platform/prefs/keep_file_aside.h"
#include "platform/prefs/private_files.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcPrefs, "orvo.prefs")

// A write holds the file's lock for one read and one atomic write of a small file: a few milliseconds. Writes
// come from the screen's thread, so a lock a live writer keeps longer than this fails the write (reported, the
// value in memory kept) rather than holding the screen: well under one frame. A lock whose holder is gone is
// never waited for (see FileLock).
constexpr auto kLiveWriterPatience = std::chrono::milliseconds(5);

std::string toStd(const QString& text) { return text.toStdString(); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

bool isStringArray(const Json& value) {
  if (!value.is_array()) return false;
  for (const auto& element : value) {
    if (!element.is_string()) return false;
  }
  return true;
}

std::optional<qint64> asInt64(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

bool isSupported(const Json& value) {
  return value.is_string() || value.is_boolean() || value.is_number_float() || asInt64(value).has_value() ||
         isStringArray(value);
}

}  // namespace

PreferenceStore::PreferenceStore(QString filePath) : filePath_(std::move(filePath)) {}

PreferenceStore::~PreferenceStore() { writeSoonValues(); }

std::unique_ptr<PreferenceStore> PreferenceStore::open(const QString& filePath) {
  std::unique_ptr<PreferenceStore> prefs(new PreferenceStore(filePath));
  prefs->load();
  return prefs;
}

std::unique_ptr<PreferenceStore> PreferenceStore::inMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore(QString()));
}

void PreferenceStore::load() {
  if (const int removed = removeStaleWriteLeftovers(filePath_)) {
    qCInfo(lcPrefs) << "removed" << removed << "temporary files of interrupted writes beside" << filePath_;
  }
  const QFileInfo info(filePath_);
  if (!info.exists()) return;
  if (info.isDir()) {
    // Not ours to move: the store stays empty and its writes fail until the folder is gone.
    qCWarning(lcPrefs) << "preference file path is a folder:" << filePath_;
    return;
  }

  if (!keepToOwner(filePath_)) qCWarning(lcPrefs) << "preference file permissions could not be narrowed:" << filePath_;
  QFile file(filePath_);

  QString problem;
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    file.close();
    JsonReadOptions options;
    options.keepWideIntegers = true;
    Json parsed = readJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), options);
    if (parsed.is_object()) {
      values_ = std::move(parsed);
      return;
    }
    problem = parsed.is_discarded() ? QStringLiteral("not JSON, or nested too deep") : QStringLiteral("not a JSON object");
  } else {
    problem = file.errorString();
  }

  const QString aside = keepFileAside(filePath_);
  if (aside.isEmpty()) {
    qCWarning(lcPrefs) << "preference file unusable (" << problem << ") and could not be kept aside:" << filePath_;
  } else {
    qCWarning(lcPrefs) << "preference file unusable (" << problem << "), kept aside as" << aside;
    keptAside_ = aside;
  }
  values_ = Json::object();
}

const Json* PreferenceStore::find(const QString& key) const {
  const auto it = values_.find(toStd(key));
  return it == values_.end() ? nullptr : &*it;
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
  const Json* value = find(key);
  if (!value || !value->is_string()) return std::nullopt;
  return fromStd(value->get_ref<const std::string&>());
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
  const Json* value = find(key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
  const Json* value = find(key);
  if (!value) return std::nullopt;
  return asInt64(*value);
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const {
  const Json* value = find(key);
  if (!value || !value->is_number_float()) return std::nullopt;
  return value->get<double>();
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
  const Json* value = find(key);
  if (!value || !isStringArray(*value)) return std::nullopt;
  QStringList list;
  list.reserve(static_cast<qsizetype>(value->size()));
  for (const auto& element : *value) list.append(fromStd(element.get_ref<const std::string&>()));
  return list;
}

bool PreferenceStore::setString(const QString& key, const QString& value) { return put(key, Json(toStd(value))); }

bool PreferenceStore::setBool(const QString& key, bool value) { return put(key, Json(value)); }

bool PreferenceStore::setInt(const QString& key, qint64 value) { return put(key, Json(static_cast<std::int64_t>(value))); }

bool PreferenceStore::setDouble(const QString& key, double value) {
  if (!std::isfinite(value)) {
    qCWarning(lcPrefs) << "refused a non-finite number for" << key;
    return false;
  }
  return put(key, Json(value));
}

bool PreferenceStore::setStringList(const QString& key, const QStringList& value) {
  Json list = Json::array();
  for (const QString& element : value) list.push_back(toStd(element));
  return put(key, std::move(list));
}

bool PreferenceStore::setStrings(const QList<std::pair<QString, QString>>& values) {
  QList<std::pair<QString, Json>> changes;
  changes.reserve(values.size());
  for (const auto& [key, value] : values) changes.append({key, Json(toStd(value))});
  return putAll(changes);
}

void PreferenceStore::setStringSoon(const QString& key, const QString& value) {
  const Json text(toStd(value));
  const Json* current = find(key);
  if (current && current->type() == text.type() && *current == text) return;
  values_[toStd(key)] = text;
  if (!filePath_.isEmpty()) {
    if (!soon_.contains(key)) soon_.append(key);
    if (!soonWriteQueued_) {
      soonWriteQueued_ = true;
      QTimer::singleShot(0, this, [this] {
        soonWriteQueued_ = false;
        writeSoonValues();
      });
    }
  }
  Q_EMIT valueChanged(key);
}

void PreferenceStore::writeSoonValues() {
  if (soon_.isEmpty()) return;
  // Kept for the next write when the disk refuses this one.
  if (!store(values_, soon_)) qCWarning(lcPrefs) << "preferences to be written soon not saved yet:" << soon_;
}

bool PreferenceStore::put(const QString& key, Json value) { return putAll({{key, std::move(value)}}); }

bool PreferenceStore::putAll(const QList<std::pair<QString, Json>>& values) {
  QStringList changed;
  for (const auto& [key, value] : values) {
    // Compare type as well as value: 1 and 1.0 (or 1 and true) compare equal in JSON but are stored apart.
    // A value still to be written soon is not on disk yet: setting it again writes it now.
    const Json* current = find(key);
    if (current && current->type() == value.type() && *current == value && !soon_.contains(key)) continue;
    if (!changed.contains(key)) changed.append(key);
  }
  if (changed.isEmpty()) return true;
  Json next = values_;
  for (const auto& [key, value] : values) next[toStd(key)] = value;
  if (!store(std::move(next), changed)) return false;
  for (const QString& key : changed) Q_EMIT valueChanged(key);
  return true;
}

bool PreferenceStore::remove(const QString& key) {
  if (!find(key)) return true;
  const bool wasVisible = contains(key);
  Json next = values_;
  next.erase(toStd(key));
  if (!store(std::move(next), QStringList{key})) return false;
  if (wasVisible) Q_EMIT valueChanged(key);
  return true;
}

bool PreferenceStore::contains(const QString& key) const {
  const Json* value = find(key);
  return value && isSupported(*value);
}

QStringList PreferenceStore::keys() const {
  QStringList result;
  for (const auto& [key, value] : values_.items()) {
    if (isSupported(value)) result.append(fromStd(key));
  }
  return result;
}

bool PreferenceStore::clear() {
  if (values_.empty()) return true;
  const QStringList removed = keys();
  if (!store(Json::object(), std::nullopt)) return false;
  for (const QString& key : removed) Q_EMIT valueChanged(key);
  return true;
}

std::optional<Json> PreferenceStore::readFileObject() const {
  QFile file(filePath_);
  if (!file.exists()) return Json::object();
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  JsonReadOptions options;
  options.keepWideIntegers = true;
  Json parsed = readJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), options);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

bool PreferenceStore::store(Json next, const std::optional<QStringList>& touched) {
  if (filePath_.isEmpty()) {
    values_ = std::move(next);
    return true;
  }
  // Another instance of the program may share the file: under the lock, the file as it is now takes only
  // the keys this change touched, so that what the other wrote since this store read it survives.
  // The lock sits beside the file, in a folder that may not exist before the first write.
  if (!createPrivateFolder(QFileInfo(filePath_).absolutePath())) {
    qCWarning(lcPrefs) << "preferences not saved: no folder for" << filePath_;
    return false;
  }
  FileLock lock(filePath_ + QStringLiteral(".lock"));
  switch (lock.take(kLiveWriterPatience)) {
    case FileLock::Outcome::taken:
      // One copy of the program runs a data folder; the lock only keeps out another that shares the file.
      if (!lock.enforced()) qCInfo(lcPrefs) << "the preference file's folder keeps no locks; writing without one";
      break;
    case FileLock::Outcome::busy:
      qCWarning(lcPrefs) << "preferences not saved: another writer holds the file's lock:" << filePath_;
      return false;
    case FileLock::Outcome::failed:
      qCWarning(lcPrefs) << "preferences not saved: the file's lock cannot be taken (" << lock.problem()
                         << "):" << filePath_;
      return false;
  }
  Json merged = std::move(next);
  if (touched) {
    // The values still to be written soon go with this write.
    QStringList keys = *touched;
    for (const QString& key : soon_) {
      if (!keys.contains(key)) keys.append(key);
    }
    if (std::optional<Json> onDisk = readFileObject()) {
      for (const QString& key : keys) {
        const auto value = merged.find(toStd(key));
        if (value == merged.end()) {
          onDisk->erase(toStd(key));
        } else {
          (*onDisk)[toStd(key)] = *value;
        }
      }
      merged = std::move(*onDisk);
    }
  }
  std::string text;
  try {
    text = writeJson(merged, 2);
  } catch (const nlohmann::json::exception& e) {
    qCWarning(lcPrefs) << "preferences could not be encoded:" << e.what();
    return false;
  }
  QString error;
  if (!writeFileAtomically(filePath_, QByteArray::fromStdString(text), kOwnerOnlyFile, &error)) {
    qCWarning(lcPrefs) << "preferences not saved to" << filePath_ << ":" << error;
    return false;
  }
  values_ = std::move(merged);
  soon_.clear();
  return true;
}

}  // namespace orvo
