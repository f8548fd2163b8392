#pragma once

#include <QString>
#include <chrono>
#include <exception>
#include <string>

namespace orvo {

// Thrown by withTimeout when the awaited work did not answer in time. The work itself was not stopped.
class TimeoutException : public std::exception {
public:
  TimeoutException(std::chrono::milliseconds duration, QString operation);

  // How long the caller waited.
  std::chrono::milliseconds duration() const { return duration_; }
  // What was being waited for, as the caller named it.
  const QString& operation() const { return operation_; }

  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::chrono::milliseconds duration_;
  QString operation_;
  std::string message_;
};

}  // namespace orvo
