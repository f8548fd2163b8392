#pragma once

#include <QDateTime>
#include <QString>

namespace orvo {

// Moves a file the program cannot use out of the way so that nothing is lost: `path` becomes
// "<path>.corrupt-<yyyyMMdd-HHmmss>" (with "-2", "-3", ... appended when that name is taken).
// Falls back to copying when the rename fails. Returns the new name, or an empty string when the file
// could be neither renamed nor copied.
QString keepFileAside(const QString& path, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace orvo
