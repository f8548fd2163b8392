// The lanes of template layouts: each job is laid out in the lane's layout process, one at a time; a
// layout past its budget of processor time is stopped with its process, and the jobs behind it go on in a
// fresh one; the budget counts the process's processor time, not the wall, while a backstop on the wall
// still ends a layout, both from the job's take, so a queue is never taken for a slow template; a process
// that ends during a job for a reason of its own has the job laid out again; a job whose caller is gone
// before its turn is never handed over; an ordinary receipt prints with every core of the machine busy.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

#include "core/printing/template_html_page.h"
#include "core/printing/template_layout_lane.h"
#include "core/printing/thermal_paper_width.h"
#include "platform/async/fake_clock.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/process_limits.h"
#include "support/esc_pos_decoder.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"
#include "printing_test_helpers.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using std::chrono::milliseconds;
using template_layout::Answer;
using template_layout::Job;
using template_layout::JobKind;
using template_layout::Outcome;

Job printJob(const QString& html) { return Job{.kind = JobKind::escPos, .html = html, .width = 80}; }

// The outcome of one run, filled in by a detached caller.
struct Outcome_ {
  bool settled = false;
  std::optional<Answer> answer;
  std::vector<Answer> bands;
};

QCoro::Task<> callLane(TemplateLayoutLane* lane, Job job, TemplateLayoutLane::Budget budget, const Clock* clock,
                       std::shared_ptr<Outcome_> outcome) {
  auto running = lane->run(std::move(job), budget, [outcome](const Answer& band) { outcome->bands.push_back(band); },
                           *clock);
  outcome->answer = co_await std::move(running);
  outcome->settled = true;
}

std::shared_ptr<Outcome_> start(QObject* owner, TemplateLayoutLane& lane, Job job, TemplateLayoutLane::Budget budget,
                                const Clock& clock = systemClock()) {
  auto outcome = std::make_shared<Outcome_>();
  spawn(owner, [&] { return callLane(&lane, std::move(job), budget, &clock, outcome); }, "lane test");
  return outcome;
}

QCoro::Task<> callPreview(TemplateLayoutLane* lane, std::shared_ptr<std::optional<TemplateHtmlPage::PreviewOutcome>> into) {
  auto drawing = TemplateHtmlPage::previewOffThread(QStringLiteral("<p>x</p>"), 282, 1, 600, {}, lane);
  *into = co_await std::move(drawing);
}

constexpr TemplateLayoutLane::Budget kGenerous{milliseconds(60000), milliseconds(120000)};

TEST(TemplateLayoutLaneTest, TheLayoutProcessDrawsThePageAndThePreviewsVisiblePartFirst) {
  TemplateLayoutLane lane;
  QObject owner;
  const QString receipt = test::templateShape("receipt_150_lines");
  const auto printed = start(&owner, lane, printJob(receipt), kGenerous);
  const auto previewed = start(&owner, lane,
                               Job{.kind = JobKind::preview, .html = receipt, .width = 282, .pixelRatio = 2,
                                   .visibleHeight = 600},
                               kGenerous);
  ORVO_WAIT_TRUE_FOR(printed->settled && previewed->settled, 60000);
  ASSERT_EQ(printed->answer->outcome, Outcome::done);
  // The same job as the page drawn here.
  EXPECT_EQ(printed->answer->bytes, TemplateHtmlPage::renderEscPos(receipt, 80));
  ASSERT_EQ(previewed->answer->outcome, Outcome::done);
  // The top 600 pixels first, then the rest of the page below them, at twice the pixels.
  ASSERT_EQ(previewed->bands.size(), 2u);
  const Answer& top = previewed->bands[0];
  const Answer& rest = previewed->bands[1];
  EXPECT_EQ(top.top, 0);
  EXPECT_EQ(top.image.size(), QSize(564, 1200));
  EXPECT_EQ(top.image.devicePixelRatio(), 2.0);
  EXPECT_EQ(rest.top, 600);
  EXPECT_GT(top.pageHeight, 1500);
  EXPECT_EQ(rest.image.height(), 2 * (rest.pageHeight - 600));
  // The whole page drawn here, cut the same way.
  const TemplateHtmlPage::PreviewPage whole = TemplateHtmlPage::drawPreview(receipt, 282, 2);
  EXPECT_EQ(top.image, whole.image.copy(0, 0, 564, 1200));
  EXPECT_EQ(rest.image, whole.image.copy(0, 1200, 564, whole.image.height() - 1200));
  EXPECT_EQ(lane.processesStarted(), 1);
}

