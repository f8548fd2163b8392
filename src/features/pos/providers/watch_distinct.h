#pragma once

// watchDistinct(ref, provider): the provider's value, with this build rebuilt only when that value
// changes. A plain watch rebuilds whenever the watched provider is recomputed, even to an equal value
// (a session key recomputed after an unrelated change of the sign-in state would empty the cart).
#include "platform/reactive/provider_container.h"

namespace orvo {

template <typename V>
V watchDistinct(Ref& ref, const ValueProvider<V>& provider) {
  ref.listen(provider, [self = ref](const std::optional<V>& previous, const V& next) mutable {
    if (previous && *previous == next) return;
    if (self.mounted()) self.invalidateSelf();
  });
  return ref.read(provider);
}

}  // namespace orvo
