#pragma once

#include <QString>

namespace orvo::test {

// The checkout's root folder (set by CTest; falls back to the compile-time source folder).
QString sourceDir();
// A file under the checkout, e.g. sourcePath("assets/translations/en.json").
QString sourcePath(const QString& relative);

}  // namespace orvo::test
