#pragma once

#include <QString>

#include "core/models/mgmt_product.h"
#include "core/models/product.h"
#include "core/utils/json.h"

namespace orvo {

// Builds back-office products from the back end's product records and from selling-side products.
class MgmtProductMapper {
public:
  MgmtProductMapper() = delete;

  // A product record of the back end. The ids and the stock ("id", "product_sku_id", "stock",
  // "product_id", "product"."id", "addon_groups"[]."id") are numbers, truncated, or texts holding a
  // number ("7", "12.000"); a text that holds none counts as absent. A flag, list or object there
  // throws RecordFormatError.
  static MgmtProduct fromApiJson(const Json& record);
  // A selling-side product under the given group name.
  static MgmtProduct fromPosProduct(const Product& product, const QString& groupName);
};

}  // namespace orvo
