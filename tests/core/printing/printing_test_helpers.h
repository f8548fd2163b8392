#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ostream>
#include <string>

#include "core/utils/json.h"
#include "support/qt_print.h"
#include "support/test_paths.h"

namespace orvo::test {

inline Json json(const char* text) { return Json::parse(text); }

// Bytes written as decimal values, as the printer documentation gives them.
inline QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray out;
  for (const int v : values) out.append(static_cast<char>(v));
  return out;
}

inline std::string decimal(const QByteArray& bytes) {
  std::string out;
  for (const char c : bytes) {
    if (!out.empty()) out += ' ';
    out += std::to_string(static_cast<unsigned char>(c));
  }
  return out;
}

// A template of fuzz/template_shapes by its name (the file's without ".html").
inline QString templateShape(const char* name) {
  QFile file(sourcePath(QStringLiteral("fuzz/template_shapes/%1.html").arg(QLatin1String(name))));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace orvo::test