// A page crosses from the layout process as runs of blank words and the words between them: every page
// comes back exactly, whatever its runs, and an answer whose runs do not make its page is not read.
TEST(TemplateLayoutJobTest, APagesPixelsComeBackExactlyAndBrokenOnesAreNotRead) {
  const auto page = [](int width, int height, const std::function<QRgb(int, int)>& pixel) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) image.setPixel(x, y, pixel(x, y));
    }
    image.setDevicePixelRatio(2);
    return image;
  };
  const struct {
    const char* name;
    QImage image;
  } cases[] = {
      {"blank", page(282, 40, [](int, int) { return 0u; })},
      {"inked all over", page(77, 13, [](int x, int y) { return qRgba(x, y, 9, 255); })},
      // Blank runs of every length around the shortest kept apart, ink at the very start and end.
      {"short and long blank runs",
       page(61, 29, [](int x, int y) { return (x * 7 + y * 3) % (1 + (x + y) % 6) == 0 ? qRgba(0, 0, 0, 128 + x) : 0u; })},
      {"a single inked pixel at the end", page(5, 3, [](int x, int y) { return x == 4 && y == 2 ? 0xff000000u : 0u; })},
  };
  for (const auto& [name, image] : cases) {
    SCOPED_TRACE(name);
    Answer band;
    band.outcome = Outcome::band;
    band.top = 600;
    band.pageHeight = 900;
    band.image = image;
    const QByteArray bytes = template_layout::encodeAnswer(band);
    const std::optional<Answer> read = template_layout::decodeAnswer(bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->image, image);
    EXPECT_EQ(read->image.devicePixelRatio(), 2.0);
    EXPECT_EQ(read->top, 600);
  }
  // A blank page is one run: its length (the answer's last two words are the run's blank and inked words)
  // one more or one less than the page's words does not make the page.
  Answer blank;
  blank.outcome = Outcome::band;
  blank.image = cases[0].image;
  const QByteArray bytes = template_layout::encodeAnswer(blank);
  quint32 words = 0;
  std::memcpy(&words, bytes.constData() + bytes.size() - 8, sizeof words);
  ASSERT_EQ(words, quint32(282 * 40));
  for (const quint32 wrong : {words + 1, words - 1}) {
    QByteArray broken = bytes;
    std::memcpy(broken.data() + broken.size() - 8, &wrong, sizeof wrong);
    EXPECT_FALSE(template_layout::decodeAnswer(broken).has_value()) << wrong;
  }
}

TEST(TemplateLayoutLaneTest, ALayoutPastItsProcessorBudgetIsStoppedAndTheJobBehindGoesOn) {
  TemplateLayoutLane lane;
  QObject owner;
  lane.warmUp();
  ORVO_WAIT_TRUE(lane.processId() != 0);
  const qint64 first = lane.processId();
  // 16,000 unclosed divisions: seconds of the engine's parsing, far past a 300 ms budget.
  const auto stuck = start(&owner, lane, printJob(test::templateShape("unclosed_divs")), {milliseconds(300), milliseconds(120000)});
  const auto behind = start(&owner, lane, printJob(test::templateShape("receipt_150_lines")), kGenerous);
  ORVO_WAIT_TRUE_FOR(stuck->settled, 60000);
  ASSERT_EQ(stuck->answer->outcome, Outcome::refused);
  EXPECT_EQ(stuck->answer->refusal, TemplatePageRefusal::tooSlow);
  // Its process went with it: the receipt behind it was laid out in a fresh one.
  ORVO_WAIT_TRUE_FOR(behind->settled, 60000);
  ASSERT_EQ(behind->answer->outcome, Outcome::done);
  EXPECT_FALSE(behind->answer->bytes.isEmpty());
  EXPECT_EQ(lane.processesStarted(), 2);
  EXPECT_NE(lane.processId(), first);
}

