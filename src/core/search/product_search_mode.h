#pragma once

// What the text typed into a product search is matched against: everything, the names only or the code
// only. Every product search of the program (the selling screens and the back office's product,
// product-group and add-on lists) matches with matchesProductSearch.
#include <QString>
#include <QStringList>

#include <array>

namespace orvo {

struct Product;

enum class ProductSearchMode { wildcard, name, code };

// The modes in the order the mode buttons show them.
inline constexpr std::array<ProductSearchMode, 3> kProductSearchModes = {
    ProductSearchMode::wildcard, ProductSearchMode::name, ProductSearchMode::code};

// "wildcard", "name" or "code": the last part of the mode's translation keys.
QString productSearchModeName(ProductSearchMode mode);

// Whether a record matches the query. The query is trimmed and lower-cased; a blank query matches every
// record. Names (the name and the alternative names, each trimmed) and package barcodes (each trimmed)
// are lower-cased, and blank ones are left out; the code, the barcode and the group are lower-cased but
// not trimmed. A field matches when it contains the query anywhere.
//   wildcard: a name, the barcode, a package barcode, the code or the group;
//   name:     a name;
//   code:     the code.
bool matchesProductSearch(const QString& code, ProductSearchMode mode, const QString& name, const QString& query,
                          const QStringList& altNames = {}, const QString& barcode = {}, const QString& group = {},
                          const QStringList& packageBarcodes = {});

// The fields the selling side searches a product by.
struct ProductSearchRecord {
  QString code;                // the product number, or the id when it has none
  QString name;
  QStringList altNames;        // the name again, then the English and Arabic names
  QString barcode;             // the barcode, or the id when it has none
  QString group;               // empty on the selling side
  QStringList packageBarcodes;  // the barcodes of the packagings

  static ProductSearchRecord of(const Product& product);
};

bool matchesProductSearch(const ProductSearchRecord& record, ProductSearchMode mode, const QString& query);

}  // namespace orvo
