#pragma once

#include <QString>

#include <optional>

#include "core/models/api_exception.h"

namespace orvo {

// A failed sign-in or current-user fetch: a message (the server's, possibly empty, or a fixed text) and
// the HTTP status when the server answered. Field errors of the answer are not carried.
class AuthApiException : public ApiException {
public:
  explicit AuthApiException(QString message, std::optional<int> statusCode = std::nullopt);

  const std::optional<int>& statusCode() const { return statusCode_; }

private:
  std::optional<int> statusCode_;
};

}  // namespace orvo
