/*
 * Binds optional values to SQLite statements and reads result columns back, with SQL NULL as an
 * empty optional both ways. The readers of numbers go by the type SQLite reports for each value,
 * so text is not converted into a number. CopiedRows takes rows out of a running statement: append
 * copies the current row into one flat value list and one shared byte buffer, and Row reads from
 * those once the statement has moved on. The same reader names take a statement or a copied row.
 */
#include "core/repositories/sql_columns.h"

#include <SQLiteCpp/Column.h>
#include <sqlite3.h>

namespace orvo::sql {

// The UTF-8 string is a temporary, which works because bind makes SQLite take its own copy.
void bindText(SQLite::Statement& statement, int index, const QString& value) { statement.bind(index, value.toStdString()); }

void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& value) {
  if (value) {
    bindText(statement, index, *value);
  } else {
    statement.bind(index);
  }
}

void bindUtf8(SQLite::Statement& statement, int index, const std::optional<std::string>& value) {
  if (value) {
    // Binds without copying: the caller's optional must stay alive and unchanged until the
    // statement has run and is reset or bound anew.
    statement.bindNoCopy(index, *value);
  } else {
    statement.bind(index);
  }
}

void bindReal(SQLite::Statement& statement, int index, double value) { statement.bind(index, value); }

void bindReal(SQLite::Statement& statement, int index, const std::optional<double>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index);
  }
}

void bindInteger(SQLite::Statement& statement, int index, qint64 value) {
  // On 64-bit Linux qint64 is long long and int64_t is long; without the cast the choice among
  // bind's overloads is ambiguous.
  statement.bind(index, static_cast<int64_t>(value));
}

void bindInteger(SQLite::Statement& statement, int index, const std::optional<qint64>& value) {
  if (value) {
    bindInteger(statement, index, *value);
  } else {
    statement.bind(index);
  }
}

std::optional<QString> optionalText(SQLite::Statement& statement, int column) {
  const SQLite::Column value = statement.getColumn(column);
  if (value.isNull()) return std::nullopt;
  // The text is fetched before its length, since fetching may convert the value: an integer 42
  // becomes "42", 2 bytes.
  const char* bytes = value.getText();
  return QString::fromUtf8(bytes, value.getBytes());
}

std::optional<std::string> optionalUtf8(SQLite::Statement& statement, int column) {
  const SQLite::Column value = statement.getColumn(column);
  if (value.isNull()) return std::nullopt;
  const char* bytes = value.getText();
  return std::string(bytes, static_cast<std::size_t>(value.getBytes()));
}

QString text(SQLite::Statement& statement, int column) { return optionalText(statement, column).value_or(QString()); }

std::optional<double> optionalNumber(SQLite::Statement& statement, int column) {
  const SQLite::Column value = statement.getColumn(column);
  if (value.isInteger()) return static_cast<double>(value.getInt64());
  if (value.isFloat()) return value.getDouble();
  return std::nullopt;
}

namespace {

// A real without its fraction; nothing outside the range of a 64-bit integer (or not a number).
std::optional<qint64> wholePart(double number) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too; casting
  // such values would be undefined. Otherwise the cast cuts toward zero: 2.9 gives 2, -2.9 gives
  // -2.
  if (!(number > -9.2e18 && number < 9.2e18)) return std::nullopt;
  return static_cast<qint64>(number);
}

}  // namespace

std::optional<qint64> optionalInteger(SQLite::Statement& statement, int column) {
  const SQLite::Column value = statement.getColumn(column);
  if (value.isInteger()) return value.getInt64();
  if (value.isFloat()) return wholePart(value.getDouble());
  return std::nullopt;
}

// whenNull also stands in for text and for reals out of range. A real counts by its whole part, so
// 1.7 is one.
bool isOne(SQLite::Statement& statement, int column, qint64 whenNull) {
  return optionalInteger(statement, column).value_or(whenNull) == 1;
}

CopiedRows::CopiedRows(std::vector<ColumnKind> kinds) : kinds_(std::move(kinds)) {}

// The statement must stand on a row. Each call adds one value per kind, NULLs included, so with 3
// kinds column 1 of the third row lies at 2 * 3 + 1 = 7.
void CopiedRows::append(SQLite::Statement& statement) {
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    const SQLite::Column column = statement.getColumn(static_cast<int>(i));
    Value value;
    // Taken before getText, whose conversion may change the type SQLite reports.
    value.type = column.getType();
    if (value.type != SQLITE_NULL) {
      if (kinds_[i] == ColumnKind::text) {
        // The text form of any value, as the statement's own text reader gives it.
        const char* bytes = column.getText();
        value.length = static_cast<std::size_t>(column.getBytes());
        // An offset, not a pointer, because bytes_ may move as it grows. With 5 bytes held, "abc"
        // gets offset 5 and length 3.
        value.offset = bytes_.size();
        bytes_.append(bytes, value.length);
      } else if (value.type == SQLITE_INTEGER) {
        value.integer = column.getInt64();
      } else if (value.type == SQLITE_FLOAT) {
        value.real = column.getDouble();
      }
    }
    values_.push_back(value);
  }
}

// The view points into the rows' shared buffer, so it must not be kept across a later append. Only
// columns copied as text have bytes here.
std::optional<std::string_view> CopiedRows::Row::utf8(int column) const {
  const Value& value = rows_->values_[first_ + static_cast<std::size_t>(column)];
  if (value.type == SQLITE_NULL) return std::nullopt;
  return std::string_view(rows_->bytes_).substr(value.offset, value.length);
}

std::optional<double> CopiedRows::Row::number(int column) const {
  const Value& value = rows_->values_[first_ + static_cast<std::size_t>(column)];
  if (value.type == SQLITE_INTEGER) return static_cast<double>(value.integer);
  if (value.type == SQLITE_FLOAT) return value.real;
  return std::nullopt;
}

std::optional<qint64> CopiedRows::Row::integer(int column) const {
  const Value& value = rows_->values_[first_ + static_cast<std::size_t>(column)];
  if (value.type == SQLITE_INTEGER) return value.integer;
  if (value.type == SQLITE_FLOAT) return wholePart(value.real);
  return std::nullopt;
}

std::optional<QString> optionalText(const CopiedRows::Row& row, int column) {
  const std::optional<std::string_view> bytes = row.utf8(column);
  if (!bytes) return std::nullopt;
  return QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

std::optional<std::string> optionalUtf8(const CopiedRows::Row& row, int column) {
  const std::optional<std::string_view> bytes = row.utf8(column);
  if (!bytes) return std::nullopt;
  return std::string(*bytes);
}

QString text(const CopiedRows::Row& row, int column) { return optionalText(row, column).value_or(QString()); }

std::optional<double> optionalNumber(const CopiedRows::Row& row, int column) { return row.number(column); }

std::optional<qint64> optionalInteger(const CopiedRows::Row& row, int column) { return row.integer(column); }

}  // namespace orvo::sql
