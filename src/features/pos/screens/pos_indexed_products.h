#pragma once

// A product list of the selling screens kept with its search index: both follow the loaded list, and the
// list is indexed again only when it changed.
#include <memory>
#include <vector>

#include "core/models/product.h"
#include "core/search/product_search_index.h"
#include "platform/reactive/async_value.h"

namespace orvo {

// Takes `loaded` into `products` and `index` when it differs from what they hold; a list not loaded (yet,
// or failed) leaves neither.
inline void followIndexedProducts(const AsyncValue<std::vector<Product>>& loaded,
                                  std::shared_ptr<const std::vector<Product>>& products, ProductSearchIndex& index) {
  if (!loaded.hasValue()) {
    products.reset();
    index = {};
    return;
  }
  if (products && *products == loaded.value()) return;
  products = std::make_shared<const std::vector<Product>>(loaded.value());
  index = ProductSearchIndex::ofProducts(*products);
}

}  // namespace orvo
