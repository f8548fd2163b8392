#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

#include "core/mappers/included_resources.h"
#include "core/models/addon_group.h"
#include "core/models/product.h"
#include "core/utils/json.h"

namespace orvo {

// Maps the back end's product records to Products. A record is either a plain object or a JSON:API
// resource ("attributes", "relationships", with linked resources in the response's "included").
// Nothing here fails: a missing or mistyped member gives its default. The record given is never
// changed.
class PosProductMapper {
public:
  PosProductMapper() = delete;

  // One product, valid or not, at its selling price (its prices apart by more than a rounding: its price
  // without VAT with its VAT; with a priced base packaging, that packaging's prices: Product::settleSellingPrice). `branchGroups` are the branch's add-on groups (empty when unknown);
  // `included` is the response's "included" list; nullptr (or a JSON null) means the response had
  // none, and then the record's own "included" is looked at.
  static Product fromApiJson(const Json& record, const AddonGroupsById& branchGroups = {},
                             const Json* included = nullptr);
  // The same with the answer's "included" list indexed once for all its records.
  static Product fromApiJson(const Json& record, const AddonGroupsById& branchGroups,
                             const IncludedResources& included);
  // The valid products among the JSON objects of `records` (a list), in order.
  static std::vector<Product> fromApiList(const Json& records, const AddonGroupsById& branchGroups = {},
                                          const Json* included = nullptr);

  // A product is valid with a non-empty id and at least one non-blank name.
  static bool isValidProduct(const Product& product);

  // The first present of "order_index", "sort_order", "display_order", "position", "sequence": a
  // number truncated, a text parsed as a whole number; 0 otherwise.
  static qint64 parseOrderIndex(const Json& record);
  // The thumbnail, else the image (each trimmed, blank counting as none): an http(s) address as it
  // is, any other path under the API's storage address. Absent with neither.
  static std::optional<QString> resolveImageUrl(const std::optional<QString>& thumbnail,
                                                const std::optional<QString>& image);
};

}  // namespace orvo
