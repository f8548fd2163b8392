#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <memory>

#include "core/database/documents_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::runTask;

SqliteSchema oneTableSchema() {
  SqliteSchema schema;
  schema.version = 1;
  schema.onCreate = [](SQLite::Database& db, int) { db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY)"); };
  return schema;
}

// The owner of a file can go while the file is still being opened (a provider disposed at sign-out, a
// screen closed): the opening finishes on its own and hands its caller a working database, without
// touching the object that asked for it. Run under valgrind or a sanitizer this also proves that
// nothing of the departed object is written.
TEST(DocumentsDatabase, AnOpeningOutlivesItsOwner) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto owner = std::make_unique<DocumentsDatabase>(
      QStringLiteral("notes.db"), [path = folder.path()] { return path; }, oneTableSchema);

  QCoro::Task<std::shared_ptr<SqliteDatabase>> opening = owner->database();
  owner.reset();
  const std::shared_ptr<SqliteDatabase> db = runTask(std::move(opening));

  ASSERT_TRUE(db && db->isOpen());
  auto read = db->run([](SQLite::Database& connection) { return connection.tableExists("notes"); });
  EXPECT_TRUE(runTask(std::move(read)));
}

TEST(DocumentsDatabase, CallersWhileOpeningShareOneHandle) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  DocumentsDatabase owner(QStringLiteral("notes.db"), [path = folder.path()] { return path; }, oneTableSchema);

  QCoro::Task<std::shared_ptr<SqliteDatabase>> first = owner.database();
  QCoro::Task<std::shared_ptr<SqliteDatabase>> second = owner.database();
  const std::shared_ptr<SqliteDatabase> a = runTask(std::move(first));
  const std::shared_ptr<SqliteDatabase> b = runTask(std::move(second));
  EXPECT_EQ(a, b);
  EXPECT_EQ(runTask(owner.database()), a) << "an open handle is kept for later callers";
}

}  // namespace
}  // namespace orvo
