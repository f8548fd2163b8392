#pragma once

#include <QString>

#include "core/search/product_search_mode.h"

namespace orvo {

class ProductSearchModeLabels {
public:
  ProductSearchModeLabels() = delete;

  // The translated placeholder of a search field in the mode: "pos.search_modes.<mode>" on the selling
  // side, "management.<section>.search_modes.<mode>" in the back office (the add-on list's section is
  // "addons").
  static QString placeholder(ProductSearchMode mode, bool management = false,
                             const QString& managementSection = QStringLiteral("products"));
};

}  // namespace orvo
