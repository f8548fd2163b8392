#include "core/search/product_search_index.h"

#include <QSet>

#include <algorithm>
#include <cstring>

#include "core/models/product.h"

namespace orvo {

namespace {

// Between the fields of a record, and between records. A query holding either is matched record by
// record instead (the scan could otherwise match across two fields).
constexpr QChar kFieldSeparator = QChar(0x1F);
constexpr QChar kRecordSeparator = QChar(0x1E);

// A match of valid UTF-8 in valid UTF-8 starts and ends on whole characters, so the byte scan finds what
// a scan of the characters finds. A lone surrogate in a field (which no valid query can match) is written
// as a field separator (which no query the scan takes holds).
void appendUtf8(std::string& text, const QString& field) {
  if (field.isValidUtf16()) {
    text += field.toStdString();
    return;
  }
  QString cleaned = field;
  for (qsizetype i = 0; i < cleaned.size(); ++i) {
    const QChar c = cleaned.at(i);
    if (c.isHighSurrogate() && i + 1 < cleaned.size() && cleaned.at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      cleaned[i] = kFieldSeparator;
    }
  }
  text += cleaned.toStdString();
}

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

void append(std::string& text, const QStringList& fields) {
  for (const QString& field : fields) {
    appendUtf8(text, field);
    text += static_cast<char>(kFieldSeparator.unicode());
  }
}

// A text the byte scan cannot stand for: it holds a separator or a surrogate.
bool isUnusual(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c == kFieldSeparator || c == kRecordSeparator || c.isSurrogate();
  });
}

bool isUnusual(const ProductSearchRecord& record) {
  const auto anyUnusual = [](const QStringList& texts) {
    return std::any_of(texts.begin(), texts.end(), [](const QString& text) { return isUnusual(text); });
  };
  return isUnusual(record.code) || isUnusual(record.name) || anyUnusual(record.altNames) ||
         isUnusual(record.barcode) || isUnusual(record.group) || anyUnusual(record.packageBarcodes);
}

// The first position at or after `from` where `needle` stands in `text`, or npos.
std::size_t findFrom(const std::string& text, const std::string& needle, std::size_t from) {
  if (from >= text.size()) return std::string::npos;
  const char* begin = text.data() + from;
  const std::size_t length = text.size() - from;
  const void* at = needle.size() == 1 ? std::memchr(begin, needle.front(), length)
                                      : memmem(begin, length, needle.data(), needle.size());
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : std::string::npos;
}

}  // namespace

ProductSearchIndex::ProductSearchIndex(std::vector<ProductSearchRecord> records) : size_(records.size()) {
  for (Haystack* haystack : {&wildcard_, &names_, &codes_}) haystack->starts.reserve(size_);
  const char recordSeparator = static_cast<char>(kRecordSeparator.unicode());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ProductSearchRecord& record = records[i];
    if (isUnusual(record)) unusual_.emplace_back(i, record);
    const QStringList names = preparedNames(record);
    QStringList packageBarcodes;
    for (const QString& barcode : record.packageBarcodes) {
      QString prepared = barcode.trimmed().toLower();
      if (!prepared.isEmpty()) packageBarcodes << std::move(prepared);
    }
    const QString code = record.code.toLower();

    names_.starts.push_back(names_.text.size());
    append(names_.text, names);
    names_.text += recordSeparator;

    codes_.starts.push_back(codes_.text.size());
    append(codes_.text, {code});
    codes_.text += recordSeparator;

    wildcard_.starts.push_back(wildcard_.text.size());
    append(wildcard_.text, names);
    append(wildcard_.text, {record.barcode.toLower()});
    append(wildcard_.text, packageBarcodes);
    append(wildcard_.text, {code, record.group.toLower()});
    wildcard_.text += recordSeparator;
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
    found.resize(size_);
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = i;
    return found;
  }
  // Such a query stands in a field only where that field holds the separator or the same half of a pair
  // (lower-casing neither makes nor removes one).
  if (q.contains(kFieldSeparator) || q.contains(kRecordSeparator) || !q.isValidUtf16()) {
    for (const auto& [at, record] : unusual_) {
      if (matchesProductSearch(record, mode, q)) found.push_back(at);
    }
    return found;
  }

  const Haystack& haystack = haystackFor(mode);
  const std::string needle = q.toStdString();
  const std::vector<std::size_t>& starts = haystack.starts;
  auto record = starts.begin();  // the record the scan is in; matches only move forward
  std::size_t from = 0;
  while (record != starts.end()) {
    const std::size_t at = findFrom(haystack.text, needle, from);
    if (at == std::string::npos) break;
    record = std::upper_bound(record, starts.end(), at) - 1;
    found.push_back(static_cast<std::size_t>(record - starts.begin()));
    // The scan goes on with the next record.
    ++record;
    if (record != starts.end()) from = *record;
  }
  return found;
}

}  // namespace orvo
