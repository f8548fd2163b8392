#include "core/models/product_packaging_codec.h"

#include "core/utils/json.h"

namespace orvo {
namespace {

std::optional<Json> decodeText(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  Json decoded = Json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
  if (decoded.is_discarded()) return std::nullopt;
  return decoded;
}

}  // namespace

QString encodePackagings(const std::vector<ProductPackaging>& packagings) {
  Json list = Json::array();
  for (const ProductPackaging& packaging : packagings) list.push_back(packaging.toJson());
  return QString::fromStdString(list.dump());
}

std::vector<ProductPackaging> decodePackagings(const std::optional<QString>& text) {
  std::vector<ProductPackaging> packagings;
  const std::optional<Json> decoded = decodeText(text);
  if (!decoded || !decoded->is_array()) return packagings;
  for (const Json& element : *decoded) {
    if (!element.is_object()) continue;
    ProductPackaging packaging = ProductPackaging::fromJson(element);
    if (packaging.id > 0) packagings.push_back(std::move(packaging));
  }
  return packagings;
}

std::optional<QString> encodeMatchedPackaging(const std::optional<ProductPackaging>& packaging) {
  if (!packaging) return std::nullopt;
  return QString::fromStdString(packaging->toJson().dump());
}

std::optional<ProductPackaging> decodeMatchedPackaging(const std::optional<QString>& text) {
  const std::optional<Json> decoded = decodeText(text);
  if (!decoded || !decoded->is_object()) return std::nullopt;
  ProductPackaging packaging = ProductPackaging::fromJson(*decoded);
  if (packaging.id <= 0) return std::nullopt;
  return packaging;
}

}  // namespace orvo
