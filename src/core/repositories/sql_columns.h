#pragma once

// Binding values to a prepared statement and reading the columns of its current row, as the cache
// repositories need them. Text is UTF-8 in the file and QString in the program.
#include <QString>
#include <QtGlobal>

#include <SQLiteCpp/Statement.h>

#include <optional>

namespace orvo::sql {

// Parameters count from 1. An absent value binds NULL.
void bindText(SQLite::Statement& statement, int index, const QString& value);
void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& value);
void bindReal(SQLite::Statement& statement, int index, double value);
void bindReal(SQLite::Statement& statement, int index, const std::optional<double>& value);
void bindInteger(SQLite::Statement& statement, int index, qint64 value);
void bindInteger(SQLite::Statement& statement, int index, const std::optional<qint64>& value);

// Columns count from 0.
// The text form of any value but NULL (a real reads as SQLite prints it, "3.5" or "3.0").
std::optional<QString> optionalText(SQLite::Statement& statement, int column);
// The same, with NULL as the empty text.
QString text(SQLite::Statement& statement, int column);
// An integer or a real as a real number; absent for NULL and any other kind of value.
std::optional<double> optionalNumber(SQLite::Statement& statement, int column);
// An integer as it is, a real without its fraction; absent for NULL, a real beyond the integers and any
// other kind of value.
std::optional<qint64> optionalInteger(SQLite::Statement& statement, int column);

// Whether the value is the integer 1; `whenNull` stands for NULL (and any value that is no number).
bool isOne(SQLite::Statement& statement, int column, qint64 whenNull);

}  // namespace orvo::sql