TEST(TemplateLayoutLaneTest, TheBudgetCountsProcessorTimeAndTheBackstopTheWallFromTheJobsTake) {
  FakeClock clock;
  TemplateLayoutLane lane;
  QObject owner;
  lane.warmUp();
  ORVO_WAIT_TRUE(lane.processId() != 0);
  std::promise<void> release;
  lane.holdJobsUntil(release.get_future().share());
  // Held for longer on the wall than its processor budget: the layout used no processor meanwhile.
  const auto held = start(&owner, lane, printJob(test::templateShape("receipt_150_lines")), {milliseconds(400), milliseconds(1000)}, clock);
  // Ten asked with it, with the same backstop: their wait for the lane counts against none of them.
  std::vector<std::shared_ptr<Outcome_>> queued;
  for (int i = 0; i < 10; ++i) {
    queued.push_back(start(&owner, lane, printJob(QStringLiteral("<p>Receipt %1</p>").arg(i)), {milliseconds(400), milliseconds(1000)}, clock));
  }
  ORVO_WAIT_TRUE(lane.busy());
  QTest::qWait(800);
  clock.advance(milliseconds(999));
  QCoreApplication::processEvents();
  EXPECT_FALSE(held->settled);
  // The held job's backstop, from its take, ends it; the jobs behind it are not refused for it.
  clock.advance(milliseconds(1));
  ORVO_WAIT_TRUE(held->settled);
  EXPECT_EQ(held->answer->outcome, Outcome::refused);
  EXPECT_EQ(held->answer->refusal, TemplatePageRefusal::tooSlow);
  QCoreApplication::processEvents();
  for (const auto& behind : queued) EXPECT_FALSE(behind->settled);
  release.set_value();
  for (const auto& behind : queued) {
    ORVO_WAIT_TRUE_FOR(behind->settled, 60000);
    EXPECT_EQ(behind->answer->outcome, Outcome::done);
    EXPECT_FALSE(behind->answer->bytes.isEmpty());
  }
}

TEST(TemplateLayoutLaneTest, AJobStuckPastItsBackstopFreesTheLane) {
  FakeClock clock;
  TemplateLayoutLane lane;
  QObject owner;
  std::promise<void> release;
  lane.holdJobsUntil(release.get_future().share());
  const auto stuck = start(&owner, lane, printJob(test::templateShape("receipt_150_lines")), {milliseconds(500), milliseconds(2000)}, clock);
  const auto behind = start(&owner, lane, printJob(test::templateShape("receipt_150_lines")), {milliseconds(60000), milliseconds(60000)}, clock);
  ORVO_WAIT_TRUE(lane.busy());
  clock.advance(milliseconds(2000));
  ORVO_WAIT_TRUE(stuck->settled);
  EXPECT_EQ(stuck->answer->refusal, TemplatePageRefusal::tooSlow);
  release.set_value();
  lane.holdJobsUntil({});
  ORVO_WAIT_TRUE_FOR(behind->settled, 60000);
  EXPECT_EQ(behind->answer->outcome, Outcome::done);
}

TEST(TemplateLayoutLaneTest, AJobWhoseCallerIsGoneBeforeItsTurnIsNotHandedOver) {
  TemplateLayoutLane lane;
  QObject keeper;
  std::promise<void> release;
  lane.holdJobsUntil(release.get_future().share());
  const auto holding = start(&keeper, lane, printJob(test::templateShape("receipt_150_lines")), kGenerous);
  ORVO_WAIT_TRUE(lane.busy());
  auto* leaving = new QObject;
  const auto abandoned = start(leaving, lane, printJob(test::templateShape("receipt_150_lines")), kGenerous);
  delete leaving;
  release.set_value();
  ORVO_WAIT_TRUE_FOR(holding->settled, 60000);
  const auto after = start(&keeper, lane, printJob(QStringLiteral("<p>after</p>")), kGenerous);
  ORVO_WAIT_TRUE_FOR(after->settled, 60000);
  EXPECT_EQ(after->answer->outcome, Outcome::done);
  EXPECT_FALSE(abandoned->settled);
  EXPECT_EQ(lane.jobsHandedOver(), 2);
}

