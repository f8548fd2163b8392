#pragma once

#include "platform/reactive/async_notifier.h"

namespace orvo {

// An AsyncNotifier whose methods may run after their provider was invalidated (a tenant reset while a
// method awaited, for instance): liveRef() rebuilds the provider first in that case, so the method works
// on the current build.
template <typename T>
class LiveRefNotifier : public AsyncNotifier<T> {
protected:
  Ref liveRef() {
    Ref current = this->ref();
    if (!current.mounted()) {
      (void)this->state();
      current = this->ref();
    }
    return current;
  }
};

}  // namespace orvo
