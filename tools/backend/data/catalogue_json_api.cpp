/*
 * Turns stored catalogue records into the JSON that answers carry. For a list, PageWindow::of
 * first works out the index range, then productListPage cuts that range out, turns each product
 * into a resource and gathers the related records for that page alone. plainProduct is the
 * separate path for a single product, which stays flat and gets its category and groups written
 * in. The functions keep no state and share the id lookup and list helpers at the top.
 */
#include "backend/data/catalogue_json_api.h"

#include <algorithm>
#include <set>
#include <string>

#include "backend/data/data_store.h"

namespace orvo::backend {
namespace {

// Compares ids by their text form, so a stored 1 matches "1". The result points into records and
// is valid only as long as that array is unchanged.
const Json* findById(const Json& records, const QString& id) {
  if (!records.is_array()) return nullptr;
  for (const Json& record : records) {
    if (DataStore::idText(record.value("id", Json())) == id) return &record;
  }
  return nullptr;
}

// A missing, null or otherwise non-array value counts as no groups, so callers can loop without
// checking.
Json idList(const Json& product) {
  const Json ids = product.value("addon_group_ids", Json::array());
  return ids.is_array() ? ids : Json::array();
}

// Copies the fields except the id, which a resource carries at its top level, and the dropped
// ones, which go out as relationships instead.
Json attributesOf(const Json& record, std::initializer_list<const char*> dropped) {
  Json attributes = Json::object();
  for (const auto& [key, value] : record.items()) {
    if (key == "id" ||
        std::find_if(dropped.begin(), dropped.end(), [&](const char* d) { return key == d; }) != dropped.end()) {
      continue;
    }
    attributes[key] = value;
  }
  return attributes;
}

std::string idString(const Json& id) { return DataStore::idText(id).toStdString(); }

}  // namespace

// A product without a category gets no "category" relationship, whereas "addon_groups" is present
// even when its list is empty.
Json productResource(const Json& product) {
  Json relationships = Json::object();
  const Json categoryId = product.value("category_id", Json());
  if (!categoryId.is_null()) {
    relationships["category"] = {{"data", {{"type", "categories"}, {"id", idString(categoryId)}}}};
  }
  Json groups = Json::array();
  for (const Json& id : idList(product)) groups.push_back({{"type", "addon_groups"}, {"id", idString(id)}});
  relationships["addon_groups"] = {{"data", groups}};
  return Json{{"id", idString(product.value("id", Json()))},
              {"type", "products"},
              {"attributes", attributesOf(product, {"category_id", "addon_group_ids"})},
              {"relationships", relationships}};
}

Json addonGroupResource(const Json& group) {
  return Json{
      {"id", idString(group.value("id", Json()))}, {"type", "addon_groups"}, {"attributes", attributesOf(group, {})}};
}

// Walks the products in order, each one's category before its groups. Groups [1, 2] on one product
// and [2, 3] on the next give 1, 2, 3. An id with no matching record is left out here, though the
// product's relationships still name it.
Json includedFor(const std::vector<const Json*>& products, const Json& addonGroups, const Json& categories) {
  Json included = Json::array();
  std::set<QString> seenGroups, seenCategories;
  for (const Json* product : products) {
    const QString categoryId = DataStore::idText(product->value("category_id", Json()));
    // The id is marked as seen before the lookup, so an unknown category is searched for only
    // once.
    if (!categoryId.isEmpty() && seenCategories.insert(categoryId).second) {
      if (const Json* category = findById(categories, categoryId)) {
        included.push_back(
            {{"id", categoryId.toStdString()}, {"type", "categories"}, {"attributes", attributesOf(*category, {})}});
      }
    }
    for (const Json& id : idList(*product)) {
      const QString groupId = DataStore::idText(id);
      if (!seenGroups.insert(groupId).second) continue;
      if (const Json* group = findById(addonGroups, groupId)) included.push_back(addonGroupResource(*group));
    }
  }
  return included;
}

// The stored fields stay, "addon_group_ids" included. "category" is set only when the id is found,
// while "addon_groups" is always rebuilt and skips unknown ids.
Json plainProduct(const Json& product, const Json& addonGroups, const Json& categories) {
  Json plain = product;
  if (!plain.contains("product_name")) plain["product_name"] = product.value("name", Json(""));
  if (const Json* category = findById(categories, DataStore::idText(product.value("category_id", Json())))) {
    plain["category"] = {{"id", category->value("id", Json())}, {"name", category->value("name", Json(""))}};
  }
  Json groups = Json::array();
  for (const Json& id : idList(product)) {
    if (const Json* group = findById(addonGroups, DataStore::idText(id))) {
      groups.push_back({{"id", group->value("id", Json())}, {"name", group->value("name", Json(""))}});
    }
  }
  plain["addon_groups"] = groups;
  return plain;
}

// With 32 records, 15 to a page, page 3 covers indexes 30 to 32 and page 4 has begin and end both
// at 32. An empty list still has a last page of 1, with begin and end at 0.
PageWindow PageWindow::of(std::size_t total, qint64 page, qint64 perPage) {
  PageWindow window;
  window.page = std::max<qint64>(page, 1);
  window.perPage = std::max<qint64>(perPage, 1);
  window.total = static_cast<qint64>(total);
  // Adding perPage - 1 rounds the division up: (32 + 14) / 15 = 3.
  window.lastPage = std::max<qint64>(1, (window.total + window.perPage - 1) / window.perPage);
  // A page past the last one starts at the end (and page * perPage never overflows).
  const qint64 begin =
      window.page > window.lastPage ? window.total : std::min<qint64>((window.page - 1) * window.perPage, window.total);
  window.begin = static_cast<std::size_t>(begin);
  window.end = static_cast<std::size_t>(std::min<qint64>(begin + window.perPage, window.total));
  return window;
}

// "from" and "to" count from 1 and include both ends. begin therefore gains one, while end, being
// one past the last index, already is the last record's number. On an empty page both are null.
Json PageWindow::meta() const {
  Json meta{{"current_page", page}, {"last_page", lastPage}, {"per_page", perPage}, {"total", total}};
  meta["from"] = begin < end ? Json(static_cast<qint64>(begin) + 1) : Json();
  meta["to"] = begin < end ? Json(static_cast<qint64>(end)) : Json();
  return meta;
}

Json productListPage(const std::vector<const Json*>& products, const PageWindow& window, const Json& addonGroups,
                     const Json& categories, const std::optional<QString>& nextLink) {
  // Only pointers are copied. The window must have been made from this list's size, because its
  // offsets are used without a bounds check.
  const std::vector<const Json*> onPage(products.begin() + static_cast<std::ptrdiff_t>(window.begin),
                                        products.begin() + static_cast<std::ptrdiff_t>(window.end));
  Json data = Json::array();
  for (const Json* product : onPage) data.push_back(productResource(*product));
  return Json{{"data", std::move(data)},
              {"included", includedFor(onPage, addonGroups, categories)},
              {"meta", window.meta()},
              {"links", {{"next", nextLink ? Json(nextLink->toStdString()) : Json()}}}};
}

}  // namespace orvo::backend
