#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>
#include <string>

#include "core/utils/json.h"
#include "support/qt_print.h"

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

}  // namespace orvo::test
