/*
 * The id comes from memory, then from the file, then from derive, and the first answer found is
 * cached for the life of the object. All sources yield the same form, 32 lower-case hexadecimal
 * digits, which readStored insists on.
 */
#include "platform/system/system_device_identity.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>

#include <utility>

namespace orvo {

namespace {

// 32 lower-case hexadecimal digits: the form this class writes.
bool isWellFormed(const QString& id) {
  static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
  return pattern.match(id).hasMatch();
}

QString readStored(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString id = QString::fromLatin1(file.read(256)).trimmed();
  // A damaged file counts as missing, so the id is derived again and the file rewritten.
  return isWellFormed(id) ? id : QString();
}

bool store(const QString& dir, const QString& path, const QString& id) {
  if (!QDir().mkpath(dir)) return false;
  // QSaveFile replaces the target only on commit, which also fails if the write did, so an
  // interrupted store leaves no half-written id.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(id.toLatin1());
  return file.commit();
}

}  // namespace

SystemDeviceIdentity::SystemDeviceIdentity(QString storageDir, MachineIdSource machineId)
    : storageDir_(std::move(storageDir)), machineId_(std::move(machineId)) {}

SystemDeviceIdentity::MachineIdSource SystemDeviceIdentity::defaultMachineId() {
  return [] { return QSysInfo::machineUniqueId(); };
}

QString SystemDeviceIdentity::derive() const {
  const QByteArray machine = machineId_ ? machineId_().trimmed() : QByteArray();
  if (machine.isEmpty()) return QUuid::createUuid().toString(QUuid::Id128);
  // The fixed prefix goes into the hash, so changing it would change every id derived afterwards.
  const QByteArray salted = QByteArrayLiteral("orvopos-device:") + machine;
  const QByteArray digest = QCryptographicHash::hash(salted, QCryptographicHash::Sha256);
  // SHA-256 gives 64 hexadecimal digits; the first 32 are kept.
  return QString::fromLatin1(digest.toHex().left(32));
}

QString SystemDeviceIdentity::deviceId() {
  if (!cached_.isEmpty()) return cached_;
  const QString path = QDir(storageDir_).filePath(fileName());
  QString id = readStored(path);
  if (id.isEmpty()) {
    id = derive();
    if (!store(storageDir_, path, id)) {
      qWarning().noquote() << "[device] cannot store the device id in" << storageDir_;
    }
  }
  // Cached even when storing failed, so the id stays the same while this object lives.
  cached_ = id;
  return cached_;
}

}  // namespace orvo
