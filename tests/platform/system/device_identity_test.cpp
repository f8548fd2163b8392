/*
 * Checks that a device gets one lasting id: derived from the machine on first use, stored in a
 * file, and read back from then on. Each test works in its own temporary folder and passes in a
 * callable in place of the machine's id, so both the stored file and the machine's answer can be
 * chosen. Stored content that has no valid form is replaced, and a folder that cannot be written
 * still yields an id.
 */
#include "platform/system/system_device_identity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace orvo {
namespace {

// A valid id is 32 lowercase hex digits; capitals do not match.
bool isIdShape(const QString& id) {
  return QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch();
}

// Gives an empty string when the file is missing or cannot be opened, which never equals a valid
// id.
QString storedId(const QString& dir) {
  QFile file(QDir(dir).filePath(SystemDeviceIdentity::fileName()));
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The callable owns a copy of the bytes, so it stays usable after the caller's value is gone.
SystemDeviceIdentity::MachineIdSource machine(QByteArray id) {
  return [id] { return id; };
}

TEST(SystemDeviceIdentity, DerivesOnceKeepsItAndNeverShowsTheMachineId) {
  struct Case {
    const char* name;
    QByteArray machineId;
  };
  const Case cases[] = {{"machine id available", "3f2a-machine-77"}, {"machine has no id", ""},
                        {"machine id of blanks", "   "}};
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString storage = dir.filePath(QStringLiteral("nested/app"));  // created on first use
    SystemDeviceIdentity first(storage, machine(c.machineId));
    const QString id = first.deviceId();
    EXPECT_TRUE(isIdShape(id)) << c.name << ": " << id.toStdString();
    EXPECT_EQ(first.deviceId(), id) << c.name;
    EXPECT_EQ(storedId(storage), id) << c.name;
    // An id that is empty or blank has nothing to reveal, and every string contains the empty one,
    // so the check would fail for it.
    if (!c.machineId.trimmed().isEmpty()) {
      EXPECT_FALSE(id.contains(QString::fromLatin1(c.machineId))) << c.name;
    }

    // A later run reads the kept id back, even when the machine now answers something else.
    SystemDeviceIdentity later(storage, machine("another-machine"));
    EXPECT_EQ(later.deviceId(), id) << c.name;
  }
}

TEST(SystemDeviceIdentity, SameMachineSameIdDifferentMachineDifferentId) {
  QTemporaryDir a;
  QTemporaryDir b;
  QTemporaryDir c;
  const QString onA = SystemDeviceIdentity(a.path(), machine("machine-1")).deviceId();
  // A separate folder, so the equal id must come from the machine and not from a stored file.
  const QString onB = SystemDeviceIdentity(b.path(), machine("machine-1")).deviceId();
  const QString onC = SystemDeviceIdentity(c.path(), machine("machine-2")).deviceId();
  EXPECT_EQ(onA, onB);
  EXPECT_NE(onA, onC);
}

TEST(SystemDeviceIdentity, UnreadableStoredIdIsReplaced) {
  struct Case {
    const char* name;
    QByteArray content;
  };
  // The last case consists of valid hex digits throughout, so only its length of 300 rules it out.
  const Case cases[] = {{"empty file", ""},
                        {"blanks", "   \n"},
                        {"not an id", "hello world"},
                        {"too long", QByteArray(300, 'a')}};
  for (const Case& c : cases) {
    QTemporaryDir dir;
    QFile file(dir.filePath(SystemDeviceIdentity::fileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    file.close();

    const QString id = SystemDeviceIdentity(dir.path(), machine("machine-1")).deviceId();
    EXPECT_TRUE(isIdShape(id)) << c.name;
    // The replacement is also written to the file, so a later run finds a valid id.
    EXPECT_EQ(storedId(dir.path()), id) << c.name;
  }
}

TEST(SystemDeviceIdentity, StoredIdWithSurroundingBlanksIsKept) {
  QTemporaryDir dir;
  const QString kept = QStringLiteral("0123456789abcdef0123456789abcdef");
  QFile file(dir.filePath(SystemDeviceIdentity::fileName()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Blanks around the id are trimmed before its form is checked. The kept id is a made-up
  // sequence, so an id newly derived from the machine would show up as a difference.
  file.write("  " + kept.toLatin1() + "\n");
  file.close();
  EXPECT_EQ(SystemDeviceIdentity(dir.path(), machine("machine-1")).deviceId(), kept);
}

TEST(SystemDeviceIdentity, StorageFailureStillGivesOneStableId) {
  QTemporaryDir dir;
  // A plain file where the folder should be: nothing can be stored below it.
  const QString blocked = dir.filePath(QStringLiteral("blocked"));
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  // No machine id and no place to store one: the object still has to give the same answer twice.
  SystemDeviceIdentity identity(blocked, machine(""));
  const QString id = identity.deviceId();
  EXPECT_TRUE(isIdShape(id));
  EXPECT_EQ(identity.deviceId(), id);
}

}  // namespace
}  // namespace orvo
