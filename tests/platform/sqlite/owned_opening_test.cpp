// An opening whose owner goes while the worker is still at it: the worker is done with the file before the
// owner's end returns, so the owner's folder can go right after.
#include <gtest/gtest.h>

#include <QDir>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>

#include "platform/async/spawn.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/event_loop.h"

namespace orvo {
namespace {

// What happened, in order, on either thread.
struct Steps {
  std::mutex mutex;
  QStringList log;
  std::atomic<bool> createEntered = false;
  std::promise<void> release;

  void note(const QString& event) {
    const std::lock_guard lock(mutex);
    log << event;
  }
  QStringList events() {
    const std::lock_guard lock(mutex);
    return log;
  }
};

// Holds `alive` for as long as its frame lives.
QCoro::Task<> keepOpened(QCoro::Task<std::unique_ptr<SqliteDatabase>> opening, std::shared_ptr<int> alive) {
  const std::unique_ptr<SqliteDatabase> db = co_await std::move(opening);
  *alive = 1;
}

TEST(OwnedOpeningTest, AnOpeningWhoseOwnerGoesIsOverWhenTheOwnerIsGone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(QStringLiteral("catalogue"));
  ASSERT_TRUE(QDir().mkpath(folder));
  auto steps = std::make_shared<Steps>();
  SqliteSchema schema;
  schema.onCreate = [steps, released = steps->release.get_future().share()](SQLite::Database& db, int) {
    steps->createEntered = true;
    released.wait();
    db.exec("CREATE TABLE products (id INTEGER PRIMARY KEY)");
    steps->note(QStringLiteral("create step"));
  };
  schema.onOpen = [steps](SQLite::Database&) { steps->note(QStringLiteral("open step")); };
  auto owner = std::make_unique<QObject>();
  // The step under way is let go as the owner starts to go, before its lifetime ends.
  QObject::connect(owner.get(), &QObject::destroyed, [steps] { steps->release.set_value(); });
  auto frame = std::make_shared<int>(0);
  const QString path = QDir(folder).filePath(QStringLiteral("catalogue.db"));
  spawn(owner.get(), [&] { return keepOpened(SqliteDatabase::open(path, schema), frame); }, "catalogue open");
  ASSERT_TRUE(test::waitUntil([&] { return steps->createEntered.load(); }, std::chrono::seconds(15)));

  owner.reset();
  steps->note(QStringLiteral("owner gone"));
  ASSERT_TRUE(QDir(folder).removeRecursively());

  // The work is over once its frames are: the worker answered and the chain was dropped.
  ASSERT_TRUE(test::waitUntil([&] { return frame.use_count() == 1; }, std::chrono::seconds(15)));
  EXPECT_EQ(*frame, 0);
  // The step already under way was waited for; nothing after it ran.
  EXPECT_EQ(steps->events().join(QStringLiteral(", ")).toStdString(), "create step, owner gone");
  EXPECT_FALSE(QDir(folder).exists());
}

}  // namespace
}  // namespace orvo
