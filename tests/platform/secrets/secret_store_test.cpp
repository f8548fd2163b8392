/*
 * Checks that secret stores keep, replace and remove values by key, and that the file-backed one
 * protects what it leaves on disk. One parameterised suite runs the same steps against an
 * in-memory store and the platform's store, and a further test reopens the platform store to see
 * that values last. Outside Windows, the remaining tests go behind the store's back: they plant
 * files, change modes or block the path, let the store act, and then inspect the folder directly.
 * Each test works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include "platform/secrets/in_memory_secret_store.h"
#include "platform/secrets/secret_store.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "platform/secrets/file_secret_store.h"
#endif

namespace orvo {
namespace {

// Returns empty bytes when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Overwrites in place, so an existing file keeps its mode. The ASSERT needs a void function and
// leaves just this helper on failure, not the calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Every store honours the same contract.
struct StoreKind {
  const char* name;
  // Makes a new store that keeps its data under `folder`; a kind that stores nothing on disk
  // ignores the argument.
  std::function<std::unique_ptr<SecretStore>(const QString& folder)> make;
};

class SecretStoreContractTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without a usable
  // folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QTemporaryDir dir_;
};

TEST_P(SecretStoreContractTest, WritesReadsAndRemoves) {
  auto store = GetParam().make(dir_.path());
  EXPECT_EQ(store->read(QStringLiteral("auth_token")), std::nullopt);

  // Quotes, a backslash and non-Latin letters have to come back unchanged, which catches missing
  // escaping or a lossy encoding.
  ASSERT_TRUE(store->write(QStringLiteral("auth_token"), QStringLiteral("1|abc\"def\\ رمز")));
  ASSERT_TRUE(store->write(QStringLiteral("other"), QString()));
  EXPECT_EQ(store->read(QStringLiteral("auth_token")), QStringLiteral("1|abc\"def\\ رمز"));
  // An empty value is still a stored value: it must not read as nullopt, which stands for an
  // absent key.
  EXPECT_EQ(store->read(QStringLiteral("other")), QString());

  ASSERT_TRUE(store->write(QStringLiteral("auth_token"), QStringLiteral("replaced")));
  EXPECT_EQ(store->read(QStringLiteral("auth_token")), QStringLiteral("replaced"));

  EXPECT_TRUE(store->remove(QStringLiteral("auth_token")));
  EXPECT_EQ(store->read(QStringLiteral("auth_token")), std::nullopt);
  EXPECT_EQ(store->read(QStringLiteral("other")), QString());
  // Removing a key that was never stored counts as success.
  EXPECT_TRUE(store->remove(QStringLiteral("never-there")));
}

// The last lambda turns each kind's name into the test's suffix. GoogleTest accepts letters,
// digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Stores, SecretStoreContractTest,
    ::testing::Values(StoreKind{"in_memory", [](const QString&) { return std::make_unique<InMemorySecretStore>(); }},
                      StoreKind{"platform", [](const QString& folder) { return createPlatformSecretStore(folder); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformSecretStoreTest, ValuesSurviveANewStoreOnTheSameFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(createPlatformSecretStore(dir.path())->write(QStringLiteral("auth_token"), QStringLiteral("t0k")));
  // Written through a second new store, which must add to what the first one left. Starting from
  // an empty set would lose auth_token.
  ASSERT_TRUE(createPlatformSecretStore(dir.path())->write(QStringLiteral("second"), QStringLiteral("2")));
  auto store = createPlatformSecretStore(dir.path());
  EXPECT_EQ(store->read(QStringLiteral("auth_token")), QStringLiteral("t0k"));
  EXPECT_EQ(store->read(QStringLiteral("second")), QStringLiteral("2"));
  ASSERT_TRUE(store->remove(QStringLiteral("auth_token")));
  EXPECT_EQ(createPlatformSecretStore(dir.path())->read(QStringLiteral("auth_token")), std::nullopt);
}

#ifndef _WIN32

// Gives the permission bits together with setuid, setgid and sticky, without the file type. A
// failed stat gives 0, which cannot pass for the expected 0600.
mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class FileSecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path() const { return dir_.filePath(QStringLiteral("secrets.json")); }
  QTemporaryDir dir_;
};

TEST_F(FileSecretStoreTest, ANewFileIsOwnerOnlyWhateverTheUmask) {
  const mode_t previous = ::umask(0);  // the most permissive umask: new files would be 0666
  FileSecretStore store(path());
  // The result is held back instead of asserted here: a failing ASSERT returns at once and would
  // leave the whole process with umask 0.
  const bool written = store.write(QStringLiteral("auth_token"), QStringLiteral("secret"));
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(modeOf(path()), 0600u);
}

TEST_F(FileSecretStoreTest, AWiderFileIsNarrowedBeforeAnyUse) {
  // 0700 gives nothing to other users but is still not 0600, so the mode has to be set exactly and
  // not just stripped of group and other bits.
  for (const mode_t wide : {0644u, 0666u, 0604u, 0700u}) {
    // The trace prints the mode in decimal, so 0644 appears as 420.
    SCOPED_TRACE(wide);
    writeAll(path(), R"({"auth_token":"old"})");
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), wide), 0);

    FileSecretStore store(path());
    EXPECT_EQ(modeOf(path()), 0600u);  // on opening, before any read or write
    EXPECT_EQ(store.read(QStringLiteral("auth_token")), QStringLiteral("old"));
    ASSERT_TRUE(store.write(QStringLiteral("auth_token"), QStringLiteral("new")));
    EXPECT_EQ(modeOf(path()), 0600u);
    // A separate store reads the value back, so it must have reached the file and not just the
    // memory of `store`.
    EXPECT_EQ(FileSecretStore(path()).read(QStringLiteral("auth_token")), QStringLiteral("new"));
  }
}

TEST_F(FileSecretStoreTest, AFileWidenedWhileInUseIsNarrowedAgain) {
  FileSecretStore store(path());
  ASSERT_TRUE(store.write(QStringLiteral("k"), QStringLiteral("v")));
  ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
  // The read alone has to narrow the file; no write comes between the chmod and the check.
  EXPECT_EQ(store.read(QStringLiteral("k")), QStringLiteral("v"));
  EXPECT_EQ(modeOf(path()), 0600u);
}

TEST_F(FileSecretStoreTest, ACorruptFileReadsEmptyAndIsKeptAsideByTheNextWrite) {
  // The brackets balance, so this is well-formed JSON, but with 30000 nested arrays. The store is
  // expected to treat it like the broken text.
  const QByteArray deep = "{\"auth_token\":" + QByteArray(30000, '[') + QByteArray(30000, ']') + "}";
  for (const QByteArray& content : {QByteArray("not json {"), deep}) {
    SCOPED_TRACE(content.left(20).toStdString());
    // A folder for each content, so that the count of files kept aside starts from zero both
    // times.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secrets.json"));
    writeAll(file, content);
    FileSecretStore store(file);
    EXPECT_EQ(store.read(QStringLiteral("auth_token")), std::nullopt);
    EXPECT_EQ(readAll(file), content);  // reads leave it alone

    ASSERT_TRUE(store.write(QStringLiteral("auth_token"), QStringLiteral("fresh")));
    EXPECT_EQ(store.read(QStringLiteral("auth_token")), QStringLiteral("fresh"));
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("secrets.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(dir.filePath(aside.first())), content);
    // The copy may still hold a secret, so it gets the same mode as the live file.
    EXPECT_EQ(modeOf(dir.filePath(aside.first())), 0600u);
  }
}

TEST_F(FileSecretStoreTest, RemovingTheTokenLeavesNoCopyOfItBehind) {
  struct Case {
    const char* name;
    QByteArray current;  // the secret file's content, empty for none
    bool fileStays;
  };
  const Case cases[] = {
      {"readable file", R"({"auth_token":"new","other":"kept"})", true},
      {"corrupt file that may hold a token", R"({"auth_token":"half-written)", false},
      {"no file", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secrets.json"));
    // Copies an earlier start kept aside, one holding an old token.
    writeAll(file + QStringLiteral(".corrupt-20260101-080000"), R"({"auth_token":"old-token")");
    writeAll(file + QStringLiteral(".corrupt-20260101-080000-2"), "garbage");
    // Has the same kind of suffix but another base name, so the clean-up must leave it in place.
    writeAll(dir.filePath(QStringLiteral("unrelated.corrupt-20260101-080000")), "not ours");
    if (!c.current.isEmpty()) writeAll(file, c.current);

    FileSecretStore store(file);
    ASSERT_TRUE(store.remove(QStringLiteral("auth_token")));

    QStringList expected{QStringLiteral("unrelated.corrupt-20260101-080000")};
    if (c.fileStays) expected.prepend(QStringLiteral("secrets.json"));
    // Hidden files are listed too, so a leftover temporary file would fail the comparison. Sorting
    // by name puts secrets.json before unrelated, which is why it is prepended above.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_EQ(store.read(QStringLiteral("auth_token")), std::nullopt);
    if (c.fileStays) {
      EXPECT_EQ(store.read(QStringLiteral("other")), QStringLiteral("kept"));
    }
  }
}

TEST_F(FileSecretStoreTest, AWriteThatCannotLandIsReportedAsFailed) {
  struct Case {
    const char* name;
    QString file;
    // Run inside the loop, just before the store is opened, so each obstacle appears when its own
    // case starts.
    std::function<void()> block;
  };
  const Case cases[] = {
      {"file name taken by a folder", path(),
       [this] { ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("secrets.json/inner"))); }},
      {"folder is a regular file", dir_.filePath(QStringLiteral("blocker/secrets.json")),
       [this] { writeAll(dir_.filePath(QStringLiteral("blocker")), "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.block();
    FileSecretStore store(c.file);
    EXPECT_FALSE(store.write(QStringLiteral("k"), QStringLiteral("v")));
    // A write that failed must not linger in memory either: the store may not hand out a value
    // that it reported as unsaved.
    EXPECT_EQ(store.read(QStringLiteral("k")), std::nullopt);
  }
  // The folder in the file's place was neither moved nor removed.
  EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(FileSecretStoreTest, ThePlatformStoreIsTheOwnerOnlyFile) {
  auto store = createPlatformSecretStore(dir_.path());
  ASSERT_TRUE(store->write(QStringLiteral("k"), QStringLiteral("v")));
  const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
  // The test does not assume a file name: it requires exactly one file and then checks that one's
  // mode. The ASSERT also keeps first() from being called on an empty list.
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(modeOf(dir_.filePath(files.first())), 0600u);
}

#endif  // _WIN32

}  // namespace
}  // namespace orvo
