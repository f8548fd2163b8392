/*
 * The text is built once, from operation_ rather than the moved-from parameter, which works
 * because operation_ is declared before message_.
 */
#include "platform/async/timeout_exception.h"

#include <utility>

namespace orvo {

TimeoutException::TimeoutException(std::chrono::milliseconds duration, QString operation)
    : duration_(duration),
      operation_(std::move(operation)),
      message_(QStringLiteral("%1 timed out after %2 ms")
                   .arg(operation_.isEmpty() ? QStringLiteral("operation") : operation_)
                   .arg(duration_.count())
                   .toStdString()) {}

}  // namespace orvo
