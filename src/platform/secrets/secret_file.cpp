#include "platform/secrets/secret_file.h"

#include <QFile>
#include <QLoggingCategory>

#include "platform/prefs/atomic_file.h"
#include "platform/prefs/keep_file_aside.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSecrets, "orvo.secrets")

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPermissionBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;

}  // namespace

SecretFile::SecretFile(QString path, bool ownerOnly) : path_(std::move(path)), ownerOnly_(ownerOnly) {
  narrowPermissions();
}

void SecretFile::narrowPermissions() {
  if (!ownerOnly_ || !QFile::exists(path_)) return;
  if ((QFile::permissions(path_) & kPermissionBits) == kOwnerOnly) return;
  if (!QFile::setPermissions(path_, kOwnerOnly)) {
    qCWarning(lcSecrets) << "could not restrict the permissions of" << path_;
  }
}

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
  Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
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
  if (it == values.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get_ref<const std::string&>());
}

bool SecretFile::write(const QString& key, const QString& value) {
  Json values;
  switch (load(values)) {
    case Load::Unreadable:
      return false;
    case Load::Corrupt:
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
  Json values;
  switch (load(values)) {
    case Load::Missing:
    case Load::Corrupt:  // nothing readable to remove; the file is left for a person to look at
      return true;
    case Load::Unreadable:
      return false;
    case Load::Ok:
      break;
  }
  if (values.erase(key.toStdString()) == 0) return true;
  return save(values);
}

}  // namespace orvo
