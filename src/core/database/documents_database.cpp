#include "core/database/documents_database.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <exception>
#include <stdexcept>

#include "core/database/sqlite_parent_directory.h"
#include "platform/prefs/keep_file_aside.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcDocumentsDatabase, "orvo.database")

// Moves the file and its journal files out of the way; false when one of them could not be moved.
bool setAside(const QString& path) {
  bool moved = true;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const QString file = path + QLatin1String(suffix);
    if (!QFile::exists(file)) continue;
    const QString aside = keepFileAside(file);
    if (aside.isEmpty() || QFile::exists(file)) {
      moved = false;
    } else {
      qCWarning(lcDocumentsDatabase) << "database.unusable_file_kept_aside" << aside;
    }
  }
  return moved;
}

// The opening failed because another connection holds the file (busy or locked), somewhere along the
// chain of nested failures: the file is in use, not spoilt.
bool heldElsewhere(const std::exception& failure) {
  if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&failure)) {
    const int code = sqlite->getErrorCode() & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return true;
  }
  try {
    std::rethrow_if_nested(failure);
  } catch (const std::exception& inner) {
    return heldElsewhere(inner);
  } catch (...) {
  }
  return false;
}

}  // namespace

DocumentsDatabase::DocumentsDatabase(QString fileName, std::function<QString()> documentsFolder,
                                     std::function<SqliteSchema()> schema, UnusableFile unusable)
    : fileName_(std::move(fileName)),
      documentsFolder_(std::move(documentsFolder)),
      schema_(std::move(schema)),
      unusable_(unusable) {}

DocumentsDatabase::~DocumentsDatabase() = default;

QCoro::Task<std::shared_ptr<SqliteDatabase>> DocumentsDatabase::database() {
  // Only `handles` is touched after the wait: this object may be gone by then.
  const std::shared_ptr<Handles> handles = handles_;
  if (handles->db && handles->db->isOpen()) co_return std::shared_ptr<SqliteDatabase>(handles->db);
  // A finished opening that left no open handle failed (or its handle was closed since): start anew.
  if (handles->opening.isValid() && handles->opening.isDone()) handles->opening = {};
  if (!handles->opening.isValid()) handles->opening = SharedTask<std::shared_ptr<SqliteDatabase>>(open());
  const SharedTask<std::shared_ptr<SqliteDatabase>> pending = handles->opening;
  std::shared_ptr<SqliteDatabase> db = co_await pending;
  handles->db = db;
  co_return db;
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> DocumentsDatabase::open() {
  const QString folder = documentsFolder_();
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    throw std::runtime_error("cannot create the documents folder " + folder.toStdString());
  }
  const QString path = QDir(folder).filePath(fileName_);
  ensureSqliteParentDirectory(path);
  // Copied before the first wait: this object may be gone after it.
  const std::function<SqliteSchema()> schemaOf = schema_;
  const UnusableFile unusable = unusable_;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::unique_ptr<SqliteDatabase>> opening = SqliteDatabase::open(path, schemaOf());
    std::unique_ptr<SqliteDatabase> db = co_await std::move(opening);
    co_return std::shared_ptr<SqliteDatabase>(std::move(db));
  } catch (const SqliteOpenError& e) {
    // A file another program holds is left as it is; the next access tries again.
    if (unusable == UnusableFile::fail || heldElsewhere(e)) throw;
    qCWarning(lcDocumentsDatabase) << "database.unusable_file" << e.what();
    failure = std::current_exception();
  }
  if (!setAside(path)) std::rethrow_exception(failure);
  QCoro::Task<std::unique_ptr<SqliteDatabase>> reopening = SqliteDatabase::open(path, schemaOf());
  std::unique_ptr<SqliteDatabase> db = co_await std::move(reopening);
  co_return std::shared_ptr<SqliteDatabase>(std::move(db));
}

}  // namespace orvo
