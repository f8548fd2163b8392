#pragma once

// Binding values to a prepared statement and reading the columns of its current row, as the cache
// repositories need them. Text is UTF-8 in the file and QString in the program.
#include <QString>
#include <QtGlobal>

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::sql {

// Parameters count from 1. An absent value binds NULL.
void bindText(SQLite::Statement& statement, int index, const QString& value);
void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& value);
// Text already in UTF-8, bound without a copy: it must stay unchanged until the statement has run.
void bindUtf8(SQLite::Statement& statement, int index, const std::optional<std::string>& value);
void bindReal(SQLite::Statement& statement, int index, double value);
void bindReal(SQLite::Statement& statement, int index, const std::optional<double>& value);
void bindInteger(SQLite::Statement& statement, int index, qint64 value);
void bindInteger(SQLite::Statement& statement, int index, const std::optional<qint64>& value);

// Columns count from 0.
// The text form of any value but NULL (a real reads as SQLite prints it, "3.5" or "3.0").
std::optional<QString> optionalText(SQLite::Statement& statement, int column);
// The same as UTF-8 bytes.
std::optional<std::string> optionalUtf8(SQLite::Statement& statement, int column);
// The same, with NULL as the empty text.
QString text(SQLite::Statement& statement, int column);
// An integer or a real as a real number; absent for NULL and any other kind of value.
std::optional<double> optionalNumber(SQLite::Statement& statement, int column);
// An integer as it is, a real without its fraction; absent for NULL, a real beyond the integers and any
// other kind of value.
std::optional<qint64> optionalInteger(SQLite::Statement& statement, int column);

// Whether the value is the integer 1; `whenNull` stands for NULL (and any value that is no number).
bool isOne(SQLite::Statement& statement, int column, qint64 whenNull);

// How a column of copied rows is read: as text (optionalText, optionalUtf8, text) or as a number
// (optionalNumber, optionalInteger).
enum class ColumnKind : std::uint8_t { text, number };

// Rows of a statement copied out, for reading after the statement has moved on (on another thread too):
// each column keeps exactly what the readers above would have read from it, text as its UTF-8 bytes.
// One block of bytes holds all the text of all the rows.
class CopiedRows {
public:
  explicit CopiedRows(std::vector<ColumnKind> kinds);

  // Copies the statement's current row.
  void append(SQLite::Statement& statement);
  std::size_t size() const { return kinds_.empty() ? 0 : values_.size() / kinds_.size(); }
  bool empty() const { return values_.empty(); }

  class Row {
  public:
    Row(const CopiedRows& rows, std::size_t row) : rows_(&rows), first_(row * rows.kinds_.size()) {}
    std::optional<std::string_view> utf8(int column) const;
    std::optional<double> number(int column) const;
    std::optional<qint64> integer(int column) const;

  private:
    const CopiedRows* rows_;
    std::size_t first_;
  };
  Row row(std::size_t index) const { return Row(*this, index); }

private:
  struct Value {
    int type = 0;  // the SQLite storage class
    qint64 integer = 0;
    double real = 0;
    std::size_t offset = 0;  // text: where its bytes start in bytes_, and how many
    std::size_t length = 0;
  };

  std::vector<ColumnKind> kinds_;
  std::vector<Value> values_;
  std::string bytes_;
};

// The readers above, for a copied row; a column must be read the way its kind says.
std::optional<QString> optionalText(const CopiedRows::Row& row, int column);
std::optional<std::string> optionalUtf8(const CopiedRows::Row& row, int column);
QString text(const CopiedRows::Row& row, int column);
std::optional<double> optionalNumber(const CopiedRows::Row& row, int column);
std::optional<qint64> optionalInteger(const CopiedRows::Row& row, int column);

}  // namespace orvo::sql
