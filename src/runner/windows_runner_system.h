#pragma once

// The pos program's Windows calls: console, command line, title bar colours, window messages. Plain C++
// without Qt, built on Windows only.
#include <memory>

#include "runner/runner_system.h"

namespace orvo::runner {

std::unique_ptr<RunnerSystem> createWindowsRunnerSystem();

}  // namespace orvo::runner
