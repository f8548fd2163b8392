/*
 * Answers where the program keeps its files, from Qt's standard paths or from a process-wide
 * override that replaces all three folders together.
 */
#include "platform/system/app_directories.h"

#include <QStandardPaths>

#include <utility>

namespace orvo {

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialization.
std::optional<AppDirectories>& overrideSlot() {
  static std::optional<AppDirectories> slot;
  return slot;
}

}  // namespace

AppDirectories::AppDirectories(QString documents, QString temporary, QString appData)
    : documents_(std::move(documents)), temporary_(std::move(temporary)), appData_(std::move(appData)) {}

AppDirectories AppDirectories::standard() {
  return AppDirectories(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                        QStandardPaths::writableLocation(QStandardPaths::TempLocation),
                        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// Returns a copy, which a later setOverride does not change. The standard paths are looked up even
// when an override is set, since value_or evaluates its argument first.
AppDirectories AppDirectories::current() { return overrideSlot().value_or(standard()); }

void AppDirectories::setOverride(std::optional<AppDirectories> directories) {
  overrideSlot() = std::move(directories);
}

}  // namespace orvo
