/*
 * Replaces a file through QSaveFile and clears away the temporary files that interrupted writes
 * leave. Both functions work in the target's own folder and keep no state between calls. Failures
 * while writing go through one helper, which fills the optional error text and yields false; a
 * leftover that cannot be removed is merely not counted.
 */
#include "platform/prefs/atomic_file.h"

#include "platform/prefs/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace orvo {

namespace {

bool fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data,
                         std::optional<QFileDevice::Permissions> permissions, QString* error) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!createPrivateFolder(folder)) return fail(error, QStringLiteral("cannot create folder ") + folder);

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(error, file.errorString());
  if (permissions && !file.setPermissions(*permissions)) {
    file.cancelWriting();
    return fail(error, QStringLiteral("cannot set file permissions"));
  }
  // A short write counts as failure too; the reason is read before cancelWriting() drops the
  // temporary file.
  if (file.write(data) != data.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return fail(error, reason);
  }
  if (!file.commit()) return fail(error, file.errorString());
  return true;
}

int removeStaleWriteLeftovers(const QString& path, std::chrono::seconds minimumAge, const QDateTime& now) {
  const QFileInfo target(path);
  const QDir folder = target.absoluteDir();
  if (!folder.exists()) return 0;
  // QSaveFile's temporary file: the target's name and six letters or digits.
  const QRegularExpression leftover(QStringLiteral("^") + QRegularExpression::escape(target.fileName()) +
                                    QStringLiteral("\\.[A-Za-z0-9]{6}$"));
  // With `now` at 12:00:00 and 60 seconds, the cutoff is 11:59:00: a file written then goes, one
  // from 11:59:01 stays.
  const QDateTime cutoff = now.addSecs(-minimumAge.count());
  int removed = 0;
  const QFileInfoList entries =
      folder.entryInfoList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries) {
    // The wildcard also lists neighbours such as "<name>.lock", whose four-letter ending fails the
    // six-character pattern.
    if (!leftover.match(entry.fileName()).hasMatch()) continue;
    if (entry.lastModified().toUTC() > cutoff) continue;
    if (QFile::remove(entry.absoluteFilePath())) ++removed;
  }
  return removed;
}

}  // namespace orvo
