/*
 * Probes for a free name, then tries to rename and finally to copy; after a copy the original
 * still stands at `path`.
 */
#include "platform/prefs/keep_file_aside.h"

#include <QFile>

namespace orvo {

QString keepFileAside(const QString& path, const QDateTime& now) {
  const QString base = path + QStringLiteral(".corrupt-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = base;
  for (int n = 2; QFile::exists(target); ++n) target = base + QLatin1Char('-') + QString::number(n);

  if (QFile::rename(path, target)) return target;
  if (QFile::copy(path, target)) return target;
  return {};
}

}  // namespace orvo
