// Work waiting on the database worker, whose owner goes while the worker still reads: the answer arrives
// afterwards and must not run anything of the owner's.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <SQLiteCpp/Database.h>

#include <future>
#include <memory>

#include "platform/async/spawn.h"
#include "platform/reactive/async_notifier.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/provider_container.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/event_loop.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

// A read that waits on the worker until the test lets it answer.
struct SlowRead {
  std::promise<void> release;
  std::shared_future<void> released{release.get_future().share()};

  QCoro::Task<int> run(SqliteDatabase& db) {
    return db.run([released = released](SQLite::Database& connection) {
      released.wait();
      return connection.execAndGet("SELECT 41 + 1").getInt();
    });
  }
};

struct Probe {
  int screenRows = -1;  // written through the screen after the read: freed memory once the screen is gone
  bool ranAfterRead = false;
};

class RowsScreen : public QWidget {
 public:
  explicit RowsScreen(std::shared_ptr<Probe> probe) : probe_(std::move(probe)) {}

  // Fills the screen from the database; touches the screen again after the read, as a screen's load does.
  QCoro::Task<> load(std::shared_ptr<SqliteDatabase> db, SlowRead* read) {
    const int rows = co_await read->run(*db);
    probe_->ranAfterRead = true;
    rows_ = rows;
    probe_->screenRows = rows_;
  }

 private:
  std::shared_ptr<Probe> probe_;
  int rows_ = 0;
};

class Counter : public AsyncNotifier<int> {
 public:
  Counter(std::shared_ptr<SqliteDatabase> db, SlowRead* read, std::shared_ptr<Probe> probe)
      : db_(std::move(db)), read_(read), probe_(std::move(probe)) {}

  QCoro::Task<int> build(Ref&) override {
    const int value = co_await read_->run(*db_);
    probe_->ranAfterRead = true;
    co_return value + bonus_;
  }

  // Re-reads through the notifier's own members after the read, as a notifier's method does.
  QCoro::Task<> reload() {
    const int value = co_await read_->run(*db_);
    probe_->ranAfterRead = true;
    setState(AsyncValue<int>::data(value + bonus_));
  }

 private:
  std::shared_ptr<SqliteDatabase> db_;
  SlowRead* read_;
  std::shared_ptr<Probe> probe_;
  int bonus_ = 0;
};

class OwnedWorkerCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    auto opened = test::runTask(SqliteDatabase::open(dir_.filePath(QStringLiteral("owned.db")), SqliteSchema{}));
    db_ = std::shared_ptr<SqliteDatabase>(std::move(opened));
  }

  // Lets the read answer, and delivers its answer: the worker runs calls in order, so once a later call
  // came back the slow one's answer has been delivered too.
  void answer(SlowRead& read) {
    read.release.set_value();
    EXPECT_EQ(test::runTask(db_->run([](SQLite::Database& c) { return c.execAndGet("SELECT 1").getInt(); })), 1);
    ASSERT_TRUE(test::runUntilIdle());
  }

  QTemporaryDir dir_;
  std::shared_ptr<SqliteDatabase> db_;
};

TEST_F(OwnedWorkerCallsTest, AScreenClosedWhileItsLoadIsOutIsNotTouchedByTheAnswer) {
  auto probe = std::make_shared<Probe>();
  SlowRead read;
  auto* screen = new RowsScreen(probe);
  spawn(screen, [&] { return screen->load(db_, &read); }, "rows load");

  delete screen;
  answer(read);
  EXPECT_FALSE(probe->ranAfterRead);
  EXPECT_EQ(probe->screenRows, -1);
}

TEST_F(OwnedWorkerCallsTest, AScreenThatStaysGetsTheAnswer) {
  auto probe = std::make_shared<Probe>();
  SlowRead read;
  RowsScreen screen(probe);
  spawn(&screen, [&] { return screen.load(db_, &read); }, "rows load");
  read.release.set_value();
  ASSERT_TRUE(test::waitUntil([&] { return probe->ranAfterRead; }));
  EXPECT_EQ(probe->screenRows, 42);
}

struct CounterCase {
  const char* name;
  bool throughAMethod;  // else the container's own load (build)
};

class OwnedNotifierTest : public OwnedWorkerCallsTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(OwnedNotifierTest, ANotifierWhoseContainerIsDestroyedWhileItsReadIsOutIsNotResumed) {
  auto probe = std::make_shared<Probe>();
  SlowRead firstRead;
  SlowRead read;
  const bool method = GetParam().throughAMethod;
  SlowRead* current = method ? &firstRead : &read;
  AsyncNotifierProvider<Counter> counter{[&] { return std::make_unique<Counter>(db_, current, probe); },
                                         {.name = "counter"}};
  auto container = std::make_unique<ProviderContainer>();
  QObject screen;  // outlives the container: only the container's going may stop the reload
  if (method) {
    auto subscription = container->listen(counter, [](const auto&, const auto&) {});
    firstRead.release.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return container->read(counter).hasValue(); }));
    probe->ranAfterRead = false;
    current = &read;
    spawn(&screen, [&] { return container->notifier(counter).reload(); }, "counter reload");
  } else {
    auto subscription = container->listen(counter, [](const auto&, const auto&) {});
  }

  container.reset();
  answer(read);
  EXPECT_FALSE(probe->ranAfterRead);
}

INSTANTIATE_TEST_SUITE_P(Loads, OwnedNotifierTest,
                         ::testing::Values(CounterCase{"Build", false}, CounterCase{"Method", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
