#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "platform/async/shared_task.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// One SQLite file of this program in the documents folder, opened on first use and then kept open.
// Callers that ask while an opening is under way share it; an opening that failed is not remembered, so
// the next call tries again. A handle that was closed is replaced by a new opening.
class DocumentsDatabase {
public:
  // What an opening does with a file it cannot use (damaged, not a database, written by a newer program).
  enum class UnusableFile {
    fail,  // the opening fails; the file stays as it is
    // The file only caches what the back end holds: it is kept aside ("<name>.corrupt-<time>", with its
    // journal files) and a new, empty file takes its place, to be filled from the back end again.
    setAsideAndStartAnew,
  };

  // `documentsFolder` is asked at each opening (tests answer temporary folders); `schema` gives the
  // version and the create, upgrade and open steps of the file.
  DocumentsDatabase(QString fileName, std::function<QString()> documentsFolder, std::function<SqliteSchema()> schema,
                    UnusableFile unusable = UnusableFile::fail);
  ~DocumentsDatabase();

  DocumentsDatabase(const DocumentsDatabase&) = delete;
  DocumentsDatabase& operator=(const DocumentsDatabase&) = delete;

  // The open database, opening it first when needed. Throws what the opening threw.
  QCoro::Task<std::shared_ptr<SqliteDatabase>> database();

private:
  QCoro::Task<std::shared_ptr<SqliteDatabase>> open();

  QString fileName_;
  std::function<QString()> documentsFolder_;
  std::function<SqliteSchema()> schema_;
  UnusableFile unusable_;
  // Kept apart from the object: an opening still under way when the object goes (a provider disposed,
  // a sign-out) finishes into this state, never into freed memory.
  struct Handles {
    std::shared_ptr<SqliteDatabase> db;
    SharedTask<std::shared_ptr<SqliteDatabase>> opening;
  };
  std::shared_ptr<Handles> handles_ = std::make_shared<Handles>();
};

}  // namespace orvo
