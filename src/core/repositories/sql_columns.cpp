#include "core/repositories/sql_columns.h"

#include <SQLiteCpp/Column.h>

namespace orvo::sql {

void bindText(SQLite::Statement& statement, int index, const QString& value) { statement.bind(index, value.toStdString()); }

void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& value) {
  if (value) {
    bindText(statement, index, *value);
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
  const char* bytes = value.getText();
  return QString::fromUtf8(bytes, value.getBytes());
}

QString text(SQLite::Statement& statement, int column) { return optionalText(statement, column).value_or(QString()); }

std::optional<double> optionalNumber(SQLite::Statement& statement, int column) {
  const SQLite::Column value = statement.getColumn(column);
  if (value.isInteger()) return static_cast<double>(value.getInt64());
  if (value.isFloat()) return value.getDouble();
  return std::nullopt;
}

std::optional<qint64> optionalInteger(SQLite::Statement& statement, int column) {
  const SQLite::Column value = statement.getColumn(column);
  if (value.isInteger()) return value.getInt64();
  if (value.isFloat()) {
    const double number = value.getDouble();
    // Outside the range of a 64-bit integer (or not a number) there is no integer to give.
    if (!(number > -9.2e18 && number < 9.2e18)) return std::nullopt;
    return static_cast<qint64>(number);
  }
  return std::nullopt;
}

bool isOne(SQLite::Statement& statement, int column, qint64 whenNull) {
  return optionalInteger(statement, column).value_or(whenNull) == 1;
}

}  // namespace orvo::sql