TEST(TemplateLayoutLaneTest, AMissingLayoutProgramFailsEveryJobWithAReason) {
  test::useShippedTranslations();
  const QString unavailable = orvo::tr(QStringLiteral("settings.print.refusal.layout_unavailable"));
  ASSERT_NE(unavailable, QStringLiteral("settings.print.refusal.layout_unavailable"));
  TemplateLayoutLane lane(test::sourcePath(QStringLiteral("no-such-layout-program")));
  QObject owner;
  const auto first = start(&owner, lane, printJob(QStringLiteral("<p>x</p>")), kGenerous);
  const auto second = start(&owner, lane, printJob(QStringLiteral("<p>y</p>")), kGenerous);
  ORVO_WAIT_TRUE(first->settled && second->settled);
  for (const auto& outcome : {first, second}) {
    EXPECT_EQ(outcome->answer->outcome, Outcome::unavailable);
    EXPECT_EQ(outcome->answer->message, unavailable);
  }
  // The preview says the same, not that the template is too large or too slow.
  const TemplateHtmlPage::PreviewOutcome preview = test::runTask(
      TemplateHtmlPage::previewOffThread(test::templateShape("receipt_150_lines"), 282, 1, 600, {}, &lane));
  EXPECT_EQ(preview.refusal, std::optional<QString>(unavailable));
}

#ifdef Q_OS_UNIX
// A layout process that ends during a job for a reason of its own (killed from outside here; a crash alike)
// is not the template's fault: the job is laid out once more in a fresh process and prints. Only a second
// end during the same job refuses it.
TEST(TemplateLayoutLaneTest, AJobWhoseProcessIsKilledIsLaidOutOnceMoreInAFreshOne) {
  TemplateLayoutLane lane;
  QObject owner;
  const QString receipt = test::templateShape("receipt_150_lines");
  // The lane's next job held until it is taken by a ready process; that process is then stopped, the job
  // let through to it and the process killed with the job in it. The job after is held the same way.
  auto gate = std::make_shared<std::promise<void>>();
  lane.holdJobsUntil(gate->get_future().share());
  qint64 killed = 0;
  const auto killDuringTheHeldJob = [&](int handedOver) {
    ORVO_WAIT_TRUE(lane.busy() && lane.processId() != 0 && lane.processId() != killed);
    killed = lane.processId();
    ::kill(pid_t(killed), SIGSTOP);
    gate->set_value();
    ORVO_WAIT_TRUE(lane.jobsHandedOver() == handedOver);
    gate = std::make_shared<std::promise<void>>();
    lane.holdJobsUntil(gate->get_future().share());
    ::kill(pid_t(killed), SIGKILL);
  };
  const auto once = start(&owner, lane, printJob(receipt), kGenerous);
  killDuringTheHeldJob(1);
  ORVO_WAIT_TRUE(lane.busy() && lane.processId() != killed);
  gate->set_value();
  ORVO_WAIT_TRUE_FOR(once->settled, 60000);
  ASSERT_EQ(once->answer->outcome, Outcome::done);
  EXPECT_EQ(once->answer->bytes, TemplateHtmlPage::renderEscPos(receipt, 80));
  EXPECT_EQ(lane.processesStarted(), 2);
  EXPECT_EQ(lane.jobsHandedOver(), 2);

  // Killed during the same job twice: it fails saying so (the template, which prints, is neither too large
  // nor too slow), and the lane goes on with the next.
  test::useShippedTranslations();
  gate = std::make_shared<std::promise<void>>();
  lane.holdJobsUntil(gate->get_future().share());
  const auto twice = start(&owner, lane, printJob(receipt), kGenerous);
  killDuringTheHeldJob(3);
  killDuringTheHeldJob(4);
  ORVO_WAIT_TRUE_FOR(twice->settled, 60000);
  EXPECT_EQ(twice->answer->outcome, Outcome::failed);
  EXPECT_EQ(twice->answer->message, orvo::tr(QStringLiteral("settings.print.refusal.layout_ended")));
  gate->set_value();
  lane.holdJobsUntil({});
  const auto next = start(&owner, lane, printJob(QStringLiteral("<p>next</p>")), kGenerous);
  ORVO_WAIT_TRUE_FOR(next->settled, 60000);
  EXPECT_EQ(next->answer->outcome, Outcome::done);
}
#endif

