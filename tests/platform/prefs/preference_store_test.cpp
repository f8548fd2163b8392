#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/prefs/keep_file_aside.h"
#include "platform/prefs/preference_store.h"
#include "support/event_loop.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Records the keys reported by valueChanged.
void recordChanges(PreferenceStore& prefs, QStringList& into) {
  QObject::connect(&prefs, &PreferenceStore::valueChanged, [&into](const QString& key) { into.append(key); });
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path() const { return dir_.filePath(QStringLiteral("prefs.json")); }
  QStringList filesInDir() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir_;
};

TEST_F(PreferenceStoreTest, ValuesOfEveryTypeSurviveARestart) {
  {
    auto prefs = PreferenceStore::open(path());
    EXPECT_TRUE(prefs->setString(QStringLiteral("s"), QStringLiteral("مرحبا \"quoted\"\n")));
    EXPECT_TRUE(prefs->setString(QStringLiteral("empty"), QString()));
    EXPECT_TRUE(prefs->setBool(QStringLiteral("b"), false));
    EXPECT_TRUE(prefs->setInt(QStringLiteral("big"), std::numeric_limits<qint64>::max()));
    EXPECT_TRUE(prefs->setInt(QStringLiteral("neg"), std::numeric_limits<qint64>::min()));
    EXPECT_TRUE(prefs->setDouble(QStringLiteral("whole"), 2.0));
    EXPECT_TRUE(prefs->setDouble(QStringLiteral("frac"), 0.1));
    EXPECT_TRUE(prefs->setStringList(QStringLiteral("list"), {QStringLiteral("a"), QString(), QStringLiteral("ب")}));
    EXPECT_TRUE(prefs->setStringList(QStringLiteral("none"), {}));
  }
  auto prefs = PreferenceStore::open(path());
  EXPECT_EQ(prefs->getString(QStringLiteral("s")), QStringLiteral("مرحبا \"quoted\"\n"));
  EXPECT_EQ(prefs->getString(QStringLiteral("empty")), QString());
  EXPECT_EQ(prefs->getBool(QStringLiteral("b")), false);
  EXPECT_EQ(prefs->getInt(QStringLiteral("big")), std::numeric_limits<qint64>::max());
  EXPECT_EQ(prefs->getInt(QStringLiteral("neg")), std::numeric_limits<qint64>::min());
  EXPECT_EQ(prefs->getDouble(QStringLiteral("whole")), 2.0);
  EXPECT_EQ(prefs->getInt(QStringLiteral("whole")), std::nullopt);  // still a double after the restart
  EXPECT_EQ(prefs->getDouble(QStringLiteral("frac")), 0.1);
  EXPECT_EQ(prefs->getStringList(QStringLiteral("list")),
            (QStringList{QStringLiteral("a"), QString(), QStringLiteral("ب")}));
  EXPECT_EQ(prefs->getStringList(QStringLiteral("none")), QStringList());
  EXPECT_EQ(prefs->keys(), (QStringList{"s", "empty", "b", "big", "neg", "whole", "frac", "list", "none"}));
}

TEST_F(PreferenceStoreTest, RemoveAndClearReachTheFile) {
  {
    auto prefs = PreferenceStore::open(path());
    ASSERT_TRUE(prefs->setInt(QStringLiteral("a"), 1));
    ASSERT_TRUE(prefs->setInt(QStringLiteral("b"), 2));
    EXPECT_TRUE(prefs->remove(QStringLiteral("a")));
    EXPECT_TRUE(prefs->remove(QStringLiteral("never-there")));
  }
  {
    auto prefs = PreferenceStore::open(path());
    EXPECT_FALSE(prefs->contains(QStringLiteral("a")));
    EXPECT_TRUE(prefs->contains(QStringLiteral("b")));
    EXPECT_TRUE(prefs->clear());
  }
  EXPECT_TRUE(PreferenceStore::open(path())->keys().isEmpty());
}

