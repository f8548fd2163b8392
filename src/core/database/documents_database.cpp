#include "core/database/documents_database.h"

#include <QDir>

#include <stdexcept>

#include "core/database/sqlite_parent_directory.h"

namespace orvo {

DocumentsDatabase::DocumentsDatabase(QString fileName, std::function<QString()> documentsFolder,
                                     std::function<SqliteSchema()> schema)
    : fileName_(std::move(fileName)), documentsFolder_(std::move(documentsFolder)), schema_(std::move(schema)) {}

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
  SqliteSchema schema = schema_();
  std::unique_ptr<SqliteDatabase> db = co_await SqliteDatabase::open(path, std::move(schema));
  co_return std::shared_ptr<SqliteDatabase>(std::move(db));
}

}  // namespace orvo
