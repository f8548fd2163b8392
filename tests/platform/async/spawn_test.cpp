/*
 * Checks that a coroutine started without an awaiter has its escaping exception logged as one
 * warning line, and that a normal end logs nothing. Each table row picks a task type, a delay and
 * an ending; the test spawns that job, waits for its probe, lets the event loop go idle and
 * compares all recorded lines. A separate test covers how long the name passed to spawn must stay
 * valid.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/async/delay.h"
#include "platform/async/spawn.h"
#include "support/event_loop.h"
#include "support/message_recorder.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

enum class Ending { Normally, StdException, OtherException };

struct SpawnProbe {
  bool finished = false;
};

QCoro::Task<> job(std::shared_ptr<SpawnProbe> probe, std::chrono::milliseconds wait, Ending ending) {
  if (wait.count() >= 0) co_await delay(wait);  // a negative wait fails before the first suspension
  probe->finished = true;
  switch (ending) {
    case Ending::Normally:
      break;
    case Ending::StdException:
      // The line break in this text appears as a space in the expected log line, which is how the
      // table checks that a message stays on one line.
      throw std::runtime_error("disk full\nwhile saving");
    case Ending::OtherException:
      // An int has no what() to read, so the log can only report an unknown exception.
      throw 17;
  }
}

QCoro::Task<int> valueJob(std::shared_ptr<SpawnProbe> probe, std::chrono::milliseconds wait, Ending ending) {
  // An exception from the inner job surfaces at this co_await and leaves through the value task,
  // so the return below is reached only on a normal end.
  co_await job(probe, wait, ending);
  co_return 3;
}

struct SpawnCase {
  const char* name;
  bool valueTask;
  std::chrono::milliseconds wait;
  Ending ending;
  const char* expectedLine;  // nullptr: nothing is logged
};

class SpawnTest : public ::testing::TestWithParam<SpawnCase> {};

TEST_P(SpawnTest, LogsWhatEscapesAsOneWarningLine) {
  const SpawnCase c = GetParam();
  // The recorder has to exist before the spawn, because a job with a negative wait throws while
  // spawn is still running.
  test::MessageRecorder messages;
  auto probe = std::make_shared<SpawnProbe>();
  if (c.valueTask) {
    spawn(Lifetime::unowned(), [&] { return valueJob(probe, c.wait, c.ending); }, "invoice.sync");
  } else {
    spawn(Lifetime::unowned(), [&] { return job(probe, c.wait, c.ending); }, "invoice.sync");
  }
  ASSERT_TRUE(test::waitUntil([&] { return probe->finished; }));
  // The probe is marked before the job throws, so it does not prove that logging is over. Running
  // until idle also gives an unwanted line time to show up in the rows that expect none.
  ASSERT_TRUE(test::runUntilIdle());

  if (c.expectedLine) {
    EXPECT_EQ(test::MessageRecorder::lines(), QStringList{QString::fromUtf8(c.expectedLine)});
  } else {
    EXPECT_TRUE(test::MessageRecorder::lines().isEmpty())
        << test::MessageRecorder::lines().join('\n').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SpawnTest,
    ::testing::Values(
        SpawnCase{"Normal", false, 2ms, Ending::Normally, nullptr},
        SpawnCase{"NormalValue", true, 2ms, Ending::Normally, nullptr},
        SpawnCase{"StdException", false, 2ms, Ending::StdException,
                  "orvo.async: invoice.sync failed: disk full while saving"},
        SpawnCase{"ThrowsBeforeSuspending", false, -1ms, Ending::StdException,
                  "orvo.async: invoice.sync failed: disk full while saving"},
        SpawnCase{"ValueTaskException", true, 2ms, Ending::StdException,
                  "orvo.async: invoice.sync failed: disk full while saving"},
        SpawnCase{"NonStdException", false, 2ms, Ending::OtherException,
                  "orvo.async: invoice.sync failed: unknown exception"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpawnNameTest, KeepsItsOwnCopyOfTheEventName) {
  test::MessageRecorder messages;
  auto probe = std::make_shared<SpawnProbe>();
  {
    std::string name = "table.poll";
    spawn(Lifetime::unowned(), [&] { return job(probe, 2ms, Ending::StdException); }, name.c_str());
    // Same length, so the characters are overwritten where they stand. The job fails 2 ms later,
    // after the string is gone, and a kept pointer could not yield the old name.
    name.assign(name.size(), 'x');
  }
  ASSERT_TRUE(test::waitUntil([&] { return !test::MessageRecorder::lines().isEmpty(); }));
  EXPECT_TRUE(test::MessageRecorder::lines().front().contains("table.poll failed"));
}

}  // namespace
}  // namespace orvo
