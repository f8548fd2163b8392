#include "platform/prefs/preference_store.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

#include "platform/async/next_signal.h"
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

std::optional<Json> readFileObject(const QString& path) {
  QFile file(path);
  if (!file.exists()) return Json::object();
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  JsonReadOptions options;
  options.keepWideIntegers = true;
  Json parsed = readJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), options);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace

// This store's writers (the caller's thread and the writer thread) take turns on the file.
struct PreferenceStore::Disk {
  std::mutex mutex;
  quint64 turns = 0;

  // Writes `next`; with `touched`, only those keys are taken from it onto the file as it is on disk now
  // (without: the whole of it replaces the file). Any thread.
  Written write(const QString& path, Json next, const std::optional<QStringList>& touched) {
    // Another instance of the program may share the file: under the lock, the file as it is now takes only
    // the keys this change touched, so that what the other wrote since this store read it survives.
    // The lock sits beside the file, in a folder that may not exist before the first write.
    const std::lock_guard<std::mutex> turn(mutex);
    if (!createPrivateFolder(QFileInfo(path).absolutePath())) {
      qCWarning(lcPrefs) << "preferences not saved: no folder for" << path;
      return {};
    }
    FileLock lock(path + QStringLiteral(".lock"));
    switch (lock.take(kLiveWriterPatience)) {
      case FileLock::Outcome::taken:
        // One copy of the program runs a data folder; the lock only keeps out another that shares the file.
        if (!lock.enforced()) qCInfo(lcPrefs) << "the preference file's folder keeps no locks; writing without one";
        break;
      case FileLock::Outcome::busy:
        qCWarning(lcPrefs) << "preferences not saved: another writer holds the file's lock:" << path;
        return {};
      case FileLock::Outcome::failed:
        qCWarning(lcPrefs) << "preferences not saved: the file's lock cannot be taken (" << lock.problem()
                           << "):" << path;
        return {};
    }
    Json merged = std::move(next);
    if (touched) {
      if (std::optional<Json> onDisk = readFileObject(path)) {
        for (const QString& key : *touched) {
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
      return {};
    }
    QString error;
    if (!writeFileAtomically(path, QByteArray::fromStdString(text), kOwnerOnlyFile, &error)) {
      qCWarning(lcPrefs) << "preferences not saved to" << path << ":" << error;
      return {};
    }
    return Written{true, std::move(merged), ++turns};
  }
};

PreferenceStore::PreferenceStore(QString filePath)
    : filePath_(std::move(filePath)), disk_(std::make_shared<Disk>()) {
  // One thread, so that what is handed to it reaches the disk in order.
  writer_.setMaxThreadCount(1);
}

PreferenceStore::~PreferenceStore() {
  writer_.waitForDone();
  // What is still to be written soon is written now.
  if (!soon_.empty()) (void)store(values_, withSoonKeys(QStringList()));
}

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

void PreferenceStore::setStringSoon(const QString& key, const QString& value) { setStringsSoon({{key, value}}); }

void PreferenceStore::setStringsSoon(const QList<std::pair<QString, QString>>& values) {
  QList<std::pair<QString, Json>> texts;
  texts.reserve(values.size());
  for (const auto& [key, value] : values) texts.append({key, Json(toStd(value))});
  putAllSoon(texts);
}

void PreferenceStore::setBoolSoon(const QString& key, bool value) { putAllSoon({{key, Json(value)}}); }

void PreferenceStore::putAllSoon(const QList<std::pair<QString, Json>>& values) {
  QStringList changed;
  for (const auto& [key, text] : values) {
    const Json* current = find(key);
    // What memory shows of a key a change on the writer thread is about to replace is no longer the last word.
    if (current && current->type() == text.type() && *current == text && !changingOffThread(key)) continue;
    const quint64 when = made(key);
    values_[toStd(key)] = text;
    if (!filePath_.isEmpty()) soon_[key] = Soon{text, when};
    if (!changed.contains(key)) changed.append(key);
  }
  if (!soon_.empty() && !soonWriteQueued_) {
    // Several set in one turn go in one write.
    soonWriteQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      soonWriteQueued_ = false;
      writeSoonValues();
    });
  }
  for (const QString& key : changed) Q_EMIT valueChanged(key);
}

void PreferenceStore::writeSoonValues() {
  if (soon_.empty()) return;
  const SoonValues carried = soon_;
  Json next = values_;
  for (const auto& [key, soon] : soon_) next[toStd(key)] = soon.value;
  auto* watcher = new QFutureWatcher<Written>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, carried] {
    const Written written = watcher->result();
    watcher->deleteLater();
    // Refused: kept for the next write.
    if (written.ok) settle(written, carried);
  });
  watcher->setFuture(writeOnWriter(std::move(next), *withSoonKeys(QStringList())));
}

