/*
 * Checks the order in which PosDeviceId::resolve finds an id: the stored one, then the platform's,
 * then one made from the clock. Whatever it settles on is stored, so later calls repeat it.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <stdexcept>

#include "core/device/pos_device_id.h"
#include "platform/async/fake_clock.h"
#include "platform/prefs/preference_store.h"
#include "platform/system/fake_device_identity.h"

namespace orvo {
namespace {

// Stands for a platform that cannot be asked; the blank identity below must lead to the same
// fallback.
class FailingDeviceIdentity : public DeviceIdentity {
public:
  QString deviceId() override { throw std::runtime_error("no device information"); }
};

TEST(PosDeviceId, AStoredIdWinsElseThePlatformsIdIsStored) {
  auto prefs = PreferenceStore::inMemory();
  FakeDeviceIdentity identity(QStringLiteral("  machine-1 "));
  FakeClock clock;
  const QString key = QStringLiteral("pos_persistent_device_id_v1");

  ASSERT_TRUE(prefs->setString(key, QStringLiteral("   ")));  // blanks only: ignored
  EXPECT_EQ(PosDeviceId::resolve(*prefs, identity, clock), "machine-1");
  EXPECT_EQ(prefs->getString(key), QStringLiteral("machine-1"));

  identity.setDeviceId(QStringLiteral("machine-2"));
  EXPECT_EQ(PosDeviceId::resolve(*prefs, identity, clock), "machine-1");
  // The count stays at 1 because a stored id spares the platform query.
  EXPECT_EQ(identity.calls(), 1);
}

TEST(PosDeviceId, WithoutAPlatformIdOneIsMadeFromTheTimeAndStored) {
  FakeClock clock;
  clock.setMs(1717171717171);
  FailingDeviceIdentity failing;
  FakeDeviceIdentity blank(QStringLiteral(" "));
  DeviceIdentity* sources[] = {&failing, &blank};
  for (DeviceIdentity* source : sources) {
    // A fresh store for each source, or the second would find the id made for the first.
    auto prefs = PreferenceStore::inMemory();
    const QString id = PosDeviceId::resolve(*prefs, *source, clock);
    // The id is the clock's milliseconds, a dash and digits; the digits are left open.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^1717171717171-\\d+$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(PosDeviceId::resolve(*prefs, *source, clock), id);
  }
}

}  // namespace
}  // namespace orvo
