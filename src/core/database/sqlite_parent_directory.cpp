/*
 * Works on the absolute parent path, so a relative file name resolves against the current working
 * directory; an existing folder returns early.
 */
#include "core/database/sqlite_parent_directory.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace orvo {

void ensureSqliteParentDirectory(const QString& filePath) {
  const QString folder = QFileInfo(filePath).absolutePath();
  if (QFileInfo(folder).isDir()) return;
  if (!QDir().mkpath(folder)) {
    throw std::runtime_error("cannot create the database folder " + folder.toStdString());
  }
}

}  // namespace orvo
