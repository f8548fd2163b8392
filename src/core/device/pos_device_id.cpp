/*
 * Settles the device id once: a stored value wins, then the platform's answer, then a generated
 * one, and whichever is chosen is written back.
 */
#include "core/device/pos_device_id.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <exception>

#include "platform/async/clock.h"
#include "platform/prefs/preference_store.h"
#include "platform/system/device_identity.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcDevice, "orvo.device")

QString platformDeviceId(DeviceIdentity& identity) {
  try {
    return identity.deviceId().trimmed();
  } catch (const std::exception& e) {
    qCWarning(lcDevice) << "device identity unavailable:" << e.what();
    return {};
  }
}

}  // namespace

QString PosDeviceId::resolve(PreferenceStore& preferences, DeviceIdentity& identity, const Clock& clock) {
  const QString key = QString::fromLatin1(kKey);
  const QString stored = preferences.getString(key).value_or(QString()).trimmed();
  if (!stored.isEmpty()) return stored;

  QString id = platformDeviceId(identity);
  // Empty covers both a platform that threw and one that answered blank. Clock 1700000000000 with
  // a draw of 42 gives "1700000000000-42"; the random part keeps devices started in the same
  // millisecond apart.
  if (id.isEmpty()) {
    id = QString::number(clock.nowMs()) + QLatin1Char('-') +
         QString::number(QRandomGenerator::global()->bounded(2147483647));
  }
  if (!preferences.setString(key, id)) qCWarning(lcDevice) << "device id not stored";
  return id;
}

}  // namespace orvo
