#pragma once

// The program's JSON type lives with the platform layer, which reads answers and files with it.
#include "platform/json/json.h"