// Each stored value, read through every getter: only its own type answers.
TEST_F(PreferenceStoreTest, AValueReadUnderAnotherTypeIsAbsent) {
  writeAll(path(), R"({"str":"true","bool":true,"int":1,"uint":7,"dbl":1.0,"exp":1e3,"list":["x"],"zero":0})");
  auto prefs = PreferenceStore::open(path());

  struct Case {
    const char* key;
    bool asString, asBool, asInt, asDouble, asList;
  };
  const Case cases[] = {
      {"str", true, false, false, false, false},  {"bool", false, true, false, false, false},
      {"int", false, false, true, false, false},  {"uint", false, false, true, false, false},
      {"dbl", false, false, false, true, false},  {"exp", false, false, false, true, false},
      {"list", false, false, false, false, true}, {"zero", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const QString key = QString::fromLatin1(c.key);
    EXPECT_EQ(prefs->getString(key).has_value(), c.asString);
    EXPECT_EQ(prefs->getBool(key).has_value(), c.asBool);
    EXPECT_EQ(prefs->getInt(key).has_value(), c.asInt);
    EXPECT_EQ(prefs->getDouble(key).has_value(), c.asDouble);
    EXPECT_EQ(prefs->getStringList(key).has_value(), c.asList);
    EXPECT_TRUE(prefs->contains(key));
  }
  EXPECT_EQ(prefs->getInt(QStringLiteral("uint")), 7);
  EXPECT_EQ(prefs->getDouble(QStringLiteral("exp")), 1000.0);
}

TEST_F(PreferenceStoreTest, ChangingTheTypeOfAKeyReplacesTheValue) {
  auto prefs = PreferenceStore::inMemory();
  ASSERT_TRUE(prefs->setInt(QStringLiteral("k"), 1));
  ASSERT_TRUE(prefs->setDouble(QStringLiteral("k"), 1.0));
  EXPECT_EQ(prefs->getInt(QStringLiteral("k")), std::nullopt);
  EXPECT_EQ(prefs->getDouble(QStringLiteral("k")), 1.0);
  ASSERT_TRUE(prefs->setBool(QStringLiteral("k"), true));
  EXPECT_EQ(prefs->getDouble(QStringLiteral("k")), std::nullopt);
  EXPECT_EQ(prefs->getBool(QStringLiteral("k")), true);
}

TEST_F(PreferenceStoreTest, AnUnusableFileIsKeptAsideAndTheStoreStartsEmpty) {
  // The last one holds a member nested 30,000 deep: refused as malformed, not walked into.
  const QByteArray deep = "{\"k\":" + QByteArray(30000, '[') + QByteArray(30000, ']') + "}";
  const QByteArray contents[] = {"{\"a\": 1,", "[1, 2]", "\"text\"", "", "\xff\xfe garbage", deep};
  for (const QByteArray& content : contents) {
    SCOPED_TRACE(content.left(40).toStdString());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.json"));
    writeAll(file, content);

    auto prefs = PreferenceStore::open(file);
    EXPECT_TRUE(prefs->keys().isEmpty());
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("prefs.json.corrupt-"))) << files.first().toStdString();
    EXPECT_EQ(readAll(dir.filePath(files.first())), content);

    // The store works normally afterwards and leaves the kept copy alone.
    EXPECT_TRUE(prefs->setString(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(PreferenceStore::open(file)->getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(readAll(dir.filePath(files.first())), content);
  }
}

// A kill between writing the temporary file and renaming it over the store leaves the temporary file
// (where the system gives no unnamed temporary files, as on Windows).
TEST_F(PreferenceStoreTest, TemporaryFilesOfInterruptedWritesAreRemovedAtStart) {
  writeAll(path(), R"({"k": "v"})");
  const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
  struct Leftover {
    const char* name;
    bool old;
    bool removed;
  };
  const Leftover leftovers[] = {
      {"prefs.json.aB3xQ9", true, true},
      {"prefs.json.Zz0000", true, true},
      {"prefs.json.fresh1", false, false},           // may be another instance's write under way
      {"prefs.json.corrupt-20261215-101010", true, false},  // a file kept aside
      {"prefs.json.aB3xQ", true, false},
      {"other.json.aB3xQ9", true, false},
  };
  for (const Leftover& leftover : leftovers) {
    const QString file = dir_.filePath(QString::fromLatin1(leftover.name));
    writeAll(file, "{\"k\": \"half");
    if (leftover.old) {
      QFile handle(file);
      ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
      ASSERT_TRUE(handle.setFileTime(old, QFileDevice::FileModificationTime));
    }
  }

  auto prefs = PreferenceStore::open(path());

  EXPECT_EQ(prefs->getString(QStringLiteral("k")), QStringLiteral("v"));
  for (const Leftover& leftover : leftovers) {
    EXPECT_EQ(QFile::exists(dir_.filePath(QString::fromLatin1(leftover.name))), !leftover.removed) << leftover.name;
  }
}

TEST_F(PreferenceStoreTest, FilesKeptAsideInTheSameSecondGetTheirOwnNames) {
  const QDateTime when(QDate(2026, 3, 1), QTime(9, 30, 5));
  QStringList kept;
  for (const QByteArray& content : {QByteArray("one"), QByteArray("two"), QByteArray("three")}) {
    writeAll(path(), content);
    kept.append(QFileInfo(keepFileAside(path(), when)).fileName());
  }
  EXPECT_EQ(kept, (QStringList{"prefs.json.corrupt-20260301-093005", "prefs.json.corrupt-20260301-093005-2",
                               "prefs.json.corrupt-20260301-093005-3"}));
  EXPECT_EQ(readAll(dir_.filePath(kept[0])), "one");
  EXPECT_EQ(readAll(dir_.filePath(kept[2])), "three");
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(PreferenceStoreTest, UnsupportedValuesAreInvisibleButNotLost) {
  writeAll(path(), R"({"ok":"yes","nul":null,"obj":{"a":1},"mixed":["a",1],"huge":18446744073709551615})");
  auto prefs = PreferenceStore::open(path());
  EXPECT_EQ(prefs->keys(), QStringList{QStringLiteral("ok")});
  for (const char* key : {"nul", "obj", "mixed", "huge"}) {
    SCOPED_TRACE(key);
    const QString k = QString::fromLatin1(key);
    EXPECT_FALSE(prefs->contains(k));
    EXPECT_EQ(prefs->getString(k), std::nullopt);
    EXPECT_EQ(prefs->getInt(k), std::nullopt);
    EXPECT_EQ(prefs->getDouble(k), std::nullopt);
    EXPECT_EQ(prefs->getStringList(k), std::nullopt);
  }
  // The file was good, so nothing was kept aside, and another write keeps the foreign values.
  ASSERT_TRUE(prefs->setBool(QStringLiteral("new"), true));
  EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("prefs.json")});
  const auto json = nlohmann::json::parse(readAll(path()).toStdString());
  EXPECT_EQ(json["obj"]["a"], 1);
  EXPECT_EQ(json["mixed"].size(), 2u);
  EXPECT_TRUE(json.contains("nul"));
  EXPECT_EQ(json["huge"].get<std::uint64_t>(), 18446744073709551615ull);
  // A setter replaces an unsupported value.
  ASSERT_TRUE(prefs->setString(QStringLiteral("obj"), QStringLiteral("now text")));
  EXPECT_EQ(PreferenceStore::open(path())->getString(QStringLiteral("obj")), QStringLiteral("now text"));
}

// A write that cannot reach the disk reports failure and changes nothing in memory.
TEST_F(PreferenceStoreTest, AFailedWriteIsReportedAndLeavesTheOldValue) {
  struct Case {
    const char* name;
    std::function<QString(const QTemporaryDir&)> makeUnwritablePath;
    bool mayBeWritableAnyway = false;  // permissions do not bind every user (root)
  };
  const Case cases[] = {
      {"read-only folder",
       [](const QTemporaryDir& dir) {
         QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         return dir.filePath(QStringLiteral("prefs.json"));
       },
       true},
      {"folder is a regular file",
       [](const QTemporaryDir& dir) {
         writeAll(dir.filePath(QStringLiteral("blocker")), "x");
         return dir.filePath(QStringLiteral("blocker/prefs.json"));
       }},
      {"file name taken by a folder",
       [](const QTemporaryDir& dir) {
         QDir(dir.path()).mkpath(QStringLiteral("prefs.json/inner"));
         return dir.filePath(QStringLiteral("prefs.json"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString file = c.makeUnwritablePath(dir);
    if (c.mayBeWritableAnyway) {
      QFile probe(dir.filePath(QStringLiteral("probe")));
      if (probe.open(QIODevice::WriteOnly)) continue;
    }
    auto prefs = PreferenceStore::open(file);
    QStringList changes;
    recordChanges(*prefs, changes);

    EXPECT_FALSE(prefs->setString(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(prefs->contains(QStringLiteral("k")));
    EXPECT_FALSE(prefs->setDouble(QStringLiteral("d"), 1.5));
    EXPECT_EQ(prefs->getDouble(QStringLiteral("d")), std::nullopt);
    EXPECT_TRUE(prefs->keys().isEmpty());
    EXPECT_TRUE(changes.isEmpty());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST_F(PreferenceStoreTest, AFailedRemoveOrClearKeepsTheValues) {
  {
    auto prefs = PreferenceStore::open(path());
    ASSERT_TRUE(prefs->setInt(QStringLiteral("a"), 1));
  }
  auto prefs = PreferenceStore::open(path());
  // Take the file's place with a folder: from now on every rewrite fails.
  ASSERT_TRUE(QFile::remove(path()));
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("prefs.json/inner")));

  EXPECT_FALSE(prefs->remove(QStringLiteral("a")));
  EXPECT_FALSE(prefs->clear());
  EXPECT_EQ(prefs->getInt(QStringLiteral("a")), 1);
}

TEST_F(PreferenceStoreTest, NonFiniteDoublesAreRefused) {
  auto prefs = PreferenceStore::open(path());
  ASSERT_TRUE(prefs->setDouble(QStringLiteral("d"), 1.25));
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(prefs->setDouble(QStringLiteral("d"), bad));
    EXPECT_EQ(prefs->getDouble(QStringLiteral("d")), 1.25);
  }
  EXPECT_EQ(PreferenceStore::open(path())->getDouble(QStringLiteral("d")), 1.25);
}

TEST_F(PreferenceStoreTest, ChangesAreSignalledOncePerRealChange) {
  auto prefs = PreferenceStore::inMemory();
  QStringList keys;
  recordChanges(*prefs, keys);
  prefs->setString(QStringLiteral("a"), QStringLiteral("1"));
  prefs->setString(QStringLiteral("a"), QStringLiteral("1"));  // same value: no signal
  prefs->setInt(QStringLiteral("b"), 1);
  prefs->setDouble(QStringLiteral("b"), 1.0);  // same number, other type: a change
  prefs->remove(QStringLiteral("missing"));
  prefs->clear();
  EXPECT_EQ(keys, (QStringList{"a", "b", "b", "a", "b"}));
}

TEST_F(PreferenceStoreTest, IntegersBeyond64BitsAreWrittenBackUnchanged) {
  writeAll(path(), R"({"wide": 123456789012345678901234567890, "list": [-98765432109876543210, 1.5], "n": 7})");
  auto prefs = PreferenceStore::open(path());
  EXPECT_EQ(prefs->keys(), QStringList{QStringLiteral("n")});
  EXPECT_EQ(prefs->getInt(QStringLiteral("wide")), std::nullopt);
  EXPECT_EQ(prefs->getDouble(QStringLiteral("wide")), std::nullopt);

  ASSERT_TRUE(prefs->setInt(QStringLiteral("n"), 8));
  const QByteArray written = readAll(path());
  EXPECT_TRUE(written.contains("123456789012345678901234567890")) << written.toStdString();
  EXPECT_TRUE(written.contains("-98765432109876543210")) << written.toStdString();
  EXPECT_TRUE(written.contains("1.5")) << written.toStdString();
  EXPECT_EQ(PreferenceStore::open(path())->getInt(QStringLiteral("n")), 8);
  EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("prefs.json")});  // a good file, nothing kept aside
}

TEST_F(PreferenceStoreTest, SeveralTextsLandInOneWrite) {
  auto prefs = PreferenceStore::open(path());
  ASSERT_TRUE(prefs->setString(QStringLiteral("a"), QStringLiteral("1")));
  QStringList keys;
  recordChanges(*prefs, keys);

  ASSERT_TRUE(prefs->setStrings({{QStringLiteral("a"), QStringLiteral("1")},
                                 {QStringLiteral("b"), QStringLiteral("2")},
                                 {QStringLiteral("c"), QStringLiteral("3")}}));
  EXPECT_EQ(keys, (QStringList{"b", "c"}));  // "a" kept its value
  auto reopened = PreferenceStore::open(path());
  EXPECT_EQ(reopened->keys(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(reopened->getString(QStringLiteral("c")), QStringLiteral("3"));

  // A write that cannot land changes none of them.
  const QString blocked = dir_.filePath(QStringLiteral("blocker/prefs.json"));
  writeAll(dir_.filePath(QStringLiteral("blocker")), "x");
  auto failing = PreferenceStore::open(blocked);
  EXPECT_FALSE(failing->setStrings({{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}}));
  EXPECT_TRUE(failing->keys().isEmpty());
}

// A hint set to be written soon is seen at once, and reaches the file without holding the caller: with the
// next write of any value, or on its own once the event loop turns. A write the disk refuses keeps it for the
// next one, and the store's end writes what is left.
TEST_F(PreferenceStoreTest, AHintWrittenSoonReachesTheFileWithTheNextWriteOrOnItsOwn) {
  const auto onDisk = [&](const char* key) { return PreferenceStore::open(path())->getString(QString::fromLatin1(key)); };
  auto prefs = PreferenceStore::open(path());
  QStringList changes;
  recordChanges(*prefs, changes);

  prefs->setStringSoon(QStringLiteral("hint"), QStringLiteral("1"));
  EXPECT_EQ(prefs->getString(QStringLiteral("hint")), QStringLiteral("1"));
  EXPECT_EQ(changes, QStringList{QStringLiteral("hint")});
  EXPECT_EQ(onDisk("hint"), std::nullopt) << "written before the caller's turn ended";
  EXPECT_TRUE(test::waitUntil([&] { return onDisk("hint") == QStringLiteral("1"); }));

  // With the next write, whatever key it is for; setting the same value again writes it now.
  prefs->setStringSoon(QStringLiteral("hint"), QStringLiteral("2"));
  ASSERT_TRUE(prefs->setString(QStringLiteral("other"), QStringLiteral("x")));
  EXPECT_EQ(onDisk("hint"), QStringLiteral("2"));
  prefs->setStringSoon(QStringLiteral("hint"), QStringLiteral("3"));
  ASSERT_TRUE(prefs->setString(QStringLiteral("hint"), QStringLiteral("3")));
  EXPECT_EQ(onDisk("hint"), QStringLiteral("3"));

  // Refused: kept in memory, and taken to the file by the next write the disk takes.
  const QString blockedFolder = dir_.filePath(QStringLiteral("blocked"));
  writeAll(blockedFolder, "x");
  auto blocked = PreferenceStore::open(blockedFolder + QStringLiteral("/prefs.json"));
  blocked->setStringSoon(QStringLiteral("hint"), QStringLiteral("4"));
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(blocked->getString(QStringLiteral("hint")), QStringLiteral("4"));
  ASSERT_TRUE(QFile::remove(blockedFolder));
  ASSERT_TRUE(blocked->setString(QStringLiteral("other"), QStringLiteral("y")));
  EXPECT_EQ(PreferenceStore::open(blockedFolder + QStringLiteral("/prefs.json"))->getString(QStringLiteral("hint")),
            QStringLiteral("4"));

  // The store's end.
  prefs->setStringSoon(QStringLiteral("hint"), QStringLiteral("5"));
  prefs.reset();
  EXPECT_EQ(onDisk("hint"), QStringLiteral("5"));
}

// A boolean written soon is seen at once as a boolean, and reaches the file as one.
TEST_F(PreferenceStoreTest, ABooleanWrittenSoonLandsAsABoolean) {
  auto prefs = PreferenceStore::open(path());
  prefs->setBoolSoon(QStringLiteral("flag"), true);
  EXPECT_EQ(prefs->getBool(QStringLiteral("flag")), true);
  EXPECT_FALSE(QFile::exists(path())) << "written before the caller's turn ended";
  EXPECT_TRUE(test::waitUntil([&] { return PreferenceStore::open(path())->getBool(QStringLiteral("flag")) == true; }));
  EXPECT_EQ(PreferenceStore::open(path())->getString(QStringLiteral("flag")), std::nullopt);
}

// A change handed to the writer thread answers once it is on disk, and only then shows in memory. This
// store's writes on the caller's thread and on the writer thread take turns on the file, and what is in
// memory follows the newest of them, whichever answer arrives last.
TEST_F(PreferenceStoreTest, AChangeOffThreadLandsInTurnWithTheOthers) {
  const auto onDisk = [&](const char* key) { return PreferenceStore::open(path())->getString(QString::fromLatin1(key)); };
  auto prefs = PreferenceStore::open(path());
  QStringList changes;
  recordChanges(*prefs, changes);

  QCoro::Task<bool> setting = prefs->changeOffThread(QStringLiteral("a"), QStringLiteral("1"));
  EXPECT_EQ(prefs->getString(QStringLiteral("a")), std::nullopt) << "in memory before it was on disk";
  // The writer thread's write lands; its answer waits for the event loop, which does not turn here.
  const QDeadlineTimer limit(std::chrono::seconds(20));
  while (onDisk("a") != QStringLiteral("1") && !limit.hasExpired()) QThread::msleep(1);
  ASSERT_EQ(onDisk("a"), QStringLiteral("1"));
  ASSERT_TRUE(prefs->setString(QStringLiteral("b"), QStringLiteral("2")));
  EXPECT_TRUE(test::runTask(std::move(setting)));
  EXPECT_EQ(prefs->getString(QStringLiteral("a")), QStringLiteral("1"));
  EXPECT_EQ(prefs->getString(QStringLiteral("b")), QStringLiteral("2")) << "an older write's answer took it back";
  EXPECT_EQ(changes, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

  // A value to be written soon goes with it; a removal.
  prefs->setStringSoon(QStringLiteral("hint"), QStringLiteral("h"));
  EXPECT_TRUE(test::runTask(prefs->changeOffThread(QStringLiteral("b"), std::nullopt)));
  EXPECT_EQ(prefs->getString(QStringLiteral("b")), std::nullopt);
  EXPECT_EQ(onDisk("b"), std::nullopt);
  EXPECT_EQ(onDisk("hint"), QStringLiteral("h"));

  // A removal made before a change on the writer thread came back reaches the disk after it, whether it is
  // made on this thread or handed over too.
  QCoro::Task<bool> adding = prefs->changeOffThread(QStringLiteral("late"), QStringLiteral("1"));
  EXPECT_TRUE(prefs->remove(QStringLiteral("late")));
  EXPECT_TRUE(test::runTask(std::move(adding)));
  QCoro::Task<bool> addingAgain = prefs->changeOffThread(QStringLiteral("later"), QStringLiteral("1"));
  QCoro::Task<bool> removing = prefs->changeOffThread(QStringLiteral("later"), std::nullopt);
  EXPECT_TRUE(test::runTask(std::move(addingAgain)));
  EXPECT_TRUE(test::runTask(std::move(removing)));
  for (const char* key : {"late", "later"}) {
    EXPECT_EQ(onDisk(key), std::nullopt) << key;
    EXPECT_EQ(prefs->getString(QString::fromLatin1(key)), std::nullopt) << key;
  }

  // Refused: false, and memory as it was.
  const QString blockedFolder = dir_.filePath(QStringLiteral("blocked"));
  writeAll(blockedFolder, "x");
  auto blocked = PreferenceStore::open(blockedFolder + QStringLiteral("/prefs.json"));
  EXPECT_FALSE(test::runTask(blocked->changeOffThread(QStringLiteral("a"), QStringLiteral("1"))));
  EXPECT_EQ(blocked->getString(QStringLiteral("a")), std::nullopt);
}

#ifndef _WIN32
mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST_F(PreferenceStoreTest, TheFileAndTheFoldersItNeedsAreTheOwnersAlone) {
  for (const mode_t mask : {mode_t(022), mode_t(0)}) {
    SCOPED_TRACE(mask);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data/app/prefs.json"));
    const mode_t previous = ::umask(mask);
    const bool written = PreferenceStore::open(file)->setString(QStringLiteral("email"), QStringLiteral("a@x"));
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("data/app"))), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("data"))), 0700u);
  }
  // A file an older version left readable to others is narrowed when the store opens it.
  writeAll(path(), R"({"email":"a@x"})");
  ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
  EXPECT_EQ(PreferenceStore::open(path())->getString(QStringLiteral("email")), QStringLiteral("a@x"));
  EXPECT_EQ(modeOf(path()), 0600u);
}
#endif

// A lock file whose holder is gone is taken at once, whatever it holds: left empty by a writer killed before
// it wrote anything, naming a process long gone, naming a process that lives but holds nothing (this one),
// or holding bytes nobody wrote on purpose. Its age plays no part: each is as fresh as can be.
TEST_F(PreferenceStoreTest, ALockWhoseHolderIsGoneIsTakenAtOnceWhateverItHolds) {
  static constexpr char kGarbage[] = "\x00\xff{not a lock";
  const QByteArray self = QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                          QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() +
                          "\n";
  const struct {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"empty", {}},
      {"a process long gone", "2147483646\npos\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
      {"this live process, which holds nothing", self},
      {"garbage", QByteArray(kGarbage, sizeof kGarbage - 1)},
  };
  auto prefs = PreferenceStore::open(path());
  const QString lock = path() + QStringLiteral(".lock");
  int written = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(lock, c.content);
    ASSERT_TRUE(QFile::exists(lock));
    EXPECT_TRUE(prefs->setInt(QStringLiteral("written"), ++written));
    EXPECT_EQ(PreferenceStore::open(path())->getInt(QStringLiteral("written")), written);
    EXPECT_FALSE(QFile::exists(lock)) << "a writer removes the lock file as it lets the lock go";
  }
}

TEST_F(PreferenceStoreTest, TheFileIsOnlyCreatedByAWrite) {
  const QString nested = dir_.filePath(QStringLiteral("sub/folder/prefs.json"));
  auto prefs = PreferenceStore::open(nested);
  EXPECT_FALSE(QFile::exists(nested));
  ASSERT_TRUE(prefs->setBool(QStringLiteral("x"), true));
  EXPECT_TRUE(QFile::exists(nested));
}

}  // namespace
}  // namespace orvo
