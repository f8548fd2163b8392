#include "support/test_paths.h"

#include <QDir>

namespace orvo::test {

QString sourceDir() {
  const QByteArray env = qgetenv("ORVO_SOURCE_DIR");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QStringLiteral(ORVO_TEST_SOURCE_DIR);
}

QString sourcePath(const QString& relative) { return QDir(sourceDir()).filePath(relative); }

}  // namespace orvo::test
