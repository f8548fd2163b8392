/*
 * The message is kept twice: as UTF-8 for what() and unchanged for message().
 */
#include "platform/system/platform_error.h"

namespace orvo {

PlatformError::PlatformError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

}  // namespace orvo
