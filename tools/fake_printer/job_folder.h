#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include <optional>

namespace orvo::tools {

// The folder the fake printer program keeps its jobs in: job-<n>.bin holds a job's bytes and job-<n>.png
// its picture. Numbers go on from the highest one the folder holds, so a restarted printer adds to what
// it printed before, and a job never replaces a file that is there.
class JobFolder {
 public:
  explicit JobFolder(const QString& path);

  // Creates the folder when it is missing and reads the numbers it holds; false when it cannot be created.
  bool open();
  QString path() const { return dir_.path(); }
  // The highest job number seen so far (0 for none).
  int lastNumber() const { return last_; }

  // Writes the bytes as the next job, skipping every number whose files are already there; answers the
  // job's path without its extension (the picture goes beside it as .png), nothing when it cannot write.
  std::optional<QString> keep(const QByteArray& bytes);

 private:
  QDir dir_;
  int last_ = 0;
};

}  // namespace orvo::tools
