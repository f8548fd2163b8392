/*
 * Writes a catalogue item as JSON, copies it with changes and settles what it sells for.
 * settleSellingPrice first reconciles the product's own two prices, then lets a priced base
 * packaging override them, so the packaging has the last word. Both steps drop price texts that no
 * longer match, and posDisplayPrice then falls back to the number.
 */
#include "core/models/product.h"

#include <algorithm>
#include <cmath>

#include "core/models/addon_group_codec.h"
#include "core/models/product_packaging_codec.h"
#include "core/utils/money.h"

namespace orvo {
namespace {

// Prices closer than this are the same price.
constexpr double kSamePrice = 0.0001;

Json optionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

// For the encoded JSON texts, which are std::string already and need no conversion from QString.
Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

std::optional<QString> nonBlankTrimmed(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

Json Product::toJson() const {
  Json j = Json::object();
  j["id"] = id.toStdString();
  j["name"] = name.toStdString();
  j["price"] = price;
  j["priceExclVat"] = priceExclVat ? Json(*priceExclVat) : Json();
  j["vatRate"] = vatRate;
  j["taxCode"] = taxCode.toStdString();
  j["nameEn"] = optionalText(nameEn);
  j["nameAr"] = optionalText(nameAr);
  j["barcode"] = barcode.toStdString();
  j["productNo"] = optionalText(productNo);
  j["categoryId"] = optionalText(categoryId);
  j["imageUrl"] = optionalText(imageUrl);
  j["unit"] = unit.toStdString();
  j["displayPrice"] = optionalText(displayPrice);
  j["displayPriceInclVat"] = optionalText(displayPriceInclVat);
  j["addonGroupsJson"] = optionalText(encodeAddonGroups(addonGroups));
  j["addonGroupIdsJson"] = optionalText(encodeAddonGroupIds(addonGroupIds));
  j["sortOrder"] = sortOrder;
  // Holds a text even without packagings ("[]"), whereas an absent matched packaging becomes null.
  j["packagingsJson"] = encodePackagings(packagings);
  j["matchedPackagingJson"] = optionalText(encodeMatchedPackaging(matchedPackaging));
  j["isService"] = isService;
  return j;
}

Product Product::copyWith(const ProductChanges& changes) const {
  Product copy = *this;
  if (changes.vatRate) copy.vatRate = *changes.vatRate;
  if (changes.taxCode) copy.taxCode = *changes.taxCode;
  // An empty change means "keep", so a category can be replaced here but not removed.
  if (changes.categoryId) copy.categoryId = changes.categoryId;
  if (changes.addonGroups) copy.addonGroups = *changes.addonGroups;
  if (changes.addonGroupIds) copy.addonGroupIds = *changes.addonGroupIds;
  if (changes.sortOrder) copy.sortOrder = *changes.sortOrder;
  if (changes.packagings) copy.packagings = *changes.packagings;
  // Removing the matched packaging needs its own flag, because an empty matchedPackaging in the
  // changes already means "keep the present one".
  if (changes.clearMatchedPackaging)
    copy.matchedPackaging.reset();
  else if (changes.matchedPackaging)
    copy.matchedPackaging = changes.matchedPackaging;
  return copy;
}

// The first packaging marked as base wins. The pointer leads into packagings, so it must not be
// used after that list changes or the product is gone.
const ProductPackaging* Product::basePackaging() const {
  const auto base = std::find_if(packagings.begin(), packagings.end(),
                                 [](const ProductPackaging& packaging) { return packaging.isBase; });
  return base == packagings.end() ? nullptr : &*base;
}

void Product::takeBasePackagingPrice() {
  const ProductPackaging* base = basePackaging();
  if (base == nullptr) return;
  const double inclVat = base->unitPriceInclVat(vatRate);
  // A result of 0 means the packaging has no usable price; the product then keeps its own prices
  // and texts.
  if (!(inclVat > 0)) return;
  // With only a VAT-inclusive packaging price, the VAT is taken out again: 11.50 at 15 % gives
  // 11.50 / 1.15 = 10.00.
  const double exclVat = base->salePrice > 0 ? base->salePrice : inclVat / (1 + std::max(vatRate, 0.0) / 100);
  // A missing priceExclVat does not count as a difference, so when the VAT-inclusive prices agree
  // it stays missing and the price texts survive.
  const bool samePrices = std::abs(inclVat - price) < kSamePrice &&
                          (!priceExclVat || std::abs(exclVat - *priceExclVat) < kSamePrice);
  if (samePrices) return;
  price = inclVat;
  priceExclVat = exclVat;
  displayPrice.reset();
  displayPriceInclVat.reset();
}

void Product::settleSellingPrice() {
  // Without a price excluding VAT there is nothing to reconcile. Example: price 10.00 beside 10.00
  // without VAT at 15 % is more than a rounding apart, so price becomes 11.50.
  if (priceExclVat) {
    const double selling = sellingPriceInclVat(price, *priceExclVat, vatRate);
    if (std::abs(selling - price) >= kSamePrice) {
      price = selling;
      displayPriceInclVat.reset();
    }
  }
  takeBasePackagingPrice();
}

QString Product::posDisplayPrice() const {
  if (const auto inclVat = nonBlankTrimmed(displayPriceInclVat)) return *inclVat;
  if (price > 0) return formatMoney(price);
  // Reached only when price is not above 0, so this text never hides a usable number.
  if (const auto plain = nonBlankTrimmed(displayPrice)) return *plain;
  return QStringLiteral("0.00");
}

QString Product::displayUnit() const {
  const QString trimmed = unit.trimmed();
  return trimmed.isEmpty() ? QStringLiteral("ltr") : trimmed;
}

}  // namespace orvo
