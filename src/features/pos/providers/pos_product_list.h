#pragma once

// A product list of the selling screens as the catalogue notifiers hold it: one immutable list behind a
// shared pointer. Copies (a provider's state, a reload keeping the previous data, each screen that shows
// it, the grid) share the same products, and the same search index, prepared the first time a search
// needs it.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/models/product.h"
#include "core/search/product_search_index.h"

namespace orvo {

class PosProductList {
public:
  PosProductList() = default;
  // Takes the products over (implicit: a notifier's build returns the products it read).
  PosProductList(std::vector<Product> products);  // NOLINT(google-explicit-constructor)

  const std::vector<Product>& products() const;
  // Read access as the plain list, for callers that take one.
  operator const std::vector<Product>&() const { return products(); }  // NOLINT(google-explicit-constructor)

  std::size_t size() const { return products().size(); }
  bool empty() const { return products().empty(); }
  const Product& operator[](std::size_t i) const { return products()[i]; }
  std::vector<Product>::const_iterator begin() const { return products().begin(); }
  std::vector<Product>::const_iterator end() const { return products().end(); }

  // The products for a holder that keeps them on its own (the grid); they live as long as it does.
  std::shared_ptr<const std::vector<Product>> shared() const;
  // The search index of these products, prepared at the first call and shared by every copy.
  const ProductSearchIndex& searchIndex() const;
  // Prepares the search index on a worker thread, so that the first keystroke finds it made.
  void prepareSearchIndexAside() const;

  // Whether both are copies of the same list (not merely equal products).
  bool sameListAs(const PosProductList& other) const { return body_ == other.body_; }
  // The same products in the same order.
  bool operator==(const PosProductList& other) const;

  // A new list: these products with `product` in place of the one at `position`.
  PosProductList withReplaced(std::size_t position, Product product) const;

  struct Body;

private:
  std::shared_ptr<const Body> body_;
};

}  // namespace orvo
