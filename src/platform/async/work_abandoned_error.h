#pragma once

#include <stdexcept>

namespace orvo {

// Work that another coroutine was waiting for was dropped because an owner of the chain that started it is
// gone (see task_chain.h).
class WorkAbandonedError : public std::runtime_error {
 public:
  WorkAbandonedError() : std::runtime_error("the work was abandoned: its owner is gone") {}
};

}  // namespace orvo
