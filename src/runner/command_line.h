#pragma once

// The program's arguments as the application receives them: UTF-8 texts, after the program name.
#include <string>
#include <vector>

namespace orvo::runner {

class RunnerSystem;

// UTF-16 text as UTF-8; a null text, and text that is not valid UTF-16 (a lone surrogate), give an
// empty text.
std::string wideToUtf8(const char16_t* text);

// Every argument after the program name, in order, each through wideToUtf8; empty when the command line
// cannot be split.
std::vector<std::string> readCommandLineArguments(RunnerSystem& system);

}  // namespace orvo::runner
