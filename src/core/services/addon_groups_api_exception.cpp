/*
 * Passes the message of an AddonGroupsApiException on to its base ApiException.
 */
#include "core/services/addon_groups_api_exception.h"

namespace orvo {

AddonGroupsApiException::AddonGroupsApiException(QString message) : ApiException(std::move(message)) {}

}  // namespace orvo
