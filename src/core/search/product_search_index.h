#pragma once

// The product search of a whole list, prepared once so that each keystroke only scans. It finds exactly
// the records matchesProductSearch finds, in the order of the list: every field is trimmed and
// lower-cased ahead (as the matching rule does on each call), and each mode's fields of all records lie
// in one UTF-8 text, records and fields apart by control characters, which one byte scan searches.
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

#include "core/search/product_search_mode.h"

namespace orvo {

struct Product;

class ProductSearchIndex {
public:
  ProductSearchIndex() = default;
  explicit ProductSearchIndex(std::vector<ProductSearchRecord> records);
  static ProductSearchIndex ofProducts(const std::vector<Product>& products);

  std::size_t size() const { return records_.size(); }

  // The positions of the matching records, ascending.
  std::vector<std::size_t> matching(const QString& query, ProductSearchMode mode) const;

private:
  // All records' fields of one mode, with the offset at which each record starts.
  struct Haystack {
    std::string text;
    std::vector<std::size_t> starts;
  };

  const Haystack& haystackFor(ProductSearchMode mode) const;

  std::vector<ProductSearchRecord> records_;
  Haystack wildcard_;
  Haystack names_;
  Haystack codes_;
};

}  // namespace orvo
