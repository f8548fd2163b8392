#pragma once

#include <QByteArray>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace orvo {

// A value bound to a statement parameter: NULL, an integer, a real, text (stored as UTF-8) or a blob.
// Pass text as QString (QStringLiteral) and bytes as QByteArray.
using SqlValue = std::variant<std::nullptr_t, qint64, double, QString, QByteArray>;

// Binds values[0] to parameter 1, values[1] to parameter 2, ... Throws std::invalid_argument when the
// number of values differs from the statement's number of parameters.
void bindValues(SQLite::Statement& statement, const std::vector<SqlValue>& values);

// Prepares `sql`, binds `values` and runs it; answers the number of rows changed.
int execute(SQLite::Database& db, const std::string& sql, const std::vector<SqlValue>& values = {});

}  // namespace orvo
