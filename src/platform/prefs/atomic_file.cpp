#include "platform/prefs/atomic_file.h"

#include "platform/prefs/private_files.h"

#include <QDir>
#include <QFileInfo>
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
  if (file.write(data) != data.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return fail(error, reason);
  }
  if (!file.commit()) return fail(error, file.errorString());
  return true;
}

}  // namespace orvo
