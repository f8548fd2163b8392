#pragma once

// The folders the program keeps its files in: documents (the local databases), temporary files and
// its own data folder. Tests point the process-wide set at a temporary folder.
#include <QString>

#include <optional>

namespace orvo {

class AppDirectories {
 public:
  AppDirectories(QString documents, QString temporary, QString appData);

  // The platform's standard folders for this user and program.
  static AppDirectories standard();
  // The override when one is set, otherwise the standard folders.
  static AppDirectories current();
  // Replaces the folders that `current` answers; std::nullopt goes back to the standard ones.
  static void setOverride(std::optional<AppDirectories> directories);

  QString documentsDir() const { return documents_; }
  QString tempDir() const { return temporary_; }
  QString appDataDir() const { return appData_; }

 private:
  QString documents_;
  QString temporary_;
  QString appData_;
};

}  // namespace orvo
