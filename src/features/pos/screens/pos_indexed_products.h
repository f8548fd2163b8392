#pragma once

// A product list of the selling screens as a screen keeps it: the very list its provider holds (no copy),
// whose search index is prepared once, by the first search of any screen, and shared.
#include <optional>

#include "features/pos/providers/pos_product_list.h"
#include "platform/reactive/async_value.h"

namespace orvo {

// Takes `loaded` into `held` when it is another list than the one held; a list not loaded (yet, or
// failed) leaves nothing held.
inline void followIndexedProducts(const AsyncValue<PosProductList>& loaded, std::optional<PosProductList>& held) {
  if (!loaded.hasValue()) {
    held.reset();
    return;
  }
  if (held && held->sameListAs(loaded.value())) return;
  held = loaded.value();
}

}  // namespace orvo
