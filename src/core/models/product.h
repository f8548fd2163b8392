#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

#include "core/models/addon_group.h"
#include "core/models/product_packaging.h"
#include "core/utils/json.h"

namespace orvo {

// The fields Product::copyWith may replace; a field left empty is copied.
struct ProductChanges {
  std::optional<double> vatRate{};
  std::optional<QString> taxCode{};
  std::optional<QString> categoryId{};
  std::optional<std::vector<AddonGroup>> addonGroups{};
  std::optional<std::vector<qint64>> addonGroupIds{};
  std::optional<qint64> sortOrder{};
  std::optional<std::vector<ProductPackaging>> packagings{};
  std::optional<ProductPackaging> matchedPackaging{};
  bool clearMatchedPackaging = false;  // wins over matchedPackaging
};

// One sellable item of the branch's catalogue.
struct Product {
  QString id;  // the back end's id in text form
  QString name;
  double price = 0;                    // unit price including VAT
  std::optional<double> priceExclVat;  // when known and above 0
  double vatRate = 0;                  // percent, 0..15
  QString taxCode;
  std::optional<QString> nameEn;
  std::optional<QString> nameAr;
  QString barcode;  // the product number when the back end gives no barcode
  std::optional<QString> productNo;
  std::optional<QString> categoryId;
  std::optional<QString> imageUrl;  // absolute address
  QString unit;
  std::optional<QString> displayPrice;         // the back end's formatted price, unchanged
  std::optional<QString> displayPriceInclVat;  // likewise, including VAT
  std::vector<AddonGroup> addonGroups;         // each active and with options
  std::vector<qint64> addonGroupIds;           // each above 0, ascending
  qint64 sortOrder = 0;
  std::vector<ProductPackaging> packagings;
  std::optional<ProductPackaging> matchedPackaging;  // the packaging a barcode lookup matched
  bool isService = false;

  // Every field under its camel-case name, absent values as null; the lists and packagings as
  // JSON texts ("addonGroupsJson", "addonGroupIdsJson", "packagingsJson", "matchedPackagingJson").
  Json toJson() const;

  Product copyWith(const ProductChanges& changes) const;

  // The base packaging, when the product has one.
  const ProductPackaging* basePackaging() const;
  // A product with a priced base packaging sells at that packaging's price, the price its line is charged.
  // When the product's own prices say otherwise, they are replaced by the packaging's (with and without VAT)
  // and the back end's price texts, which describe the replaced prices, are dropped.
  void takeBasePackagingPrice();
  // The product's selling price: its price with VAT becomes sellingPriceInclVat of its prices (the back end's
  // VAT-inclusive price text, describing the replaced price, is dropped when it changes), then the base
  // packaging's price is taken (takeBasePackagingPrice).
  void settleSellingPrice();

  bool hasAddonGroups() const { return !addonGroups.empty() || !addonGroupIds.empty(); }
  // The price text of a product card: the back end's VAT-inclusive display price, else the price
  // with two decimals, else the back end's display price, else "0.00".
  QString posDisplayPrice() const;
  // The unit trimmed, "ltr" when empty.
  QString displayUnit() const;

  bool operator==(const Product&) const = default;
};

}  // namespace orvo
