/*
 * Creates folders and narrows paths so that their owner alone can use them, with a plainer variant
 * for Windows. Missing folders are made one level at a time, each with its own mode, and parents
 * already there keep theirs. preparePrivateFolder joins the two: it narrows a folder that exists
 * and creates one that doesn't.
 */
#include "platform/prefs/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcFiles, "orvo.files")

}  // namespace

#ifdef Q_OS_WIN

// The user's own profile folders are private already; Unix modes mean nothing there.
bool createPrivateFolder(const QString& folder) { return !folder.isEmpty() && QDir().mkpath(folder); }

bool keepToOwner(const QString&) { return true; }

#else

bool createPrivateFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  QStringList missing;
  // Climbs to the nearest path that exists, gathering names top down: for /a/b/c with only /a
  // present, missing ends as b, c. The root is its own parent, which ends the climb.
  while (!QFileInfo(existing).exists()) {
    const QString parent = QFileInfo(existing).path();
    if (parent == existing) return false;
    missing.prepend(QFileInfo(existing).fileName());
    existing = parent;
  }
  if (!QFileInfo(existing).isDir()) return false;
  QDir dir(existing);
  for (const QString& name : missing) {
    // Another writer may create the same folder meanwhile; what counts is that it exists.
    if (!dir.mkdir(name, kOwnerOnlyFolder) && !dir.exists(name)) return false;
    if (!dir.cd(name)) return false;
  }
  return true;
}

bool keepToOwner(const QString& path) {
  constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;
  const QFileInfo info(path);
  if (!info.exists()) return true;
  // With any group or other bit set, the whole mode is replaced, not masked: a 0755 file becomes
  // 0600.
  if (!(QFile::permissions(path) & kOthers)) return true;
  return QFile::setPermissions(path, info.isDir() ? kOwnerOnlyFolder : kOwnerOnlyFile);
}

#endif  // Q_OS_WIN

bool preparePrivateFolder(const QString& folder) {
  if (QFileInfo(folder).isDir()) {
    if (!keepToOwner(folder)) qCWarning(lcFiles) << "files.folder_not_narrowed:" << folder;
    return true;
  }
  return createPrivateFolder(folder);
}

}  // namespace orvo
