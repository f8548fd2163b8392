#pragma once

#include <QString>

#include <memory>

namespace orvo {

class PreferenceStore;

// The device's four-digit passcode that guards sensitive actions at the counter, kept as the SHA-256
// of a salt followed by the digits (64 lowercase hex digits), and the switch that turns the lock on.
// The passcode itself is never stored.
class PosPasscodeStorage {
public:
  static constexpr auto kHashKey = "pos_passcode_hash_v1";
  static constexpr auto kEnabledKey = "pos_passcode_enabled_v1";
  // Used when the deployment configures no salt.
  static constexpr auto kDefaultSalt = "brix_kiosk_pinhash_x2_gen:";

  // `salt` comes from the deployment configuration; an empty one means kDefaultSalt.
  PosPasscodeStorage(std::shared_ptr<PreferenceStore> preferences, QString salt);

  // Exactly four ASCII digits, nothing before or after.
  static bool isValidPasscode(const QString& passcode);

  // The stored switch; false when absent.
  bool isEnabled() const;
  // A digest is stored and equals the digest of `entered`. Does not look at the switch. Never throws.
  bool verify(const QString& entered) const;
  // Stores the digest, then turns the lock on. Throws std::invalid_argument ("Passcode must be exactly
  // 4 digits.") before writing anything when the passcode is not valid, PreferenceWriteError when the
  // store refuses a write (a digest already written stays).
  void savePasscode(const QString& passcode);
  // Turns the lock off, then removes the digest. Throws PreferenceWriteError when the store refuses.
  void disable();

private:
  QString digest(const QString& passcode) const;  // throws std::invalid_argument

  std::shared_ptr<PreferenceStore> preferences_;
  QString salt_;
};

}  // namespace orvo
