/*
 * Locates the checkout by trying the environment variable, then a text file beside the executable,
 * then the current folder.
 */
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace orvo::test {

QString sourceDir() {
  const QByteArray env = qgetenv("ORVO_SOURCE_DIR");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  // Written by the build beside the test programs.
  QFile written(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvo_source_dir.txt")));
  // Trimmed because a trailing newline would end up inside every path built from it.
  if (written.open(QIODevice::ReadOnly)) return QString::fromUtf8(written.readAll()).trimmed();
  return QDir::currentPath();
}

QString sourcePath(const QString& relative) { return QDir(sourceDir()).filePath(relative); }

}  // namespace orvo::test
