#pragma once

#include <stdexcept>
#include <string>

namespace orvo {

// Opening a database failed: the file could not be opened, its version is newer than the program knows,
// or a create, upgrade or open step threw. The step's own exception, when there was one, is nested
// (std::rethrow_if_nested).
class SqliteOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A call reached a database that was closed.
class SqliteClosedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace orvo
