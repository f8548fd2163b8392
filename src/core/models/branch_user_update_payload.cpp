/*
 * Wraps the authorization's own JSON as the body's sole member.
 */
#include "core/models/branch_user_update_payload.h"

namespace orvo {

Json BranchUserUpdatePayload::toJson() const { return Json{{"authorization", authorization.toJson()}}; }

}  // namespace orvo
