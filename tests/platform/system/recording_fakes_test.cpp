// The recording doubles that stand in for the platform in tests (and, for print queues and the touch
// keyboard, where the platform has none): they record what was asked and answer what tests set.
#include <gtest/gtest.h>

#include "platform/system/fake_device_identity.h"
#include "platform/system/fake_print_queues.h"
#include "platform/system/fake_process_launcher.h"
#include "platform/system/fake_touch_keyboard_channel.h"
#include "platform/system/platform_error.h"
#include "platform_failure.h"

namespace orvo {
namespace {

TEST(FakeTouchKeyboardChannel, RecordsCallsAndAnswersTheInset) {
  FakeTouchKeyboardChannel channel;
  QCoro::waitFor(channel.showOsk());
  EXPECT_EQ(QCoro::waitFor(channel.getOskInset()), 0.0);
  channel.setInset(312.5);
  EXPECT_EQ(QCoro::waitFor(channel.getOskInset()), 312.5);
  EXPECT_TRUE(QCoro::waitFor(channel.hasExternalKeyboard()));
  QCoro::waitFor(channel.hideOsk());

  // Queries are recorded like commands, one entry per call, so the two inset reads appear twice.
  EXPECT_EQ(channel.calls(), (QStringList{"showOsk", "getOskInset", "getOskInset", "hasExternalKeyboard", "hideOsk"}));
}

// The failure comes out of the awaited task and stays in force for call after call until it is
// unset.
TEST(FakeTouchKeyboardChannel, FailureMakesEveryCallThrowButStillRecords) {
  FakeTouchKeyboardChannel channel;
  channel.setFailure(QStringLiteral("no handler"));
  EXPECT_EQ(test::platformFailureOf(channel.showOsk()), QStringLiteral("no handler"));
  EXPECT_EQ(test::platformFailureOf(channel.hideOsk()), QStringLiteral("no handler"));
  EXPECT_EQ(test::platformFailureOf(channel.getOskInset()), QStringLiteral("no handler"));
  EXPECT_EQ(channel.calls(), (QStringList{"showOsk", "hideOsk", "getOskInset"}));

  // Passing nullopt turns the failure off. The list is emptied too, so the final check sees just
  // the one call made afterwards.
  channel.setFailure(std::nullopt);
  channel.clearCalls();
  EXPECT_EQ(test::platformFailureOf(channel.hideOsk()), std::nullopt);
  EXPECT_EQ(channel.calls(), QStringList{"hideOsk"});
}

TEST(FakeProcessLauncher, RecordsLaunchesAndAnswersTheChosenResult) {
  FakeProcessLauncher launcher;
  const QStringList args = {"/VERYSILENT", "a b", "it's"};
  launcher.setExitCode(4);
  EXPECT_EQ(QCoro::waitFor(launcher.run(QStringLiteral("setup.exe"), args)), 4);
  launcher.startDetached(QStringLiteral("relaunch"), {"x"});

  // One setting fails both ways of starting, each in its own manner: run through its task,
  // startDetached by throwing directly.
  launcher.setStartFailure(QStringLiteral("cannot start"));
  EXPECT_EQ(test::platformFailureOf(launcher.run(QStringLiteral("p"), {})), QStringLiteral("cannot start"));
  EXPECT_THROW(launcher.startDetached(QStringLiteral("q"), {}), PlatformError);

  // The last field is true for a detached start. The failed launches "p" and "q" are listed too,
  // so a test can see what was attempted even when it made the start fail.
  const QList<FakeProcessLauncher::Launch> expected = {
      {"setup.exe", args, false}, {"relaunch", {"x"}, true}, {"p", {}, false}, {"q", {}, true}};
  EXPECT_EQ(launcher.launches(), expected);
}

TEST(FakePrintQueues, RecordsJobsForListedQueuesOnly) {
  FakePrintQueues queues({"Kitchen", "Front Desk"});
  EXPECT_EQ(QCoro::waitFor(queues.queueNames()), (QStringList{"Kitchen", "Front Desk"}));
  EXPECT_EQ(QCoro::waitFor(queues.queueNames()), (QStringList{"Kitchen", "Front Desk"}));  // listing keeps them

  // The length must be given because the data holds a zero byte: 2 leading bytes, 5 letters and 2
  // trailing bytes make 9. Without it the array would end after "hello", and the test would no
  // longer show that raw data survives whole.
  const QByteArray raw("\x1b\x40hello\x00\xff", 9);
  QCoro::waitFor(queues.submitRaw(QStringLiteral("Kitchen"), raw));
  QCoro::waitFor(queues.submitPng(QStringLiteral("Front Desk"), {QByteArray("\x89PNG-1"), QByteArray("\x89PNG-2")}));

  struct Failure {
    const char* name;
    // A callable is stored instead of a task, so each submission is made only when the loop
    // reaches its row. The lambdas capture by reference, which is fine while queues and raw
    // outlive the table.
    std::function<QCoro::Task<void>()> submit;
  };
  // Queue names match by exact case, so "kitchen" is not "Kitchen". A picture job without pages is
  // refused even though its queue is listed.
  const Failure failures[] = {
      {"raw to unknown queue", [&] { return queues.submitRaw(QStringLiteral("kitchen"), raw); }},
      {"png to unknown queue", [&] { return queues.submitPng(QStringLiteral("Nowhere"), {QByteArray("x")}); }},
      {"png without pages", [&] { return queues.submitPng(QStringLiteral("Kitchen"), {}); }},
  };
  for (const Failure& f : failures) EXPECT_TRUE(test::platformFailureOf(f.submit()).has_value()) << f.name;

  // Only the two accepted jobs remain, in order of submission; the three refused ones leave no
  // entry, unlike failed calls on the launcher and keyboard doubles. A job fills either the raw
  // data or the pages and leaves the other empty.
  const QList<FakePrintQueues::Job> expected = {
      {"Kitchen", raw, {}}, {"Front Desk", {}, {QByteArray("\x89PNG-1"), QByteArray("\x89PNG-2")}}};
  EXPECT_EQ(queues.jobs(), expected);
}

TEST(FakeDeviceIdentity, AnswersTheSetIdAndCounts) {
  FakeDeviceIdentity identity(QStringLiteral("device-1"));
  EXPECT_EQ(identity.deviceId(), QStringLiteral("device-1"));
  identity.setDeviceId(QStringLiteral("device-2"));
  EXPECT_EQ(identity.deviceId(), QStringLiteral("device-2"));
  // The count covers reads of the id: two reads give 2, and setting it in between adds nothing.
  EXPECT_EQ(identity.calls(), 2);
}

}  // namespace
}  // namespace orvo
