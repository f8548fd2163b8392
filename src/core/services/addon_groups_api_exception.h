#pragma once

#include <QString>

#include "core/models/api_exception.h"

namespace orvo {

// The failure of an add-on groups call: a message shown to the user as it stands. Field errors of a
// mapped failure are not kept.
class AddonGroupsApiException : public ApiException {
public:
  explicit AddonGroupsApiException(QString message);
};

}  // namespace orvo
