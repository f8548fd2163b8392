#pragma once

// The product the dialog tests sell: VAT 15 %, sold by the piece (the base unit) or the box (115.00
// including VAT, at least 90.00 excluding), with a required single-choice size and a multiple-choice
// group of extras at 2.00 excluding VAT.
#include <QString>

#include "core/models/product.h"

namespace orvo::test {

inline AddonOption option(qint64 id, const char* name, double price, const char* nameEn = nullptr) {
  AddonOption o;
  if (id > 0) o.id = id;
  o.name = QString::fromUtf8(name);
  if (nameEn) o.nameEn = QString::fromUtf8(nameEn);
  o.price = price;
  return o;
}

inline AddonGroup sizeGroup() {
  AddonGroup g;
  g.id = 10;
  g.name = QStringLiteral("الحجم");
  g.nameEn = QStringLiteral("Size");
  g.selectionType = QStringLiteral("Single Choice");
  g.isRequired = true;
  g.options = {option(101, "صغير", 0, "Small"), option(102, "كبير", 0, "Large")};
  return g;
}

inline AddonGroup extrasGroup() {
  AddonGroup g;
  g.id = 20;
  g.name = QStringLiteral("إضافات");
  g.nameEn = QStringLiteral("Extras");
  g.selectionType = QStringLiteral("Multiple Choice");
  g.options = {option(201, "جبن إضافي", 2.0, "Extra cheese"), option(202, "صوص", 0, "Sauce")};
  return g;
}

inline ProductPackaging piece() {
  ProductPackaging p;
  p.id = 1;
  p.unitName = QStringLiteral("Piece");
  p.salePrice = 10;
  p.salePriceInclVat = 11.5;
  p.isBase = true;
  p.availableQuantity = 12;
  return p;
}

inline ProductPackaging box() {
  ProductPackaging p;
  p.id = 2;
  p.unitName = QStringLiteral("Box");
  p.conversionFactor = 12;
  p.salePrice = 100;
  p.salePriceInclVat = 115;
  p.minPrice = 90;
  p.availableQuantity = 2.5;
  p.allowFractional = false;
  return p;
}

inline Product burger() {
  Product p;
  p.id = QStringLiteral("7");
  p.name = QStringLiteral("Burger");
  p.nameEn = QStringLiteral("Burger");
  p.nameAr = QStringLiteral("برجر");
  p.price = 11.5;
  p.vatRate = 15;
  p.addonGroups = {sizeGroup(), extrasGroup()};
  p.packagings = {piece(), box()};
  return p;
}

}  // namespace orvo::test
