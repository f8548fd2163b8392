#pragma once

#include <QString>

#include "core/models/api_exception.h"

namespace orvo {

// The failure of the tax codes call: a message shown to the user as it stands. Field errors of a
// mapped failure are not kept.
class TaxCodesApiException : public ApiException {
public:
  explicit TaxCodesApiException(QString message);
};

}  // namespace orvo
