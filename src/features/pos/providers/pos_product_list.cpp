/*
 * Holds a product vector and its search index in one immutable body that copies share. Whichever
 * copy needs the index first builds it for the others, and the worker-thread preparation goes
 * through the same once flag. A default-constructed list has no body and reads as an empty one.
 */
#include "features/pos/providers/pos_product_list.h"

#include <mutex>
#include <utility>

#include "platform/async/work_pool.h"

namespace orvo {

struct PosProductList::Body {
  explicit Body(std::vector<Product> list) : products(std::move(list)) {}

  // Const because the index is built from these products once; a changed product needs a new body.
  const std::vector<Product> products;
  mutable std::once_flag indexed;
  mutable ProductSearchIndex index;
};

PosProductList::PosProductList(std::vector<Product> products)
    : body_(std::make_shared<const Body>(std::move(products))) {}

const std::vector<Product>& PosProductList::products() const {
  static const std::vector<Product> kNone;
  return body_ ? body_->products : kNone;
}

std::shared_ptr<const std::vector<Product>> PosProductList::shared() const {
  if (!body_) return std::make_shared<const std::vector<Product>>();
  // An aliasing pointer: it points at the vector but keeps the whole body alive, without copying
  // products.
  return std::shared_ptr<const std::vector<Product>>(body_, &body_->products);
}

namespace {

const ProductSearchIndex& indexOf(const PosProductList::Body& body) {
  std::call_once(body.indexed, [&body] { body.index = ProductSearchIndex::ofProducts(body.products); });
  return body.index;
}

}  // namespace

const ProductSearchIndex& PosProductList::searchIndex() const {
  static const ProductSearchIndex kNone;
  if (!body_) return kNone;
  return indexOf(*body_);
}

void PosProductList::prepareSearchIndexAside() const {
  if (!body_ || body_->products.empty()) return;
  // The products never change, and a search meanwhile waits for this preparation instead of making its own.
  workPool().start([body = body_] { (void)indexOf(*body); });
}

bool PosProductList::operator==(const PosProductList& other) const {
  return body_ == other.body_ || products() == other.products();
}

PosProductList PosProductList::withReplaced(std::size_t position, Product product) const {
  std::vector<Product> next = products();
  // at() throws std::out_of_range for a position past the end.
  next.at(position) = std::move(product);
  return PosProductList(std::move(next));
}

}  // namespace orvo