QCoro::Task<bool> PreferenceStore::changeOffThread(QString key, std::optional<QString> value) {
  if (filePath_.isEmpty()) co_return value ? setString(key, *value) : remove(key);
  const Json* current = find(key);
  const bool pending = soon_.count(key) != 0 || changingOffThread(key);
  if (value) {
    const Json text(toStd(*value));
    if (current && current->type() == text.type() && *current == text && !pending) co_return true;
  } else if (!current && !pending) {
    co_return true;
  }
  const bool wasVisible = current && isSupported(*current);
  Json next = values_;
  if (value) {
    next[toStd(key)] = toStd(*value);
  } else {
    next.erase(toStd(key));
  }
  // A hint of this key not written yet is older than this change, which replaces it: no write after this one
  // may carry it. Should this change fail, the hint stands again, unless the key was changed since.
  std::optional<Soon> replacedHint;
  if (const auto hint = soon_.find(key); hint != soon_.end()) {
    replacedHint = std::move(hint->second);
    soon_.erase(hint);
  }
  for (const auto& [other, soon] : soon_) next[toStd(other)] = soon.value;
  const SoonValues carried = soon_;
  QStringList keys(key);
  keys = *withSoonKeys(keys);
  QFuture<Written> writing = writeOnWriter(std::move(next), std::move(keys));
  ++offThread_[key].pending;
  const quint64 mine = made(key);
  const QPointer<PreferenceStore> self(this);
  const Written written = co_await awaitFuture(std::move(writing));
  if (!self) co_return written.ok;
  const auto entry = offThread_.find(key);
  const bool changedSince = entry->second.lastMade != mine;
  if (--entry->second.pending == 0) offThread_.erase(entry);
  if (!written.ok) {
    if (replacedHint && !changedSince) soon_[key] = std::move(*replacedHint);
    co_return false;
  }
  settle(written, carried);
  if (value || wasVisible) Q_EMIT valueChanged(key);
  co_return true;
}

bool PreferenceStore::changingOffThread(const QString& key) const { return offThread_.count(key) != 0; }

quint64 PreferenceStore::made(const QString& key) {
  ++made_;
  if (const auto entry = offThread_.find(key); entry != offThread_.end()) entry->second.lastMade = made_;
  return made_;
}

std::optional<QStringList> PreferenceStore::withSoonKeys(const std::optional<QStringList>& touched) const {
  if (!touched) return std::nullopt;
  QStringList keys = *touched;
  for (const auto& [key, value] : soon_) {
    if (!keys.contains(key)) keys.append(key);
  }
  return keys;
}

QFuture<PreferenceStore::Written> PreferenceStore::writeOnWriter(Json next, QStringList keys) {
  auto promise = std::make_shared<QPromise<Written>>();
  QFuture<Written> future = promise->future();
  promise->start();
  writer_.start([promise, disk = disk_, path = filePath_, next = std::move(next), keys = std::move(keys)] {
    promise->addResult(disk->write(path, next, keys));
    promise->finish();
  });
  return future;
}

void PreferenceStore::settle(const Written& written, const SoonValues& carried) {
  if (written.turn > settledTurn_) {
    values_ = written.merged;
    settledTurn_ = written.turn;
  }
  // Written, unless set again since (even to the same text: a write already handed over may land after it).
  for (const auto& [key, soon] : carried) {
    const auto pending = soon_.find(key);
    if (pending != soon_.end() && pending->second.made == soon.made) soon_.erase(pending);
  }
  // Still to be written: seen at once all the same.
  for (const auto& [key, soon] : soon_) values_[toStd(key)] = soon.value;
}

bool PreferenceStore::put(const QString& key, Json value) { return putAll({{key, std::move(value)}}); }

bool PreferenceStore::putAll(const QList<std::pair<QString, Json>>& values) {
  QStringList changed;
  for (const auto& [key, value] : values) {
    // Compare type as well as value: 1 and 1.0 (or 1 and true) compare equal in JSON but are stored apart.
    // A value still to be written soon is not on disk yet: setting it again writes it now. So is one a change on
    // the writer thread is about to replace.
    const Json* current = find(key);
    if (current && current->type() == value.type() && *current == value && soon_.count(key) == 0 &&
        !changingOffThread(key))
      continue;
    if (!changed.contains(key)) changed.append(key);
  }
  if (changed.isEmpty()) return true;
  Json next = values_;
  for (const auto& [key, value] : values) next[toStd(key)] = value;
  if (!store(std::move(next), changed)) return false;
  for (const QString& key : changed) (void)made(key);
  for (const QString& key : changed) Q_EMIT valueChanged(key);
  return true;
}

bool PreferenceStore::remove(const QString& key) {
  if (!find(key) && !changingOffThread(key)) return true;
  const bool wasVisible = contains(key);
  Json next = values_;
  next.erase(toStd(key));
  if (!store(std::move(next), QStringList{key})) return false;
  (void)made(key);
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
  SoonValues soon = std::exchange(soon_, {});
  if (!store(Json::object(), std::nullopt)) {
    soon_ = std::move(soon);
    return false;
  }
  for (auto& [key, entry] : offThread_) entry.lastMade = ++made_;
  for (const QString& key : removed) Q_EMIT valueChanged(key);
  return true;
}

bool PreferenceStore::store(Json next, const std::optional<QStringList>& touched) {
  if (filePath_.isEmpty()) {
    values_ = std::move(next);
    return true;
  }
  // After what was handed to the writer thread before it: this store's writes reach the disk in the order they
  // were made.
  writer_.waitForDone();
  const SoonValues carried = soon_;
  const Written written = disk_->write(filePath_, std::move(next), withSoonKeys(touched));
  if (!written.ok) return false;
  settle(written, carried);
  return true;
}

}  // namespace orvo
