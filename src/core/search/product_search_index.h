#pragma once

// The product search of a whole list, prepared once so that each keystroke only scans. It finds exactly
// the records matchesProductSearch finds, in the order of the list: every field is trimmed and
// lower-cased ahead (as the matching rule does on each call), and each mode's fields of all records lie
// in one UTF-8 text, records and fields apart by control characters, which one byte scan searches. A query
// holding those characters, or half of a surrogate pair, can only be in a record holding them too: just
// those few records are kept whole, and such a query is matched against them one by one.
#include <QString>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/search/product_search_mode.h"

namespace orvo {

struct Product;

class ProductSearchIndex {
public:
  ProductSearchIndex() = default;
  explicit ProductSearchIndex(std::vector<ProductSearchRecord> records);
  static ProductSearchIndex ofProducts(const std::vector<Product>& products);

  std::size_t size() const { return size_; }

  // The positions of the matching records, ascending.
  std::vector<std::size_t> matching(const QString& query, ProductSearchMode mode) const;

private:
  // All records' fields of one mode, with the offset at which each record starts.
  struct Haystack {
    std::string text;
    std::vector<std::size_t> starts;
  };

  const Haystack& haystackFor(ProductSearchMode mode) const;

  std::size_t size_ = 0;
  // The records with a separator or a surrogate in a field, under their positions.
  std::vector<std::pair<std::size_t, ProductSearchRecord>> unusual_;
  Haystack wildcard_;
  Haystack names_;
  Haystack codes_;
};

}  // namespace orvo
