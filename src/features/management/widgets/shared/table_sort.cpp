#include "features/management/widgets/shared/table_sort.h"

#include <QLocale>

#include <charconv>
#include <limits>

namespace orvo {
namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// An optional sign, digits with an optional fraction (at least one digit in all), an optional exponent.
bool isFloatLiteral(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
  qsizetype digits = 0;
  while (i < n && isDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == QLatin1Char('.')) {
    ++i;
    while (i < n && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    qsizetype exponentDigits = 0;
    while (i < n && isDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == n;
}

// The number a plain literal (no "%", "," or surrounding blanks; ASCII) reads as, without copying it;
// nothing when the text is not such a literal or does not read exactly (the general reading then decides).
std::optional<double> plainNumber(QStringView text) {
  constexpr qsizetype kLongest = 64;
  if (text.isEmpty() || text.size() > kLongest || !isFloatLiteral(text)) return std::nullopt;
  char ascii[kLongest];
  qsizetype n = 0;
  for (const QChar c : text) {
    if (c != QLatin1Char('+') || n > 0) ascii[n++] = static_cast<char>(c.unicode());
  }
  double value = 0;
  const auto [end, error] = std::from_chars(ascii, ascii + n, value);
  if (error != std::errc() || end != ascii + n) return std::nullopt;
  return value;
}

}  // namespace

void TableSortState::toggle(const QString& columnId) {
  if (column && *column == columnId) {
    direction = direction == SortDirection::ascending ? SortDirection::descending : SortDirection::ascending;
    return;
  }
  column = columnId;
  direction = SortDirection::ascending;
}

std::optional<double> parseSortableNumber(const QString& text) {
  // Most cells of a numeric column are plain literals: those are read in place.
  if (const std::optional<double> plain = plainNumber(text)) return plain;
  QString cleaned = text;
  cleaned.remove(QLatin1Char('%'));
  cleaned.remove(QLatin1Char(','));
  cleaned = cleaned.trimmed();
  if (cleaned.isEmpty() || !isFloatLiteral(cleaned)) return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(cleaned, &ok);
  // A literal past the double range reads as infinite here; it still orders (no NaN can arise).
  if (!ok) return cleaned.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                         : std::numeric_limits<double>::infinity();
  return value;
}

TableSortKey TableSortKey::of(const QString& cellText) {
  TableSortKey key;
  const QString trimmed = cellText.trimmed();
  if (trimmed.isEmpty()) return key;
  if (const std::optional<double> number = parseSortableNumber(trimmed)) {
    key.kind = TableSortKey::numberCell;
    key.number = *number;
    return key;
  }
  key.kind = TableSortKey::textCell;
  key.folded = trimmed.toLower();
  return key;
}

int compareSortKeys(const TableSortKey& a, const TableSortKey& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  switch (a.kind) {
    case TableSortKey::emptyCell: return 0;
    case TableSortKey::numberCell: return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    case TableSortKey::textCell: {
      const int c = QString::compare(a.folded, b.folded, Qt::CaseSensitive);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
  }
  return 0;
}

int compareCellValues(const QString& a, const QString& b) {
  return compareSortKeys(TableSortKey::of(a), TableSortKey::of(b));
}

}  // namespace orvo
