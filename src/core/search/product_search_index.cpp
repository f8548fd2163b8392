#include "core/search/product_search_index.h"

#include <QSet>

#include <array>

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

// The first position at or after `from` where `needle` (two characters or more) stands in `text`: a
// Horspool scan whose shift table is keyed by the low byte of a character (a shared key only shortens
// the shift, never skips a match).
qsizetype findFrom(QStringView text, QStringView needle, qsizetype from, const std::array<qsizetype, 256>& shift) {
  const qsizetype m = needle.size();
  const QChar last = needle[m - 1];
  const qsizetype end = text.size() - m;
  const QChar* data = text.data();
  for (qsizetype at = from; at <= end;) {
    const QChar c = data[at + m - 1];
    if (c == last && QStringView(data + at, m - 1) == needle.first(m - 1)) return at;
    at += shift[c.unicode() & 0xFF];
  }
  return -1;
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
  const QStringView needle(q);
  std::array<qsizetype, 256> shift;
  shift.fill(needle.size());
  for (qsizetype i = 0; i + 1 < needle.size(); ++i) shift[needle[i].unicode() & 0xFF] = needle.size() - 1 - i;

  const std::size_t count = haystack.starts.size();
  std::size_t record = 0;  // the record the scan is in; matches only move forward
  qsizetype from = 0;
  while (record < count) {
    const qsizetype at = needle.size() == 1 ? text.indexOf(needle.front(), from) : findFrom(text, needle, from, shift);
    if (at < 0) break;
    while (record + 1 < count && haystack.starts[record + 1] <= at) ++record;
    found.push_back(record);
    // The scan goes on with the next record.
    ++record;
    if (record < count) from = haystack.starts[record];
  }
  return found;
}

}  // namespace orvo
