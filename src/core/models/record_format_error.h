#pragma once

#include <stdexcept>
#include <string>

namespace orvo {

// A record's JSON holds a value of the wrong kind where the reader allows no other.
class RecordFormatError : public std::runtime_error {
public:
  explicit RecordFormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvo
