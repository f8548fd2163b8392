/*
 * Turns typed values into bound parameters of a SQLite statement. A one-off statement is prepared,
 * bound and run in that order, so a wrong number of values throws before anything runs.
 */
#include "platform/sqlite/sql_values.h"

#include <stdexcept>

namespace orvo {

namespace {

// Merges several lambdas into one callable, so that std::visit picks the overload for the type a
// SqlValue holds.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

void bindValues(SQLite::Statement& statement, const std::vector<SqlValue>& values) {
  const int expected = statement.getBindParameterCount();
  if (static_cast<std::size_t>(expected) != values.size()) {
    throw std::invalid_argument("statement takes " + std::to_string(expected) + " parameters, " +
                                std::to_string(values.size()) + " values given");
  }
  for (int i = 0; i < expected; ++i) {
    const int index = i + 1;
    // Only nullptr binds NULL: a null QString becomes empty text, and a null QByteArray becomes a
    // blob of length zero.
    std::visit(Overloaded{
                   [&](std::nullptr_t) { statement.bind(index); },
                   [&](qint64 v) { statement.bind(index, static_cast<int64_t>(v)); },
                   [&](double v) { statement.bind(index, v); },
                   [&](const QString& v) { statement.bind(index, v.toStdString()); },
                   [&](const QByteArray& v) { statement.bind(index, v.constData(), static_cast<int>(v.size())); },
               },
               values[static_cast<std::size_t>(i)]);
  }
}

int execute(SQLite::Database& db, const std::string& sql, const std::vector<SqlValue>& values) {
  SQLite::Statement statement(db, sql);
  bindValues(statement, values);
  return statement.exec();
}

}  // namespace orvo
