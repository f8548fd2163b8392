/*
 * Opens real database files in temporary folders and checks what the opening does to them and how
 * work is run on the open connection. A schema carries a version and three steps; the tests fill
 * those steps with lambdas that log their calls or throw, then compare the log with the file. The
 * file is inspected through separate read-only connections, usually after the database under test
 * has been closed. Later tests send callables to the open database and check their thread, order,
 * results, exceptions and transactions. Asynchronous calls are driven to their end by runTask, or
 * by errorOf where a failure is expected.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/sqlite/sql_values.h"
#include "platform/sqlite/sqlite_database.h"
#include "sqlite_test_support.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::errorOf;
using test::runTask;

// What the schema steps were asked to do during one opening.
struct StepLog {
  std::vector<int> created;                   // version passed to onCreate
  std::vector<std::pair<int, int>> upgraded;  // (old, new) passed to onUpgrade
  int opened = 0;
};

// The steps hold a reference to log, so it must outlive the opening. Each call adds to the log, so
// a test that opens twice uses two logs to tell the openings apart.
SqliteSchema loggingSchema(int version, StepLog& log) {
  SqliteSchema schema;
  schema.version = version;
  schema.onCreate = [&log](SQLite::Database& db, int v) {
    log.created.push_back(v);
    db.exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
  };
  schema.onUpgrade = [&log](SQLite::Database& db, int from, int to) {
    log.upgraded.emplace_back(from, to);
    // The added column makes an upgrade visible in the file through columnsOf. Running this step
    // twice on one file would fail, as the column would already exist.
    db.exec("ALTER TABLE items ADD COLUMN note TEXT");
  };
  schema.onOpen = [&log](SQLite::Database&) { ++log.opened; };
  return schema;
}

// Reads straight from the file, bypassing the layer under test.
int fileVersion(const QString& path) {
  // Read-only mode never creates a file, so a missing one raises an exception here instead of
  // reading as version 0.
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  return db.execAndGet("PRAGMA user_version").getInt();
}

bool fileHasTable(const QString& path, const char* table) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  return db.tableExists(table);
}

std::vector<std::string> columnsOf(const QString& path, const std::string& table) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  SQLite::Statement query(db, "SELECT name FROM pragma_table_info(?)");
  query.bind(1, table);
  std::vector<std::string> names;
  while (query.executeStep()) names.push_back(query.getColumn(0).getString());
  return names;
}

// Creates a file at `version` with the items table, as an older program would have left it.
void makeFileAtVersion(const QString& path, int version) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
  db.exec("INSERT INTO items (name) VALUES ('kept')");
  db.exec("PRAGMA user_version = " + std::to_string(version));
}

// Tells whether a file changed by a single byte. A file that cannot be opened gives an empty
// array, so the comparison only means something while the file exists.
QByteArray fileDigest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class SqliteDatabaseTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a usable folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path() const { return dir_.filePath(QStringLiteral("test.db")); }
  std::unique_ptr<SqliteDatabase> openDb(SqliteSchema schema) {
    return runTask(SqliteDatabase::open(path(), std::move(schema)));
  }

  QTemporaryDir dir_;
};

TEST_F(SqliteDatabaseTest, ANewFileIsCreatedAndAReopenRunsOnlyTheOpenStep) {
  StepLog first;
  {
    // The inner scope closes the database before its file is read and opened again.
    auto db = openDb(loggingSchema(3, first));
    EXPECT_TRUE(db->isOpen());
  }
  EXPECT_EQ(first.created, std::vector<int>{3});
  EXPECT_TRUE(first.upgraded.empty());
  EXPECT_EQ(first.opened, 1);
  EXPECT_EQ(fileVersion(path()), 3);

  StepLog second;
  // The returned database is a temporary, destroyed at the end of this statement; only the log is
  // looked at afterwards.
  openDb(loggingSchema(3, second));
  EXPECT_TRUE(second.created.empty());
  EXPECT_TRUE(second.upgraded.empty());
  EXPECT_EQ(second.opened, 1);
}

#ifndef _WIN32
// Returns the permission bits alone, without the file type, so the result compares directly with
// 0600. A failed stat gives 0, which matches no expected mode.
mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST_F(SqliteDatabaseTest, TheDatabaseAndItsJournalAreTheOwnersAlone) {
  struct Case {
    const char* name;
    std::optional<mode_t> existing;  // an older file's mode; nullopt for a new database
  };
  const Case cases[] = {{"new database, open umask", std::nullopt}, {"older file left 0644", mode_t(0644)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.db"));
    if (c.existing) {
      makeFileAtVersion(file, 1);
      // Set explicitly, because the mode of a newly made file depends on the umask of the process
      // running the tests.
      ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), *c.existing), 0);
    }
    // With an empty umask nothing is masked out, so the modes seen below come from the opening
    // itself. A stricter umask could hide a file created too open. The umask belongs to the whole
    // process, so the old one is put back after the write.
    const mode_t previous = ::umask(0);
    StepLog log;
    auto db = runTask(SqliteDatabase::open(file, loggingSchema(1, log)));
    // A write makes sure that the journal file exists and has content.
    runTask(db->run([](SQLite::Database& connection) { connection.exec("INSERT INTO items (name) VALUES ('x')"); }));
    ::umask(previous);

    EXPECT_EQ(modeOf(file), 0600u);
    // SQLite removes the journal when the last connection closes cleanly, so db must still be open
    // at this point.
    ASSERT_TRUE(QFile::exists(file + QStringLiteral("-wal")));
    EXPECT_EQ(modeOf(file + QStringLiteral("-wal")), 0600u);
  }
}
#endif

TEST_F(SqliteDatabaseTest, OpeningLetsGoOfTheSchemaStepsExactlyOnce) {
  auto held = std::make_shared<int>(1);
  StepLog log;
  SqliteSchema schema = loggingSchema(1, log);
  // The capture is a second owner of the int. The count stays above 1 for as long as any copy of
  // this step lives.
  schema.onOpen = [held](SQLite::Database&) {};
  // The schema is moved in, so no copy stays behind in this test to keep the count up.
  auto db = openDb(std::move(schema));
  EXPECT_EQ(held.use_count(), 1);  // only this test holds it now, and still does
  // One release too many would have freed the int while held still pointed at it.
  EXPECT_EQ(*held, 1);
}

TEST_F(SqliteDatabaseTest, AnOlderFileIsUpgradedWithItsOwnVersion) {
  makeFileAtVersion(path(), 2);
  StepLog log;
  auto db = openDb(loggingSchema(4, log));
  EXPECT_TRUE(log.created.empty());
  // One call covers the whole distance from 2 to 4; there is no separate call for 2 to 3 and 3 to
  // 4.
  EXPECT_EQ(log.upgraded, (std::vector<std::pair<int, int>>{{2, 4}}));
  EXPECT_EQ(log.opened, 1);
  // Closes the connection before the file is read from outside.
  db.reset();
  EXPECT_EQ(fileVersion(path()), 4);
  EXPECT_EQ(columnsOf(path(), "items"), (std::vector<std::string>{"id", "name", "note"}));
}

// A step that throws leaves the file exactly as it was before the step (schema and version), and the
// opening fails with a clear error that carries the step's own.
TEST_F(SqliteDatabaseTest, AThrowingStepRollsBackEverythingItDid) {
  struct Case {
    const char* name;
    int fileVersionBefore;  // 0: no file
    bool throwInCreate, throwInUpgrade, throwInOpen;
    int versionAfter;
    bool extraTableAfter;
    const char* stepInMessage;
  };
  // In the upgrade row the file starts at 2, the step creates and fills the extra table, then
  // throws: version 2 and no extra table remain. In the open row the upgrade has already committed
  // version 4 and the extra table, and the later failure does not take them back.
  const Case cases[] = {
      {"create", 0, true, false, false, 0, false, "creating schema version 4"},
      {"upgrade", 2, false, true, false, 2, false, "upgrading from version 2 to 4"},
      // The open step runs after the version was committed: only its own work is lost.
      {"open", 2, false, false, true, 4, true, "open step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.db"));
    if (c.fileVersionBefore > 0) makeFileAtVersion(file, c.fileVersionBefore);

    SqliteSchema schema;
    schema.version = 4;
    // Writes first and throws last, so there is both a schema change and a row to undo. The create
    // and upgrade steps share it; which of them fails is decided by the case.
    auto stepBody = [](SQLite::Database& db, bool fail) {
      db.exec("CREATE TABLE IF NOT EXISTS extra (x INTEGER)");
      db.exec("INSERT INTO extra VALUES (1)");
      if (fail) throw std::runtime_error("step broke");
    };
    // The lambdas refer to c and stepBody, both of which live until the end of this loop round,
    // longer than the opening.
    schema.onCreate = [&](SQLite::Database& db, int) { stepBody(db, c.throwInCreate); };
    schema.onUpgrade = [&](SQLite::Database& db, int, int) { stepBody(db, c.throwInUpgrade); };
    schema.onOpen = [&](SQLite::Database& db) {
      if (c.throwInOpen) {
        db.exec("CREATE TABLE opened_only (x INTEGER)");
        throw std::runtime_error("step broke");
      }
    };

    const std::exception_ptr failure = errorOf(SqliteDatabase::open(file, schema));
    ASSERT_TRUE(failure);
    // An exception of another type is not caught below and fails the test.
    try {
      std::rethrow_exception(failure);
    } catch (const SqliteOpenError& e) {
      EXPECT_NE(std::string(e.what()).find(c.stepInMessage), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("t.db"), std::string::npos) << e.what();
      // The step's own exception travels nested inside the opening error, so the message of the
      // outer one can name the step and the file.
      EXPECT_EQ(test::nestedMessage(e), "step broke");
    }
    // A failed creation still leaves a file that can be read, at version 0. That is also the
    // version of a file never set up, so the next opening runs the create step again.
    EXPECT_EQ(fileVersion(file), c.versionAfter);
    EXPECT_EQ(fileHasTable(file, "extra"), c.extraTableAfter);
    // The older file's own data survives every failure.
    if (c.fileVersionBefore > 0) {
      EXPECT_TRUE(fileHasTable(file, "items"));
    }
  }
}

TEST_F(SqliteDatabaseTest, AfterAFailedOpeningTheNextOneStartsAfresh) {
  SqliteSchema broken;
  broken.version = 1;
  // SQLite can roll back a CREATE TABLE like any other write, so the table made here is gone after
  // the throw.
  broken.onCreate = [](SQLite::Database& db, int) {
    db.exec("CREATE TABLE items (id INTEGER)");
    throw std::runtime_error("disk gremlin");
  };
  ASSERT_TRUE(errorOf(SqliteDatabase::open(path(), broken)));

  StepLog log;
  auto db = openDb(loggingSchema(1, log));  // would fail on "table items already exists" without the rollback
  EXPECT_EQ(log.created, std::vector<int>{1});
}

TEST_F(SqliteDatabaseTest, ANewerFileIsRefusedAndLeftUntouched) {
  makeFileAtVersion(path(), 5);
  // Taken before the opening, since even a change of journal mode would alter the file's header.
  const QByteArray before = fileDigest(path());
  StepLog log;

  const std::exception_ptr failure = errorOf(SqliteDatabase::open(path(), loggingSchema(4, log)));
  ASSERT_TRUE(failure);
  EXPECT_THROW(std::rethrow_exception(failure), SqliteOpenError);
  EXPECT_TRUE(log.created.empty());
  EXPECT_TRUE(log.upgraded.empty());
  EXPECT_EQ(log.opened, 0);
  EXPECT_EQ(fileDigest(path()), before);
  // No journal file means that the version was refused before the connection wrote anything in WAL
  // mode.
  EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
  EXPECT_EQ(fileVersion(path()), 5);
}

TEST_F(SqliteDatabaseTest, OpeningRefusesBadVersionsAndFilesThatAreNotDatabases) {
  StepLog log;
  // Version 0 is what SQLite reports for a file never set up, so it cannot serve as a schema
  // version. This check comes first because the path must not exist yet for the next line to show
  // that no file was made.
  EXPECT_TRUE(errorOf(SqliteDatabase::open(path(), loggingSchema(0, log))));
  EXPECT_FALSE(QFile::exists(path()));

  QFile junk(path());
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // One page's worth of bytes without the SQLite header. The file opens normally as a file and is
  // only recognised as no database once SQLite reads it.
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  const QByteArray before = fileDigest(path());
  const std::exception_ptr failure = errorOf(SqliteDatabase::open(path(), loggingSchema(1, log)));
  EXPECT_THROW(std::rethrow_exception(failure), SqliteOpenError);
  EXPECT_EQ(fileDigest(path()), before);
  EXPECT_TRUE(log.created.empty());

  // The opening does not create missing parent folders; it fails.
  const QString noFolder = dir_.filePath(QStringLiteral("missing/folder/x.db"));
  EXPECT_TRUE(errorOf(SqliteDatabase::open(noFolder, loggingSchema(1, log))));
}

TEST_F(SqliteDatabaseTest, EveryConnectionGetsTheThreePragmas) {
  StepLog log;
  auto db = openDb(loggingSchema(1, log));
  struct Pragma {
    const char* query;
    std::string expected;
  };
  // The timeout is in milliseconds. It and the synchronous setting belong to a connection, not to
  // the file, so a separate connection to the same file would show its own values.
  const Pragma pragmas[] = {
      {"PRAGMA journal_mode", "wal"},
      {"PRAGMA busy_timeout", "5000"},
      {"PRAGMA synchronous", "1"},  // NORMAL
  };
  for (const Pragma& p : pragmas) {
    SCOPED_TRACE(p.query);
    // Asked through run, so the answer comes from the very connection that later work uses.
    const std::string value =
        runTask(db->run([query = p.query](SQLite::Database& c) { return c.execAndGet(query).getString(); }));
    EXPECT_EQ(value, p.expected);
  }
}

TEST_F(SqliteDatabaseTest, RunDeliversResultsAndExceptionsToTheCaller) {
  StepLog log;
  auto db = openDb(loggingSchema(1, log));

  runTask(db->run([](SQLite::Database& c) {
    execute(c, "INSERT INTO items (name) VALUES (?), (?)", {QStringLiteral("tea"), QStringLiteral("كعك")});
  }));
  // The list is filled completely inside the callable, so no statement or column outlives the work
  // on the connection.
  const QStringList names = runTask(db->run([](SQLite::Database& c) {
    QStringList result;
    SQLite::Statement query(c, "SELECT name FROM items ORDER BY id");
    while (query.executeStep()) result.append(QString::fromStdString(query.getColumn(0).getString()));
    return result;
  }));
  EXPECT_EQ(names, (QStringList{QStringLiteral("tea"), QStringLiteral("كعك")}));

  // A type known only to this test: catching it by name shows that the exception arrives
  // unchanged, not wrapped or reduced to its base class.
  struct DomainError : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // The return type is spelled out because a body that only throws would be deduced as void, and
  // this case is meant for a call with a result.
  EXPECT_THROW(std::rethrow_exception(errorOf(db->run([](SQLite::Database&) -> int {
                 throw DomainError("not found");
               }))),
               DomainError);
  EXPECT_THROW(std::rethrow_exception(
                   errorOf(db->run([](SQLite::Database& c) { c.exec("SELECT * FROM no_such_table"); }))),
               SQLite::Exception);
  // A failed call leaves the database usable.
  EXPECT_EQ(runTask(db->run([](SQLite::Database& c) { return c.execAndGet("SELECT COUNT(*) FROM items").getInt(); })),
            2);
}

TEST_F(SqliteDatabaseTest, CallsRunOnOneWorkerThreadAndResumeOnTheCaller) {
  QThread* const caller = QThread::currentThread();
  std::vector<QThread*> workerThreads;
  StepLog log;
  SqliteSchema schema = loggingSchema(1, log);
  // Replaces the logging step so that the thread doing the opening is recorded as well as those of
  // the later calls.
  schema.onCreate = [&workerThreads](SQLite::Database& db, int) {
    workerThreads.push_back(QThread::currentThread());
    db.exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
  };
  auto db = openDb(schema);

  // Everything the coroutine needs comes in as parameters, not captures. Parameters are kept in
  // the coroutine's own frame, while captures live in the lambda object and would dangle if it
  // went away before the coroutine finished.
  auto probe = [](SqliteDatabase& database, QThread* expectedCaller,
                  std::vector<QThread*>& seen) -> QCoro::Task<bool> {
    for (int i = 0; i < 3; ++i) {
      QThread* ran = co_await database.run([](SQLite::Database&) { return QThread::currentThread(); });
      seen.push_back(ran);
      // Checked after each await, since a single resumption on the worker would put the caller's
      // later code on the wrong thread.
      if (QThread::currentThread() != expectedCaller) co_return false;
    }
    co_await database.transaction([&seen](SQLite::Database&) { seen.push_back(QThread::currentThread()); });
    co_return QThread::currentThread() == expectedCaller;
  };
  EXPECT_TRUE(runTask(probe(*db, caller, workerThreads)));

  // One from the create step, three from run and one from transaction.
  ASSERT_EQ(workerThreads.size(), 5u);
  for (QThread* t : workerThreads) {
    EXPECT_NE(t, caller);
    EXPECT_EQ(t, workerThreads.front());
  }
}

TEST_F(SqliteDatabaseTest, CallsRunInTheOrderTheyWereMade) {
  StepLog log;
  auto db = openDb(loggingSchema(1, log));
  // QCoro tasks start when they are made, so all three calls are handed over before the first
  // result is waited for.
  std::vector<QCoro::Task<void>> pending;
  for (const char* name : {"first", "second", "third"}) {
    // The name is captured by value because the callable may run after the loop has moved on.
    pending.push_back(db->run([name](SQLite::Database& c) {
      execute(c, "INSERT INTO items (name) VALUES (?)", {QString::fromLatin1(name)});
    }));
  }
  for (auto& task : pending) runTask(std::move(task));
  const std::string order = runTask(db->run(
      [](SQLite::Database& c) { return c.execAndGet("SELECT group_concat(name, ',') FROM items ORDER BY id").getString(); }));
  EXPECT_EQ(order, "first,second,third");
}

TEST_F(SqliteDatabaseTest, ATransactionCommitsOrRollsBackAsAWhole) {
  StepLog log;
  auto db = openDb(loggingSchema(1, log));
  auto count = [&db] {
    return runTask(db->run([](SQLite::Database& c) { return c.execAndGet("SELECT COUNT(*) FROM items").getInt(); }));
  };

  // The result is what the callable returns, here the count of the second insert alone: 1, though
  // two rows were added.
  const int inserted = runTask(db->transaction([](SQLite::Database& c) {
    execute(c, "INSERT INTO items (name) VALUES (?)", {QStringLiteral("a")});
    return execute(c, "INSERT INTO items (name) VALUES (?)", {QStringLiteral("b")});
  }));
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(count(), 2);

  const auto failure = errorOf(db->transaction([](SQLite::Database& c) {
    execute(c, "INSERT INTO items (name) VALUES (?)", {QStringLiteral("c")});
    execute(c, "DELETE FROM items WHERE name = ?", {QStringLiteral("a")});
    throw std::out_of_range("changed my mind");
  }));
  EXPECT_THROW(std::rethrow_exception(failure), std::out_of_range);
  EXPECT_EQ(count(), 2);

  // A statement that fails mid-way rolls back the statements before it too.
  const auto sqlFailure = errorOf(db->transaction([](SQLite::Database& c) {
    execute(c, "INSERT INTO items (name) VALUES (?)", {QStringLiteral("d")});
    // The column refuses NULL, so this insert throws. The row "d" from the line before goes with
    // it, and the count stays at 2 instead of 3.
    execute(c, "INSERT INTO items (name) VALUES (?)", {nullptr});  // NOT NULL
  }));
  EXPECT_THROW(std::rethrow_exception(sqlFailure), SQLite::Exception);
  EXPECT_EQ(count(), 2);

  // The same from code already on the worker.
  const int afterRollback = runTask(db->run([](SQLite::Database& c) {
    try {
      // Works directly on the connection in hand, so it can be used inside a callable that is
      // already running on the worker.
      SqliteDatabase::inTransaction(c, [](SQLite::Database& inner) {
        execute(inner, "DELETE FROM items");
        throw std::runtime_error("undo");
      });
    } catch (const std::runtime_error&) {
    }
    // Read on the same connection after the rollback: the DELETE emptied the table, yet both rows
    // are back.
    return c.execAndGet("SELECT COUNT(*) FROM items").getInt();
  }));
  EXPECT_EQ(afterRollback, 2);
}

TEST_F(SqliteDatabaseTest, CallsMadeBeforeDestructionStillComplete) {
  StepLog log;
  auto db = openDb(loggingSchema(1, log));
  // Not waited for here, so the database is destroyed with this call possibly still queued or
  // running.
  QCoro::Task<int> pending = db->run([](SQLite::Database& c) {
    execute(c, "INSERT INTO items (name) VALUES (?)", {QStringLiteral("late")});
    return c.execAndGet("SELECT COUNT(*) FROM items").getInt();
  });
  db.reset();  // joins the worker after the pending call
  // The task keeps its own result, so it can be collected after the database object is gone.
  EXPECT_EQ(runTask(std::move(pending)), 1);

  // The connection was closed cleanly: the write is in the file, and a new opening works.
  StepLog again;
  auto reopened = openDb(loggingSchema(1, again));
  EXPECT_EQ(runTask(reopened->run([](SQLite::Database& c) { return c.execAndGet("SELECT name FROM items").getString(); })),
            "late");
}

TEST_F(SqliteDatabaseTest, ACallAfterCloseFailsClearly) {
  StepLog log;
  auto db = openDb(loggingSchema(1, log));
  // Closing leaves the object alive, so later calls on it are allowed and report
  // SqliteClosedError.
  runTask(db->close());
  EXPECT_FALSE(db->isOpen());
  EXPECT_THROW(std::rethrow_exception(errorOf(db->run([](SQLite::Database&) { return 1; }))),
               SqliteClosedError);
}

}  // namespace
}  // namespace orvo
