/*
 * Turns packagings into JSON text and back. Reading is tolerant: decodeText reduces missing or
 * unparsable text to "absent", then the callers check the JSON type and the id. Writing does not
 * filter, so a packaging with id 0 is written but dropped when read back.
 */
#include "core/models/product_packaging_codec.h"

#include "core/utils/json.h"
#include "platform/json/json_text.h"

namespace orvo {
namespace {

// A parse failure shows up as a discarded value. The valid text "null" is not a failure and comes
// back as a JSON null, so callers still have to check the type.
std::optional<Json> decodeText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  Json decoded = readJson(*text);
  if (decoded.is_discarded()) return std::nullopt;
  return decoded;
}

}  // namespace

std::string encodePackagings(const std::vector<ProductPackaging>& packagings) {
  Json list = Json::array();
  for (const ProductPackaging& packaging : packagings) list.push_back(packaging.toJson());
  return list.dump();
}

std::vector<ProductPackaging> decodePackagings(const std::optional<std::string>& text) {
  std::vector<ProductPackaging> packagings;
  // Most products have none, stored as an empty list: that needs no parser.
  if (!text || *text == "[]") return packagings;
  const std::optional<Json> decoded = decodeText(text);
  if (!decoded || !decoded->is_array()) return packagings;
  for (const Json& element : *decoded) {
    // A bad element costs only itself; the rest of the list is still read.
    if (!element.is_object()) continue;
    ProductPackaging packaging = ProductPackaging::fromJson(element);
    if (packaging.id > 0) packagings.push_back(std::move(packaging));
  }
  return packagings;
}

// Absence stays absence instead of becoming a text, which lets Product::toJson write null.
std::optional<std::string> encodeMatchedPackaging(const std::optional<ProductPackaging>& packaging) {
  if (!packaging) return std::nullopt;
  return packaging->toJson().dump();
}

std::optional<ProductPackaging> decodeMatchedPackaging(const std::optional<std::string>& text) {
  const std::optional<Json> decoded = decodeText(text);
  if (!decoded || !decoded->is_object()) return std::nullopt;
  ProductPackaging packaging = ProductPackaging::fromJson(*decoded);
  if (packaging.id <= 0) return std::nullopt;
  return packaging;
}

}  // namespace orvo
