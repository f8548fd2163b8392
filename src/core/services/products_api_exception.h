#pragma once

#include <QString>

#include "core/models/api_exception.h"

namespace orvo {

// The failure of a products or categories call: a message shown to the user as it stands. Field errors of a
// mapped failure are not kept.
class ProductsApiException : public ApiException {
public:
  explicit ProductsApiException(QString message);
};

}  // namespace orvo
