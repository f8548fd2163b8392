#pragma once

#include <exception>
#include <string>

namespace orvo::test {

// The message of the exception nested in `error`, or an empty string.
inline std::string nestedMessage(const std::exception& error) {
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    return inner.what();
  }
  return {};
}

}  // namespace orvo::test