// The program that misbehaves on purpose (tests/core/printing/fake_layout), beside the test.
QString fakeLayoutProgram() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(programFileName(QStringLiteral("orvo-fake-template-layout")));
}

#ifdef Q_OS_UNIX
bool processGone(qint64 id) { return ::kill(pid_t(id), 0) != 0; }
#endif

// How many times the fake program has counted its start in the file.
int startsCounted(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed().toInt() : 0;
}

// A layout program that starts but never says it is ready holds no lane: past the start's own limit its
// copy is ended and a fresh one tried; when that one does not get ready either, the job is refused as
// layout unavailable, saying so, and no copy is kept, so the next job, once the program is back, prints.
TEST(TemplateLayoutLaneTest, AProgramThatNeverGetsReadyIsEndedTriedOnceMoreThenRefusedAsUnavailable) {
  test::useShippedTranslations();
  const QString notReady = orvo::tr(QStringLiteral("settings.print.refusal.layout_not_ready"));
  ASSERT_NE(notReady, QStringLiteral("settings.print.refusal.layout_not_ready"));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  FakeClock clock;
  // Silent in its first two starts, itself again from the third.
  const QString starts = folder.filePath(QStringLiteral("starts"));
  TemplateLayoutLane lane(fakeLayoutProgram(), {QStringLiteral("silent-first"), QStringLiteral("2"), starts}, clock);
  QObject owner;
  const auto receipt = start(&owner, lane, printJob(QStringLiteral("<p>Receipt</p>")), kGenerous, clock);
  ORVO_WAIT_TRUE(lane.processId() != 0 && startsCounted(starts) == 1);
  const qint64 first = lane.processId();
  clock.advance(TemplateLayoutLane::kStartLimit - milliseconds(1));
  QCoreApplication::processEvents();
  EXPECT_FALSE(receipt->settled);
  EXPECT_EQ(lane.processesStarted(), 1);
  // Its limit: the copy is ended and the job waits for a fresh one.
  clock.advance(milliseconds(1));
  ORVO_WAIT_TRUE(lane.processId() != 0 && lane.processId() != first && startsCounted(starts) == 2);
  const qint64 second = lane.processId();
  EXPECT_EQ(lane.processesStarted(), 2);
#ifdef Q_OS_UNIX
  EXPECT_TRUE(processGone(first));
#endif
  EXPECT_FALSE(receipt->settled);
  // The fresh one's limit: refused, saying why, with no copy left behind.
  clock.advance(TemplateLayoutLane::kStartLimit);
  ORVO_WAIT_TRUE(receipt->settled);
  EXPECT_EQ(receipt->answer->outcome, Outcome::unavailable);
  EXPECT_EQ(receipt->answer->message, notReady);
  EXPECT_EQ(lane.processId(), 0);
#ifdef Q_OS_UNIX
  EXPECT_TRUE(processGone(second));
#endif
  EXPECT_EQ(lane.jobsHandedOver(), 0);
  // The program is back: the next job starts a fresh copy and prints.
  const auto next = start(&owner, lane, printJob(QStringLiteral("<p>Next</p>")), kGenerous, clock);
  ORVO_WAIT_TRUE(next->settled);
  EXPECT_EQ(next->answer->outcome, Outcome::done);
  EXPECT_EQ(next->answer->bytes, QByteArray("<p>Next</p>"));
  EXPECT_EQ(lane.processesStarted(), 3);

  // The preview and the printed page say the same, not that the template is too large or too slow.
  TemplateLayoutLane silent(fakeLayoutProgram(), {QStringLiteral("silent")}, clock);
  auto previewing = std::make_shared<std::optional<TemplateHtmlPage::PreviewOutcome>>();
  spawn(&owner, [&] { return callPreview(&silent, previewing); }, "lane test preview");
  ORVO_WAIT_TRUE(silent.processId() != 0);
  clock.advance(TemplateLayoutLane::kStartLimit);
  ORVO_WAIT_TRUE(silent.processesStarted() == 2 && silent.processId() != 0);
  clock.advance(TemplateLayoutLane::kStartLimit);
  ORVO_WAIT_TRUE(previewing->has_value());
  EXPECT_EQ((*previewing)->refusal, std::optional<QString>(notReady));
}

