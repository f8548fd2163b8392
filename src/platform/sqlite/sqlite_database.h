#pragma once

#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/sqlite/sqlite_open_error.h"
#include "platform/sqlite/sqlite_worker.h"
#include "platform/sqlite/worker_call.h"

namespace orvo {

// What a database file should look like: its schema version (kept in PRAGMA user_version) and the steps
// that bring a file there. The steps run on the database's worker thread, never on the event loop, so
// they must only use the connection they are given.
struct SqliteSchema {
  int version = 1;  // 1 or more
  // A new file (version 0): build the schema of `version`.
  std::function<void(SQLite::Database& db, int version)> onCreate;
  // An older file: bring it from `oldVersion` to `newVersion`.
  std::function<void(SQLite::Database& db, int oldVersion, int newVersion)> onUpgrade;
  // Every opening, after any create or upgrade step, outside their transaction.
  std::function<void(SQLite::Database& db)> onOpen;
};

// One SQLite connection owned by one background worker thread. Every call runs on that thread, one
// after another in the order the calls were made; the awaiting coroutine resumes on its own thread (which
// needs a running Qt event loop) with the result, or with the exception the call threw.
//
// Opening, in this order: the connection is opened (the file is created when missing) with
// "PRAGMA busy_timeout=5000"; the file's version is read; when it is newer than the schema's version the
// opening fails with SqliteOpenError and nothing in the file is changed (a file written by a newer program
// is never rewritten by an older one); "PRAGMA journal_mode=WAL" and "PRAGMA synchronous=NORMAL" are set
// (a failing pragma is ignored, the connection then keeps SQLite's own setting); when the version differs,
// onCreate (version 0) or onUpgrade runs inside one exclusive transaction that also stores the new
// version, and rolls back entirely, version included, when the step throws; then onOpen. Any failure
// closes the connection and fails the opening with SqliteOpenError naming the file and the step.
//
// An opening belongs to the owners of the chain that awaits it (see task_chain.h): when one of them goes
// before it finished, the file is closed and the worker stopped right then (waiting for a step already
// under way), so nothing touches the file once its owner is gone; an opening not yet begun never starts.
//
// SQL goes through bound parameters only (see sql_values.h); never splice values into SQL text.
class SqliteDatabase {
 public:
  static QCoro::Task<std::unique_ptr<SqliteDatabase>> open(QString filePath, SqliteSchema schema);

  // Lets calls already made finish, closes the connection and joins the worker. Must not run on the worker.
  ~SqliteDatabase();

  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  const QString& filePath() const { return filePath_; }
  // True from a successful opening until close().
  bool isOpen() const { return open_.load(); }

  // Runs fn(connection) on the worker. A call made after close() fails with SqliteClosedError.
  template <typename F>
  auto run(F fn) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> {
    using R = std::invoke_result_t<F&, SQLite::Database&>;
    return detail::startWorkerCall<R>(
        detail::WorkerCall<R>(worker_, [this, fn = std::move(fn)]() mutable -> R { return fn(connection()); }));
  }

  // Runs fn(connection) on the worker inside a transaction: committed when fn returns, rolled back when it
  // throws (the exception then reaches the caller).
  template <typename F>
  auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> {
    return run([fn = std::move(fn)](SQLite::Database& db) mutable { return inTransaction(db, fn); });
  }

  // Closes the connection once the calls already made have finished; later calls fail.
  QCoro::Task<void> close();

  // For code already on the worker (inside run()): fn(db) in a transaction, committed when it returns,
  // rolled back when it throws. Transactions do not nest.
  template <typename F>
  static auto inTransaction(SQLite::Database& db, F&& fn) -> std::invoke_result_t<F&, SQLite::Database&> {
    SQLite::Transaction transaction(db);
    if constexpr (std::is_void_v<std::invoke_result_t<F&, SQLite::Database&>>) {
      fn(db);
      transaction.commit();
    } else {
      auto result = fn(db);
      transaction.commit();
      return result;
    }
  }

 private:
  explicit SqliteDatabase(QString filePath);
  void openOnWorker(const SqliteSchema& schema);
  // An owner of the opening went: closes the connection and joins the worker. Not on the worker.
  void abandonOpening();
  SQLite::Database& connection();

  QString filePath_;
  std::unique_ptr<SQLite::Database> connection_;  // touched on the worker only
  std::atomic<bool> open_{false};
  std::atomic<bool> abandoned_{false};
  SqliteWorker worker_;  // last: stopped first, while the members above still exist
};

}  // namespace orvo
