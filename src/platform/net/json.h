#pragma once

#include "platform/json/json.h"

namespace orvo::net {

using orvo::Json;

}  // namespace orvo::net