// A program that ends at once, before it says it is ready, does not start: after one fresh try the job is
// refused saying so, with the advice to reinstall, not that it did not get ready in time.
TEST(TemplateLayoutLaneTest, AProgramThatEndsAtOnceIsNamedAsNotStarting) {
  test::useShippedTranslations();
  TemplateLayoutLane lane(fakeLayoutProgram(), {QStringLiteral("gone")});
  QObject owner;
  const auto receipt = start(&owner, lane, printJob(QStringLiteral("<p>Receipt</p>")), kGenerous);
  ORVO_WAIT_TRUE(receipt->settled);
  EXPECT_EQ(receipt->answer->outcome, Outcome::unavailable);
  EXPECT_EQ(receipt->answer->message, orvo::tr(QStringLiteral("settings.print.refusal.layout_unavailable")));
  EXPECT_EQ(lane.processesStarted(), 2);
  EXPECT_EQ(lane.processId(), 0);
}

// A job that reaches the program broken is failed as such at once, never as a template too slow.
TEST(TemplateLayoutLaneTest, AJobThatReachesTheProgramBrokenIsFailedAsBroken) {
  test::useShippedTranslations();
  FakeClock clock;  // no backstop runs out here
  TemplateLayoutLane lane(fakeLayoutProgram(), {QStringLiteral("malformed")}, clock);
  QObject owner;
  const auto receipt = start(&owner, lane, printJob(QStringLiteral("<p>Receipt</p>")), kGenerous, clock);
  ORVO_WAIT_TRUE(receipt->settled);
  EXPECT_EQ(receipt->answer->outcome, Outcome::failed);
  EXPECT_EQ(receipt->answer->message, orvo::tr(QStringLiteral("settings.print.refusal.layout_malformed")));
}

// The layout program reads a frame header claiming far more than any job (400 MB): it answers at once that
// the job is broken and ends, instead of waiting for bytes that never come until the lane calls it slow.
TEST(TemplateLayoutJobTest, AFrameLargerThanAnyJobIsAnsweredAsBrokenAtOnce) {
  const struct {
    const char* name;
    QByteArray input;
  } cases[] = {
      {"a 400 MB header", QByteArray("\x00\x00\xd7\x17", 4) + QByteArray("abc")},
      {"a frame that is not a job", template_layout::frame(QByteArray("\x09\x09", 2))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray input = c.input;
    QBuffer in(&input);
    QByteArray output;
    QBuffer out(&output);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    EXPECT_EQ(template_layout::serve(in, out), 2);
    const std::optional<QByteArray> hello = template_layout::takeFrame(output);
    ASSERT_TRUE(hello.has_value());
    const std::optional<QByteArray> answer = template_layout::takeFrame(output);
    ASSERT_TRUE(answer.has_value());
    const std::optional<Answer> decoded = template_layout::decodeAnswer(*answer);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->outcome, Outcome::refused);
    EXPECT_EQ(decoded->refusal, TemplatePageRefusal::malformed);
  }
}

