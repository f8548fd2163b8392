#pragma once

#include <QString>

namespace orvo {

// Creates the folder that holds the database file `filePath`, with every missing parent, when it does
// not exist yet. Throws std::runtime_error when the folder cannot be created.
void ensureSqliteParentDirectory(const QString& filePath);

}  // namespace orvo
