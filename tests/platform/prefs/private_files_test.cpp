/*
 * Checks on POSIX systems, against real files in temporary folders, that preparePrivateFolder
 * leaves a folder at mode 0700 and that keepToOwner takes away group and other access without
 * adding rights. Each case sets a starting mode with chmod, calls the function and reads the mode
 * back from disk; on Windows the whole body is left out.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "platform/prefs/private_files.h"

#ifndef _WIN32
#include <sys/stat.h>

namespace orvo {
namespace {

mode_t fileModeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(PrivateFilesTest, TheDataFolderIsTheOwnersAloneWhetherNewOrOld) {
  struct Case {
    const char* name;
    std::optional<mode_t> existing;  // the folder's mode before, nullopt when missing
  };
  const Case cases[] = {{"missing", std::nullopt}, {"left 0755", mode_t(0755)}, {"left 0777", mode_t(0777)},
                        {"already 0700", mode_t(0700)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("share/OrvoPos"));
    if (c.existing) {
      ASSERT_TRUE(QDir().mkpath(folder));
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), *c.existing), 0);
    }
    // A zero umask keeps the runner's own mask from hiding group and other bits on a newly made
    // folder. It is process-wide, so it is put back before the assertion that may leave the test.
    const mode_t previous = ::umask(0);
    const bool prepared = preparePrivateFolder(folder);
    ::umask(previous);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(fileModeOf(folder), 0700u);
  }
}

TEST(PrivateFilesTest, OnlyWiderFilesAreNarrowed) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("f"));
  QFile(file).open(QIODevice::WriteOnly);
  struct Case {
    mode_t before, after;
  };
  // 0604 loses only its other bits; 0400 stays as it is, so the owner gains no write permission.
  const Case cases[] = {{0644, 0600}, {0604, 0600}, {0660, 0600}, {0600, 0600}, {0400, 0400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.before), 0);
    EXPECT_TRUE(keepToOwner(file));
    EXPECT_EQ(fileModeOf(file), c.after);
  }
  EXPECT_TRUE(keepToOwner(dir.filePath(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace orvo

#endif  // _WIN32
