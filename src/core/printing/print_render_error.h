#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

// A print document that cannot be produced (nothing to print, a page that does not encode or decode).
// The print service reports that printer's print as failed with the message.
class PrintRenderError : public std::runtime_error {
public:
  explicit PrintRenderError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

private:
  QString message_;
};

}  // namespace orvo
