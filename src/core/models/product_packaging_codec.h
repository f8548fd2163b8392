#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/models/product_packaging.h"

namespace orvo {

// The stored forms of a product's packagings: JSON texts (UTF-8) of their toJson objects.

// "[]" for an empty list.
std::string encodePackagings(const std::vector<ProductPackaging>& packagings);
// The packagings with an id above 0, in list order; empty for absent, blank or invalid text and
// for JSON that is not a list.
std::vector<ProductPackaging> decodePackagings(const std::optional<std::string>& text);

std::optional<std::string> encodeMatchedPackaging(const std::optional<ProductPackaging>& packaging);
// Absent for absent, blank or invalid text, for JSON that is not an object and for an id not
// above 0.
std::optional<ProductPackaging> decodeMatchedPackaging(const std::optional<std::string>& text);

}  // namespace orvo
