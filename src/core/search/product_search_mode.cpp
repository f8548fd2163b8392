/*
 * Decides whether a product's fields contain a typed query, with the mode choosing the fields.
 * ProductSearchRecord::of flattens a product into those fields, and the record overload passes
 * them on to the one that matches. ProductSearchIndex prepares its fields by the same trimming and
 * lower-casing, so a change to the rule here needs the same change there.
 */
#include "core/search/product_search_mode.h"

#include <QSet>

#include "core/models/product.h"
#include "core/repositories/catalog_names.h"

namespace orvo {

QString productSearchModeName(ProductSearchMode mode) {
  switch (mode) {
    case ProductSearchMode::name:
      return QStringLiteral("name");
    case ProductSearchMode::code:
      return QStringLiteral("code");
    case ProductSearchMode::wildcard:
      break;
  }
  return QStringLiteral("wildcard");
}

bool matchesProductSearch(const QString& code, ProductSearchMode mode, const QString& name, const QString& query,
                          const QStringList& altNames, const QString& barcode, const QString& group,
                          const QStringList& packageBarcodes) {
  // The query " AB " becomes "ab", which the code "XAB1" contains once it is lower-cased to
  // "xab1".
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;

  const auto anyNameContains = [&] {
    QSet<QString> names;
    for (const QString& candidate : QStringList{name} + altNames) {
      const QString prepared = candidate.trimmed().toLower();
      if (!prepared.isEmpty()) names.insert(prepared);
    }
    for (const QString& prepared : names) {
      if (prepared.contains(q)) return true;
    }
    return false;
  };

  switch (mode) {
    case ProductSearchMode::code:
      return code.toLower().contains(q);
    case ProductSearchMode::name:
      return anyNameContains();
    case ProductSearchMode::wildcard:
      break;
  }
  if (anyNameContains() || barcode.toLower().contains(q)) return true;
  for (const QString& packageBarcode : packageBarcodes) {
    const QString prepared = packageBarcode.trimmed().toLower();
    if (!prepared.isEmpty() && prepared.contains(q)) return true;
  }
  return code.toLower().contains(q) || group.toLower().contains(q);
}

ProductSearchRecord ProductSearchRecord::of(const Product& product) {
  ProductSearchRecord record;
  // A product number that is present but empty counts as missing: with productNo "" and id "42"
  // the code is "42".
  record.code = product.productNo && !product.productNo->isEmpty() ? *product.productNo : product.id;
  record.name = product.name;
  record.altNames = productSearchableNames(product);
  record.barcode = product.barcode.isEmpty() ? product.id : product.barcode;
  // Blank barcodes are copied as they are, since the matching skips them. The group stays empty
  // and so never matches a query that has text.
  for (const ProductPackaging& packaging : product.packagings) record.packageBarcodes << packaging.barcode;
  return record;
}

bool matchesProductSearch(const ProductSearchRecord& record, ProductSearchMode mode, const QString& query) {
  return matchesProductSearch(record.code, mode, record.name, query, record.altNames, record.barcode, record.group,
                              record.packageBarcodes);
}

}  // namespace orvo
