#include "core/services/products_page.h"

#include "core/utils/json_readers.h"

namespace orvo {

namespace {

// The member when it is a list, moved out of the body.
void takeList(Json& body, const char* key, Json& into) {
  if (!body.is_object()) return;
  const auto found = body.find(key);
  if (found != body.end() && found->is_array()) into = std::move(*found);
}

}  // namespace

ProductsPage ProductsPage::fromJson(Json body) {
  ProductsPage page;
  page.pages = ListPages::fromBody(body);
  if (const Json& links = firstPresentValue(body, "links"); links.is_object()) {
    page.next = readOptionalText(links, "next");
  }
  takeList(body, "data", page.data);
  takeList(body, "included", page.included);
  return page;
}

}  // namespace orvo
