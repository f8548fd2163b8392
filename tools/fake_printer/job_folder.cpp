/*
 * Stores jobs as numbered files. open() must run before keep(), as it finds the highest number in
 * use; keep() then counts up from there.
 */
#include "fake_printer/job_folder.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace orvo::tools {

namespace {

// Files named job-<n>.bin or job-<n>.png.
const QRegularExpression& jobFileName() {
  // At most nine digits, so the number fits an int.
  static const QRegularExpression pattern(QStringLiteral("^job-(\\d{1,9})\\.(bin|png)$"));
  return pattern;
}

constexpr int kTries = 1000;

}  // namespace

JobFolder::JobFolder(const QString& path) : dir_(path) {}

bool JobFolder::open() {
  if (!QDir().mkpath(dir_.path())) return false;
  for (const QString& name : dir_.entryList(QDir::Files)) {
    const QRegularExpressionMatch match = jobFileName().match(name);
    if (match.hasMatch()) last_ = std::max(last_, match.captured(1).toInt());
  }
  return true;
}

std::optional<QString> JobFolder::keep(const QByteArray& bytes) {
  for (int tried = 0; tried < kTries; ++tried) {
    // The number is used up even if the write fails.
    const int number = ++last_;
    const QString base = dir_.filePath(QStringLiteral("job-%1").arg(number));
    // A leftover picture also blocks its number, or the new job's picture would overwrite it.
    if (QFile::exists(base + QStringLiteral(".png"))) continue;
    QFile file(base + QStringLiteral(".bin"));
    // NewOnly: a file that appeared since the folder was read is left as it is.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // The name is taken, so try the next; any other failure would only repeat.
      if (file.exists()) continue;
      return std::nullopt;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
      // Leaves no partial job behind.
      file.remove();
      return std::nullopt;
    }
    return base;
  }
  return std::nullopt;
}

}  // namespace orvo::tools
