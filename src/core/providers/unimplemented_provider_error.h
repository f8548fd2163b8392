#pragma once

#include <QString>

#include "platform/reactive/provider_error.h"

namespace orvo {

// A provider read in a container that did not supply it at start-up (it has no build of its own).
class UnimplementedProviderError : public ProviderError {
public:
  using ProviderError::ProviderError;
};

}  // namespace orvo
