#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

// A change to the stored session (token, user or tenant) that could not be written.
class SessionWriteError : public std::runtime_error {
public:
  explicit SessionWriteError(const QString& message);

  QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace orvo