#ifdef Q_OS_UNIX
// A layout program frozen during a job (stopped: it takes no processor time) has stopped responding: the
// job goes once more to a fresh copy, and when that one freezes too the job fails saying the program stopped
// responding, not that the template takes too long to lay out. The budgets here never run out.
TEST(TemplateLayoutLaneTest, AProgramFrozenDuringAJobIsNamedAsNotRespondingNotAsSlow) {
  test::useShippedTranslations();
  FakeClock clock;
  TemplateLayoutLane lane;
  QObject owner;
  auto gate = std::make_shared<std::promise<void>>();
  lane.holdJobsUntil(gate->get_future().share());
  qint64 frozen = 0;
  // The held job's process is stopped, the job handed to it, and the lane's clock moved past the stall limit.
  const auto freezeDuringTheHeldJob = [&](int handedOver) {
    ORVO_WAIT_TRUE(lane.busy() && lane.processId() != 0 && lane.processId() != frozen);
    // Never pid 0: that would stop the whole process group, the test runner with it.
    ASSERT_GT(lane.processId(), 0);
    frozen = lane.processId();
    ::kill(pid_t(frozen), SIGSTOP);
    gate->set_value();
    ORVO_WAIT_TRUE(lane.jobsHandedOver() == handedOver);
    gate = std::make_shared<std::promise<void>>();
    lane.holdJobsUntil(gate->get_future().share());
    clock.advance(TemplateLayoutLane::kStallLimit - milliseconds(500));
    QCoreApplication::processEvents();
    EXPECT_EQ(lane.processId(), frozen) << "not before its limit";
    clock.advance(milliseconds(500));
  };
  const auto receipt = start(&owner, lane, printJob(QStringLiteral("<p>Receipt</p>")), kGenerous, clock);
  freezeDuringTheHeldJob(1);
  freezeDuringTheHeldJob(2);
  ORVO_WAIT_TRUE_FOR(receipt->settled, 60000);
  EXPECT_EQ(receipt->answer->outcome, Outcome::failed);
  EXPECT_EQ(receipt->answer->message, orvo::tr(QStringLiteral("settings.print.refusal.layout_stalled")));
  EXPECT_TRUE(processGone(frozen));
  gate->set_value();
  lane.holdJobsUntil({});
  const auto next = start(&owner, lane, printJob(QStringLiteral("<p>next</p>")), kGenerous, clock);
  ORVO_WAIT_TRUE_FOR(next->settled, 60000);
  EXPECT_EQ(next->answer->outcome, Outcome::done);
}
#endif

// A copy that takes only microseconds now and then (a stop still reaching it, a hung copy its timer wakes)
// makes no progress: it is named as not responding once the job's clock passes the stall limit, whether that
// clock moves in one step or many.
TEST(TemplateLayoutLaneTest, ACopyTakingOnlyMicrosecondsIsNamedAsNotResponding) {
  test::useShippedTranslations();
  FakeClock clock;
  TemplateLayoutLane lane(fakeLayoutProgram(), {QStringLiteral("trickle")}, clock);
  QObject owner;
  const auto receipt = start(&owner, lane, printJob(QStringLiteral("<p>Receipt</p>")), kGenerous, clock);
  for (int handedOver : {1, 2}) {
    SCOPED_TRACE(handedOver);
    ORVO_WAIT_TRUE(lane.jobsHandedOver() == handedOver);
    clock.advance(TemplateLayoutLane::kStallLimit);
  }
  ORVO_WAIT_TRUE_FOR(receipt->settled, 30000);
  EXPECT_EQ(receipt->answer->outcome, Outcome::failed);
  EXPECT_EQ(receipt->answer->message, orvo::tr(QStringLiteral("settings.print.refusal.layout_stalled")));
}

// What the process writes beyond the answers it is asked for: it is not trusted with the next job, which
// goes to a fresh process and is laid out at once, not left waiting for an answer out of step until its
// backstop calls it too slow.
TEST(TemplateLayoutLaneTest, BytesAfterAnAnswerSendTheNextJobToAFreshProcess) {
  FakeClock clock;  // the backstops never run out here
  TemplateLayoutLane lane(fakeLayoutProgram(), {QStringLiteral("stray")}, clock);
  QObject owner;
  for (const QString& html : {QStringLiteral("<p>One</p>"), QStringLiteral("<p>Two</p>"), QStringLiteral("<p>Three</p>")}) {
    SCOPED_TRACE(html.toStdString());
    const auto receipt = start(&owner, lane, printJob(html), kGenerous, clock);
    ORVO_WAIT_TRUE(receipt->settled);
    ASSERT_EQ(receipt->answer->outcome, Outcome::done);
    EXPECT_EQ(receipt->answer->bytes, html.toUtf8());
  }
  EXPECT_EQ(lane.processesStarted(), 3);
}

