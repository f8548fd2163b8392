/*
 * Saves, checks and disables a four-digit passcode over a preference store that can be made to
 * refuse writes. The tests look at the result from two sides: through verify and isEnabled, and
 * through the digest that ends up in the store. Storage objects built on the same store share one
 * digest key, so saving through one of them replaces what another had saved.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <stdexcept>

#include "core/device/pos_passcode_storage.h"
#include "core/repositories/preference_fixtures.h"
#include "core/repositories/preference_write_error.h"

namespace orvo {
namespace {

class PosPasscodeStorageTest : public ::testing::Test {
protected:
  // An absent digest reads as an empty string here, so a test that must prove the key is gone asks
  // the store with contains instead.
  QString storedHash() const { return prefs_.store()->getString(QStringLiteral("pos_passcode_hash_v1")).value_or(QString()); }

  test::SwitchablePreferences prefs_;
  // Declared after prefs_ because members are built in order and this initializer already calls
  // prefs_.store().
  PosPasscodeStorage passcode_{prefs_.store(), QString()};
};

TEST_F(PosPasscodeStorageTest, ASavedPasscodeVerifiesAndNothingElseDoes) {
  passcode_.savePasscode(QStringLiteral("0000"));
  EXPECT_TRUE(passcode_.isEnabled());
  EXPECT_TRUE(passcode_.verify(QStringLiteral("0000")));
  // Wrong lengths, a wrong digit, a letter, a space on either side (entries are not trimmed) and
  // Arabic-Indic zeros, which do not count as 0000.
  const char* wrong[] = {"000", "00000", "0001", "0a00", " 0000", "0000 ", "٠٠٠٠", ""};
  for (const char* entered : wrong) EXPECT_FALSE(passcode_.verify(QString::fromUtf8(entered))) << entered;
}

TEST_F(PosPasscodeStorageTest, TheDigestIsTheSaltedSha256InLowercaseHex) {
  passcode_.savePasscode(QStringLiteral("1234"));
  const QByteArray expected =
      QCryptographicHash::hash("brix_kiosk_pinhash_x2_gen:1234", QCryptographicHash::Sha256).toHex();
  EXPECT_EQ(storedHash(), QString::fromLatin1(expected));
  EXPECT_FALSE(storedHash().contains(QStringLiteral("1234")));

  // A deployment's own salt gives another digest; the passcode still verifies under it.
  PosPasscodeStorage salted(prefs_.store(), QStringLiteral("site-salt:"));
  // The stored digest was made under the other salt, so the same four digits hash to something
  // else here.
  EXPECT_FALSE(salted.verify(QStringLiteral("1234")));
  salted.savePasscode(QStringLiteral("1234"));
  EXPECT_TRUE(salted.verify(QStringLiteral("1234")));
  EXPECT_NE(storedHash(), QString::fromLatin1(expected));
}

TEST_F(PosPasscodeStorageTest, AnInvalidPasscodeIsRefusedBeforeAnythingIsWritten) {
  passcode_.savePasscode(QStringLiteral("1111"));
  const QString before = storedHash();
  for (const char* bad : {"111", "11111", "12a4", " 123", "١٢٣٤"}) {
    try {
      passcode_.savePasscode(QString::fromUtf8(bad));
      // ADD_FAILURE records the failure without throwing, so the loop still tries the remaining
      // entries.
      ADD_FAILURE() << bad << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Passcode must be exactly 4 digits.");
    }
  }
  EXPECT_EQ(storedHash(), before);
  EXPECT_TRUE(passcode_.verify(QStringLiteral("1111")));
}

TEST_F(PosPasscodeStorageTest, ChangingAndDisablingTheLock) {
  passcode_.savePasscode(QStringLiteral("1111"));
  passcode_.savePasscode(QStringLiteral("2222"));
  EXPECT_FALSE(passcode_.verify(QStringLiteral("1111")));
  EXPECT_TRUE(passcode_.verify(QStringLiteral("2222")));

  // The switch alone does not stop verification: whether to ask is the caller's decision.
  ASSERT_TRUE(prefs_.store()->setBool(QStringLiteral("pos_passcode_enabled_v1"), false));
  EXPECT_TRUE(passcode_.verify(QStringLiteral("2222")));

  passcode_.disable();
  EXPECT_FALSE(passcode_.isEnabled());
  EXPECT_FALSE(passcode_.verify(QStringLiteral("2222")));
  EXPECT_FALSE(prefs_.store()->contains(QStringLiteral("pos_passcode_hash_v1")));
}

TEST_F(PosPasscodeStorageTest, ARefusedWriteReachesTheCaller) {
  prefs_.failWrites(true);
  EXPECT_THROW(passcode_.savePasscode(QStringLiteral("1234")), PreferenceWriteError);
  // A lock switched on without a stored digest would have nothing to verify against, so the
  // refused save must leave it off.
  EXPECT_FALSE(passcode_.isEnabled());
}

}  // namespace
}  // namespace orvo
