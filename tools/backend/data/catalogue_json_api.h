#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "backend/json.h"

namespace orvo::backend {

// The catalogue's stored records as the back end answers them. Products are stored flat (with
// "category_id" and "addon_group_ids"); lists of them go out as JSON:API resources whose category and
// add-on groups are relationships, with the related records in "included".

// {"id": "<id>", "type": "products", "attributes": {...}, "relationships": {"category": {"data": {"type":
// "categories", "id"}}, "addon_groups": {"data": [{"type": "addon_groups", "id"}, ...]}}}
Json productResource(const Json& product);
// {"id": "<id>", "type": "addon_groups", "attributes": {...}}
Json addonGroupResource(const Json& group);
// The add-on groups and categories the products refer to, each once, in order of first reference.
Json includedFor(const std::vector<const Json*>& products, const Json& addonGroups, const Json& categories);
// A product as a write answers it: the stored record with "product_name", its "category" ({"id", "name"})
// and its "addon_groups" ([{"id", "name"}, ...]).
Json plainProduct(const Json& product, const Json& addonGroups, const Json& categories);

// Where a page lies in a list.
struct PageWindow {
  qint64 page = 1;
  qint64 perPage = 15;
  qint64 lastPage = 1;
  qint64 total = 0;
  std::size_t begin = 0;  // index of the page's first record
  std::size_t end = 0;    // one past its last record

  // A page past the end is empty; page and per_page below 1 count as 1.
  static PageWindow of(std::size_t total, qint64 page, qint64 perPage);
  // {"current_page", "last_page", "per_page", "total", "from", "to"}
  Json meta() const;
};

// One page of the product list: {"data": [resource, ...], "included": [...], "meta": window.meta(),
// "links": {"next": nextLink or null}}. `products` are the whole (filtered, ordered) list.
Json productListPage(const std::vector<const Json*>& products, const PageWindow& window, const Json& addonGroups,
                     const Json& categories, const std::optional<QString>& nextLink);

}  // namespace orvo::backend
