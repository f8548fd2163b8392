#include "core/search/product_search_index.h"

#include <QSet>

#include <algorithm>

#include "core/models/product.h"

namespace orvo {

namespace {

// Between the fields of a record, and between records. A query holding either is matched record by
// record instead (the scan could otherwise match across two fields).
constexpr QChar kFieldSeparator = QChar(0x1F);
constexpr QChar kRecordSeparator = QChar(0x1E);

// The names as the matching rule takes them: each trimmed and lower-cased, blank ones left out, each once.
QStringList preparedNames(const ProductSearchRecord& record) {
  QStringList names;
  QSet<QString> seen;
  for (const QString& candidate : QStringList{record.name} + record.altNames) {
    QString prepared = candidate.trimmed().toLower();
    if (prepared.isEmpty() || seen.contains(prepared)) continue;
    seen.insert(prepared);
    names << std::move(prepared);
  }
  return names;
}

void append(QString& text, const QStringList& fields) {
  for (const QString& field : fields) {
    text += field;
    text += kFieldSeparator;
  }
}

}  // namespace

ProductSearchIndex::ProductSearchIndex(std::vector<ProductSearchRecord> records) : records_(std::move(records)) {
  for (Haystack* haystack : {&wildcard_, &names_, &codes_}) haystack->starts.reserve(records_.size());
  for (const ProductSearchRecord& record : records_) {
    const QStringList names = preparedNames(record);
    QStringList packageBarcodes;
    for (const QString& barcode : record.packageBarcodes) {
      QString prepared = barcode.trimmed().toLower();
      if (!prepared.isEmpty()) packageBarcodes << std::move(prepared);
    }
    const QString code = record.code.toLower();

    names_.starts.push_back(names_.text.size());
    append(names_.text, names);
    names_.text += kRecordSeparator;

    codes_.starts.push_back(codes_.text.size());
    append(codes_.text, {code});
    codes_.text += kRecordSeparator;

    wildcard_.starts.push_back(wildcard_.text.size());
    append(wildcard_.text, names);
    append(wildcard_.text, {record.barcode.toLower()});
    append(wildcard_.text, packageBarcodes);
    append(wildcard_.text, {code, record.group.toLower()});
    wildcard_.text += kRecordSeparator;
  }
}

ProductSearchIndex ProductSearchIndex::ofProducts(const std::vector<Product>& products) {
  std::vector<ProductSearchRecord> records;
  records.reserve(products.size());
  for (const Product& product : products) records.push_back(ProductSearchRecord::of(product));
  return ProductSearchIndex(std::move(records));
}

const ProductSearchIndex::Haystack& ProductSearchIndex::haystackFor(ProductSearchMode mode) const {
  switch (mode) {
    case ProductSearchMode::name:
      return names_;
    case ProductSearchMode::code:
      return codes_;
    case ProductSearchMode::wildcard:
      break;
  }
  return wildcard_;
}

std::vector<std::size_t> ProductSearchIndex::matching(const QString& query, ProductSearchMode mode) const {
  std::vector<std::size_t> found;
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) {
    found.resize(records_.size());
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = i;
    return found;
  }
  if (q.contains(kFieldSeparator) || q.contains(kRecordSeparator)) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (matchesProductSearch(records_[i], mode, q)) found.push_back(i);
    }
    return found;
  }

  const Haystack& haystack = haystackFor(mode);
  const QStringView text(haystack.text);
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text.indexOf(q, from);
    if (at < 0) break;
    // The record holding the match; the scan goes on with the next record.
    const auto next = std::upper_bound(haystack.starts.begin(), haystack.starts.end(), at);
    found.push_back(static_cast<std::size_t>(next - haystack.starts.begin()) - 1);
    if (next == haystack.starts.end()) break;
    from = *next;
  }
  return found;
}

}  // namespace orvo
