/*
 * Passes the message to ApiException and keeps the optional HTTP status.
 */
#include "core/services/auth_api_exception.h"

namespace orvo {

AuthApiException::AuthApiException(QString message, std::optional<int> statusCode)
    : ApiException(std::move(message)), statusCode_(statusCode) {}

}  // namespace orvo
