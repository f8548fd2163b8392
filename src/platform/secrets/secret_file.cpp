/*
 * Keeps named texts in one JSON object on disk, with no copy held between calls: a read, write or
 * remove loads the whole file, and a change saves it whole. The load result steers what follows: a
 * missing file counts as empty, and one that cannot be opened is left alone. A corrupt one is set
 * aside by a write but deleted by a remove.
 */
#include "platform/secrets/secret_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "platform/json/json_text.h"
#include "platform/prefs/atomic_file.h"
#include "platform/prefs/keep_file_aside.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSecrets, "orvo.secrets")

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Qt also reports the current user's own access (ReadUser, WriteUser). Masking with these bits
// drops it; otherwise a 0600 file would not compare equal to kOwnerOnly.
constexpr QFileDevice::Permissions kPermissionBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;

}  // namespace

SecretFile::SecretFile(QString path, bool ownerOnly) : path_(std::move(path)), ownerOnly_(ownerOnly) {
  // A write cut short by a kill leaves a temporary copy of the secrets beside the file.
  removeStaleWriteLeftovers(path_);
  narrowPermissions();
}

void SecretFile::narrowPermissions() {
  if (!ownerOnly_ || !QFile::exists(path_)) return;
  if ((QFile::permissions(path_) & kPermissionBits) == kOwnerOnly) return;
  if (!QFile::setPermissions(path_, kOwnerOnly)) {
    qCWarning(lcSecrets) << "could not restrict the permissions of" << path_;
  }
}

// Leaves an empty object in values unless the result is Ok, so a write can add its key to it
// directly.
SecretFile::Load SecretFile::load(Json& values) {
  values = Json::object();
  narrowPermissions();
  QFile file(path_);
  if (!file.exists()) return Load::Missing;
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcSecrets) << "secret file unreadable:" << path_ << file.errorString();
    return Load::Unreadable;
  }
  const QByteArray bytes = file.readAll();
  Json parsed = readJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!parsed.is_object()) {
    qCWarning(lcSecrets) << "secret file is not a JSON object:" << path_;
    return Load::Corrupt;
  }
  values = std::move(parsed);
  return Load::Ok;
}

bool SecretFile::save(const Json& values) {
  std::string text;
  try {
    // dump() throws on text that is not valid UTF-8; returning here leaves the file as it was.
    text = values.dump();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  QString error;
  const auto permissions = ownerOnly_ ? std::optional(kOwnerOnly) : std::nullopt;
  if (!writeFileAtomically(path_, QByteArray::fromStdString(text), permissions, &error)) {
    qCWarning(lcSecrets) << "secret file not saved:" << path_ << error;
    return false;
  }
  return true;
}

std::optional<QString> SecretFile::read(const QString& key) {
  Json values;
  if (load(values) != Load::Ok) return std::nullopt;
  const auto it = values.find(key.toStdString());
  // A value of another type counts as absent; get_ref would throw on it.
  if (it == values.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get_ref<const std::string&>());
}

bool SecretFile::write(const QString& key, const QString& value) {
  Json values;
  switch (load(values)) {
    case Load::Unreadable:
      // Saving now would replace the stored secrets with just this one key.
      return false;
    case Load::Corrupt:
      // The damaged file must be kept before a new one takes its place; the new one starts with
      // this key alone.
      if (keepFileAside(path_).isEmpty()) return false;
      break;
    case Load::Ok:
    case Load::Missing:
      break;
  }
  values[key.toStdString()] = value.toStdString();
  return save(values);
}

bool SecretFile::remove(const QString& key) {
  // Runs before the load, so set-aside copies, which may still hold the value, are cleared even
  // when the main file is missing.
  removeKeptAside();
  Json values;
  switch (load(values)) {
    case Load::Missing:
      return true;
    // Deletes the whole file, other keys included; one already gone counts as removed.
    case Load::Corrupt:
      // Unreadable to the program, yet it may still hold the value being removed.
      return QFile::remove(path_) || !QFile::exists(path_);
    case Load::Unreadable:
      return false;
    case Load::Ok:
      break;
  }
  // Zero means the key was not there, so nothing is rewritten.
  if (values.erase(key.toStdString()) == 0) return true;
  return save(values);
}

void SecretFile::removeKeptAside() {
  const QFileInfo info(path_);
  const QDir folder = info.dir();
  // For secrets.json this matches names such as secrets.json.corrupt-1. Hidden is needed for names
  // starting with a dot, which the listing would otherwise leave out.
  const QStringList aside =
      folder.entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : aside) {
    if (!QFile::remove(folder.filePath(name))) qCWarning(lcSecrets) << "a set-aside secret file could not be removed";
  }
}

}  // namespace orvo
