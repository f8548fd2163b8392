#pragma once

#include "core/models/user_access.h"
#include "core/utils/json.h"

namespace orvo {

// Reads the back end's access answer into a loaded UserAccess. The answer comes in several shapes (the
// user's record at the top or under "data", an "access" or "authorization" object beside it, keys as
// lists of texts, lists of objects or objects of flags); the parser looks in a fixed set of places and
// never fails on a JSON object.
class UserAccessParser {
public:
  UserAccessParser() = delete;

  static UserAccess parse(const Json& body);
};

}  // namespace orvo
