#pragma once

// The failure of a platform facility (starting a process, a print queue, the touch keyboard), with a
// message fit to show.
#include <QString>

#include <stdexcept>

namespace orvo {

class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const QString& message);
  QString message() const { return message_; }

 private:
  QString message_;
};

}  // namespace orvo
