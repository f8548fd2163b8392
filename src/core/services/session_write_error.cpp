/*
 * Stores the text as UTF-8, which message() decodes back unchanged.
 */
#include "core/services/session_write_error.h"

namespace orvo {

SessionWriteError::SessionWriteError(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace orvo
