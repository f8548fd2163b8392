/*
 * Checks and changes a four-digit passcode kept in the preference store as a salted digest beside
 * an on/off switch. Saving and checking both go through digest(), so a passcode matches only while
 * the salt is the one it was saved with. Digest and switch are separate writes, ordered so that a
 * refused write midway does not leave the switch newly on without a digest.
 */
#include "core/device/pos_passcode_storage.h"

#include <QCryptographicHash>

#include <stdexcept>

#include "core/repositories/preference_write_error.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

PosPasscodeStorage::PosPasscodeStorage(std::shared_ptr<PreferenceStore> preferences, QString salt)
    : preferences_(std::move(preferences)),
      salt_(salt.isEmpty() ? QString::fromLatin1(kDefaultSalt) : std::move(salt)) {}

bool PosPasscodeStorage::isValidPasscode(const QString& passcode) {
  if (passcode.size() != 4) return false;
  for (const QChar c : passcode) {
    // QChar::isDigit would also accept digits of other scripts; this range lets only ASCII ones
    // through.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

QString PosPasscodeStorage::digest(const QString& passcode) const {
  if (!isValidPasscode(passcode)) throw std::invalid_argument("Passcode must be exactly 4 digits.");
  return QString::fromLatin1(
      QCryptographicHash::hash((salt_ + passcode).toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool PosPasscodeStorage::isEnabled() const {
  return preferences_->getBool(QString::fromLatin1(kEnabledKey)).value_or(false);
}

bool PosPasscodeStorage::verify(const QString& entered) const {
  const QString stored = preferences_->getString(QString::fromLatin1(kHashKey)).value_or(QString());
  // Validity is tested before digest() is called, because digest() throws on bad input.
  if (stored.isEmpty() || !isValidPasscode(entered)) return false;
  return stored == digest(entered);
}

void PosPasscodeStorage::savePasscode(const QString& passcode) {
  const QString hash = digest(passcode);
  const QString hashKey = QString::fromLatin1(kHashKey);
  const QString enabledKey = QString::fromLatin1(kEnabledKey);
  if (!preferences_->setString(hashKey, hash)) throw PreferenceWriteError(hashKey);
  if (!preferences_->setBool(enabledKey, true)) throw PreferenceWriteError(enabledKey);
}

void PosPasscodeStorage::disable() {
  const QString hashKey = QString::fromLatin1(kHashKey);
  const QString enabledKey = QString::fromLatin1(kEnabledKey);
  if (!preferences_->setBool(enabledKey, false)) throw PreferenceWriteError(enabledKey);
  // Removal is attempted only when the key exists, so disabling twice does not depend on what
  // remove() reports for an absent key.
  if (preferences_->contains(hashKey) && !preferences_->remove(hashKey)) throw PreferenceWriteError(hashKey);
}

}  // namespace orvo
