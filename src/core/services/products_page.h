#pragma once

#include <QString>
#include <optional>

#include "core/services/list_pages.h"
#include "core/utils/json.h"

namespace orvo {

// One page of the product list as the back end answers it.
struct ProductsPage {
  Json data = Json::array();  // the body's "data" when it is a list
  ListPages pages;
  std::optional<QString> next;    // "links"."next" in its text form, when present
  Json included = Json::array();  // the body's JSON:API "included" when it is a list

  // Takes the body by value so that a caller done with it can move it in.
  static ProductsPage fromJson(Json body);
};

}  // namespace orvo