// An answer the lane cannot read, or one broken off when the job's time runs out, is the layout program's
// doing: the job says so, never that the template is too slow.
TEST(TemplateLayoutLaneTest, AnAnswerThatCannotBeReadFailsSayingSo) {
  test::useShippedTranslations();
  const QString unreadable = orvo::tr(QStringLiteral("settings.print.refusal.layout_unreadable"));
  ASSERT_NE(unreadable, QStringLiteral("settings.print.refusal.layout_unreadable"));
  QObject owner;
  {
    SCOPED_TRACE("not an answer: laid out once more in a fresh process, then failed");
    TemplateLayoutLane lane(fakeLayoutProgram(), {QStringLiteral("garbage")});
    const auto receipt = start(&owner, lane, printJob(QStringLiteral("<p>Receipt</p>")), kGenerous);
    ORVO_WAIT_TRUE(receipt->settled);
    EXPECT_EQ(receipt->answer->outcome, Outcome::failed);
    EXPECT_EQ(receipt->answer->message, unreadable);
    EXPECT_EQ(lane.jobsHandedOver(), 2);
    EXPECT_EQ(lane.processesStarted(), 2);
  }
  {
    SCOPED_TRACE("broken off at the backstop");
    FakeClock clock;
    TemplateLayoutLane lane(fakeLayoutProgram(), {QStringLiteral("cut")}, clock);
    const auto receipt = start(&owner, lane, printJob(QStringLiteral("<p>Receipt</p>")), {milliseconds(5000), milliseconds(20000)}, clock);
    ORVO_WAIT_TRUE(lane.unreadBytes() > 0);
    clock.advance(milliseconds(20000));
    ORVO_WAIT_TRUE(receipt->settled);
    EXPECT_EQ(receipt->answer->outcome, Outcome::failed);
    EXPECT_EQ(receipt->answer->message, unreadable);
  }
}

// Threads that keep every core busy for as long as they live.
class BusyCores {
public:
  explicit BusyCores(int perCore) {
    const int count = std::max(1, int(std::thread::hardware_concurrency())) * perCore;
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        volatile quint64 spin = 0;
        while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
      });
    }
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }

private:
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;
};

// One slow template and ten ordinary receipts asked together on a terminal whose every core is busy: the
// slow one is stopped at its budget, and each receipt behind it has its own budget and backstop from its
// take, so all ten print.
TEST(TemplateLayoutLaneTest, TenReceiptsAskedWithASlowOneAllPrintWithEveryCoreBusy) {
  TemplateLayoutLane lane;
  QObject owner;
  lane.warmUp();
  ORVO_WAIT_TRUE(lane.processId() != 0);
  const BusyCores busy(2);
  // The print budgets, made shorter so the test does not wait for the slow one long.
  const TemplateLayoutLane::Budget budget{milliseconds(1000), milliseconds(4000)};
  const auto slow = start(&owner, lane, printJob(test::templateShape("unclosed_divs")), budget);
  std::vector<std::shared_ptr<Outcome_>> receipts;
  for (int i = 0; i < 10; ++i) {
    receipts.push_back(start(&owner, lane, printJob(QStringLiteral("<h3>Receipt %1</h3><table><tr><td>Tea</td><td>2</td>"
                                                                   "<td>SAR 8.00</td></tr></table><p>Total SAR 8.00</p>")
                                                        .arg(i)),
                             budget));
  }
  ORVO_WAIT_TRUE_FOR(slow->settled, 60000);
  EXPECT_EQ(slow->answer->outcome, Outcome::refused);
  EXPECT_EQ(slow->answer->refusal, TemplatePageRefusal::tooSlow);
  for (const auto& receipt : receipts) {
    ORVO_WAIT_TRUE_FOR(receipt->settled, 60000);
    ASSERT_EQ(receipt->answer->outcome, Outcome::done);
    EXPECT_EQ(test::decodeEscPos(receipt->answer->bytes, paper_geometry::paperDots(80)).cuts, 1);
  }
}

// An ordinary receipt prints on a terminal whose every core is busy: its layout is charged its own
// processor time, which stays far below the budget however long the wall says it took.
TEST(TemplateLayoutLaneTest, AnOrdinaryReceiptPrintsWithEveryCoreBusy) {
  const QString receipt = test::templateShape("receipt_150_lines");
  TemplateLayoutLane::print().warmUp();
  ORVO_WAIT_TRUE(TemplateLayoutLane::print().processId() != 0);
  const BusyCores busy(4);
  const QByteArray job = test::runTask(TemplateHtmlPage::escPosOffThread(receipt, 80));
  const test::EscPosDecoded page = test::decodeEscPos(job, paper_geometry::paperDots(80));
  EXPECT_EQ(page.cuts, 1);
  EXPECT_GT(page.page.height(), 2000);
}

}  // namespace
}  // namespace orvo
