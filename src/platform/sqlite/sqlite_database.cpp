#include "platform/sqlite/sqlite_database.h"

#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <exception>
#include <functional>
#include <vector>

#include "platform/prefs/private_files.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSqlite, "orvo.sqlite")

// Runs a pragma as a query and discards its answer; a failure leaves SQLite's own setting in place.
void applyPragma(SQLite::Database& db, const char* pragma) {
  try {
    SQLite::Statement statement(db, pragma);
    while (statement.executeStep()) {
    }
  } catch (const std::exception& e) {
    qCWarning(lcSqlite) << "ignored failing" << pragma << ":" << e.what();
  }
}

int userVersion(SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt(); }

bool isInMemory(const QString& filePath) {
  return filePath.isEmpty() || filePath == u":memory:" || filePath.startsWith(u"file:");
}

// The database and the files SQLite keeps beside it are their owner's alone: a missing database is
// created 0600 before SQLite opens it (its journal files take the same mode), and files found wider
// are narrowed.
void keepDatabaseToOwner(const QString& filePath) {
  if (isInMemory(filePath)) return;
  if (!QFileInfo::exists(filePath)) {
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile)) return;  // SQLite reports it
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const QString path = filePath + QLatin1String(suffix);
    if (!keepToOwner(path)) qCWarning(lcSqlite) << "sqlite.permissions_not_narrowed" << suffix;
  }
}

[[noreturn]] void failOpening(const QString& filePath, const std::string& step) {
  std::throw_with_nested(SqliteOpenError("opening " + filePath.toStdString() + " failed: " + step));
}

}  // namespace

SqliteDatabase::SqliteDatabase(QString filePath) : filePath_(std::move(filePath)) {}

SqliteDatabase::~SqliteDatabase() {
  open_ = false;
  worker_.post([this] { connection_.reset(); });
  worker_.stop();
}

QCoro::Task<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(QString filePath, SqliteSchema schema) {
  if (schema.version < 1) {
    throw SqliteOpenError("opening " + filePath.toStdString() + " failed: schema version " +
                          std::to_string(schema.version) + " is not 1 or more");
  }
  std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(std::move(filePath)));
  SqliteDatabase* raw = db.get();
  // The job and the call are built in their own statements: GCC 12 destroys a temporary made inside a
  // co_await expression twice, and this one owns the schema's steps.
  std::function<void()> job = [raw, schema = std::move(schema)] { raw->openOnWorker(schema); };
  detail::WorkerCall<void> call(raw->worker_, std::move(job));
  // The opening ends with its owners: when one goes first, the worker stops before the owner is gone.
  std::vector<LifetimeSubscription> ownerEnds;
  if (const detail::ChainContextPtr& chain = detail::currentChain()) {
    if (!chain->alive()) raw->abandoned_ = true;  // never starts
    ownerEnds = chain->onOwnerEnd([raw] { raw->abandonOpening(); });
  }
  co_await call;
  db->open_ = true;
  co_return db;
}

void SqliteDatabase::abandonOpening() {
  abandoned_ = true;
  open_ = false;
  worker_.post([this] { connection_.reset(); });
  worker_.stop();
}

void SqliteDatabase::openOnWorker(const SqliteSchema& schema) {
  const std::string path = filePath_.toStdString();
  if (abandoned_) throw SqliteOpenError("opening " + path + " failed: its owner is gone");
  keepDatabaseToOwner(filePath_);
  try {
    connection_ = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  } catch (const std::exception&) {
    failOpening(filePath_, "cannot open the file");
  }
  SQLite::Database& db = *connection_;

  try {
    applyPragma(db, "PRAGMA busy_timeout=5000");

    int current = 0;
    try {
      current = userVersion(db);
    } catch (const std::exception&) {
      failOpening(filePath_, "cannot read the schema version");
    }
    if (current > schema.version) {
      throw SqliteOpenError("opening " + path + " failed: the file has schema version " + std::to_string(current) +
                            ", newer than version " + std::to_string(schema.version) +
                            " that this program knows; the file was left unchanged");
    }

    applyPragma(db, "PRAGMA journal_mode=WAL");
    applyPragma(db, "PRAGMA synchronous=NORMAL");

    if (current != schema.version) {
      if (abandoned_) throw SqliteOpenError("opening " + path + " failed: its owner is gone");
      const std::string step = current == 0 ? "creating schema version " + std::to_string(schema.version)
                                            : "upgrading from version " + std::to_string(current) + " to " +
                                                  std::to_string(schema.version);
      try {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::EXCLUSIVE);
        if (current == 0) {
          if (schema.onCreate) schema.onCreate(db, schema.version);
        } else {
          if (schema.onUpgrade) schema.onUpgrade(db, current, schema.version);
        }
        // The version is a number of ours, never outside text; PRAGMA takes no bound parameters.
        db.exec("PRAGMA user_version = " + std::to_string(schema.version));
        transaction.commit();
      } catch (...) {
        failOpening(filePath_, step);
      }
    }

    if (abandoned_) throw SqliteOpenError("opening " + path + " failed: its owner is gone");
    if (schema.onOpen) {
      try {
        schema.onOpen(db);
      } catch (...) {
        failOpening(filePath_, "open step");
      }
    }
  } catch (...) {
    connection_.reset();
    throw;
  }
}

SQLite::Database& SqliteDatabase::connection() {
  if (!connection_) throw SqliteClosedError("the database " + filePath_.toStdString() + " is closed");
  return *connection_;
}

QCoro::Task<void> SqliteDatabase::close() {
  open_ = false;
  return detail::startWorkerCall<void>(detail::WorkerCall<void>(worker_, [this] { connection_.reset(); }));
}

}  // namespace orvo
