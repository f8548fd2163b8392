/*
 * Binds values of different kinds into SQL statements and checks what SQLite really stored and how
 * many rows each statement reports. Each test gets a fresh in-memory database holding one table,
 * so nothing carries over between tests.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <limits>
#include <stdexcept>

#include "platform/sqlite/sql_values.h"

namespace orvo {
namespace {

class SqlValuesTest : public ::testing::Test {
 protected:
  // Column v has no declared type, so SQLite converts nothing on the way in. With a TEXT column
  // the bound integer 42 would come back as text.
  void SetUp() override { db_.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"); }

  // Stores one value and reads back its SQLite type and its text form.
  std::pair<std::string, std::string> roundTrip(const SqlValue& value) {
    db_.exec("DELETE FROM t");
    EXPECT_EQ(execute(db_, "INSERT INTO t (v) VALUES (?)", {value}), 1);
    // quote() writes the value as an SQL literal, which keeps NULL, the empty text '' and the
    // empty blob X'' apart.
    SQLite::Statement query(db_, "SELECT typeof(v), quote(v) FROM t");
    EXPECT_TRUE(query.executeStep());
    return {query.getColumn(0).getString(), query.getColumn(1).getString()};
  }

  SQLite::Database db_{":memory:", SQLite::OPEN_READWRITE};
};

TEST_F(SqlValuesTest, EachKindOfValueKeepsItsType) {
  struct Case {
    const char* name;
    SqlValue value;
    std::string type;
    std::string quoted;
  };
  // Only nullptr becomes NULL: a default QString or QByteArray is stored as an empty value. The
  // blob passes its length 3 because its first byte is zero.
  const Case cases[] = {
      {"null", nullptr, "null", "NULL"},
      {"int", qint64{42}, "integer", "42"},
      {"int64 max", std::numeric_limits<qint64>::max(), "integer", "9223372036854775807"},
      {"real", 2.5, "real", "2.5"},
      {"text", QStringLiteral("نص"), "text", "'نص'"},
      {"empty text", QString(), "text", "''"},
      {"blob", QByteArray("\x00\x01\xff", 3), "blob", "X'0001FF'"},
      {"empty blob", QByteArray(), "blob", "X''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [type, quoted] = roundTrip(c.value);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(quoted, c.quoted);
  }
}

TEST_F(SqlValuesTest, TextIsDataNeverSql) {
  // Pasted into the statement, the quote and bracket would close the value and run the DROP.
  const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
  execute(db_, "INSERT INTO t (v) VALUES (?)", {hostile});
  EXPECT_TRUE(db_.tableExists("t"));
  SQLite::Statement query(db_, "SELECT COUNT(*) FROM t WHERE v = ?");
  bindValues(query, {hostile});
  ASSERT_TRUE(query.executeStep());
  EXPECT_EQ(query.getColumn(0).getInt(), 1);
}

TEST_F(SqlValuesTest, AWrongNumberOfValuesIsRefusedBeforeRunning) {
  for (const std::vector<SqlValue>& values : {std::vector<SqlValue>{}, std::vector<SqlValue>{qint64{1}, qint64{2}}}) {
    SCOPED_TRACE(values.size());
    EXPECT_THROW(execute(db_, "INSERT INTO t (v) VALUES (?)", values), std::invalid_argument);
  }
  EXPECT_EQ(db_.execAndGet("SELECT COUNT(*) FROM t").getInt(), 0);
}

TEST_F(SqlValuesTest, ExecuteAnswersTheRowsChanged) {
  for (int i = 0; i < 3; ++i) execute(db_, "INSERT INTO t (v) VALUES (?)", {qint64{i}});
  // The rows hold 0, 1 and 2, so v >= 1 matches two.
  EXPECT_EQ(execute(db_, "UPDATE t SET v = ? WHERE v >= ?", {QStringLiteral("x"), qint64{1}}), 2);
  EXPECT_EQ(execute(db_, "DELETE FROM t"), 3);
}

}  // namespace
}  // namespace orvo
