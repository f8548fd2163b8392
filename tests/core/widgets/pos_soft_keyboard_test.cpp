/*
 * Runs the keyboard logic with its outside effects replaced: platform calls land in a fake channel
 * that counts them, and delayed steps land in a list that the test fires by hand. A typical path
 * is a real mouse click, a focus change inside the guard, a show or hide on the channel, and then
 * rechecks fired from the list. PosSoftKeyboard keeps its state in static members, so the fixture
 * resets it before and after each test. Counts start from the last clearCalls(), which setup runs
 * once the window is active and idle.
 */
#include "core/widgets/pos_soft_keyboard.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "core/widgets/pos_touch_keyboard_guard.h"
#include "platform/async/completer.h"
#include "platform/system/fake_touch_keyboard_channel.h"
#include "platform/ui/overlay_host.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// A guard around a search field, a second text field and a button; the keyboard's delays are recorded
// and fired by the test.
class SoftKeyboardTest : public ::testing::Test {
protected:
  struct Pending {
    int ms;
    std::function<void()> fn;
  };

  // The channel and scheduler go in before any widget exists, so showing the window already runs
  // against the fakes. The window has to be active because the tests depend on real focus changes.
  // Whatever showing it recorded or scheduled is then dropped, so counts and delays start empty.
  void SetUp() override {
    PosSoftKeyboard::resetState();
    PosSoftKeyboard::setChannel(channel_);
    PosSoftKeyboard::setScheduler([this](int ms, std::function<void()> fn) { pending_.push_back({ms, std::move(fn)}); });
    window_.resize(600, 400);
    auto* outer = new QVBoxLayout(&window_);
    outer->setContentsMargins(0, 0, 0, 0);
    guard_ = new PosTouchKeyboardGuard(&window_);
    outer->addWidget(guard_);
    auto* layout = new QVBoxLayout(guard_->content());
    search_ = new QLineEdit(guard_->content());
    search_->setObjectName(QStringLiteral("search"));
    field_ = new QLineEdit(guard_->content());
    field_->setObjectName(QStringLiteral("note"));
    button_ = new QPushButton(QStringLiteral("Pay"), guard_->content());
    // Without a focus policy a click leaves the focus where it was, so a tap on this button counts
    // as a tap outside any field.
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(search_);
    layout->addWidget(field_);
    layout->addWidget(button_);
    layout->addStretch();
    host_ = new OverlayHost(guard_->content());
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    settle();
    channel_->clearCalls();
    pending_.clear();
  }

  // The scheduler captures this fixture and is held in static state, so it must be removed before
  // the fixture goes.
  void TearDown() override {
    PosSoftKeyboard::setScheduler({});
    PosSoftKeyboard::setChannel(nullptr);
    PosSoftKeyboard::resetState();
  }

  // Several rounds, because handling one event can post another that a single pass may leave
  // waiting.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void registerScanner(bool on) {
    PosSoftKeyboard::barcodeSearchFocus = search_;
    PosSoftKeyboard::scannerEnabled = [on] { return on; };
  }
  std::vector<int> delays() const {
    std::vector<int> out;
    for (const Pending& p : pending_) out.push_back(p.ms);
    return out;
  }
  // The list is swapped out first: a step that schedules another appends to the new pending_, not
  // to the vector being walked, and that step waits for the next fireAll().
  void fireAll() {
    auto due = std::exchange(pending_, {});
    for (Pending& p : due) {
      p.fn();
      settle();
    }
  }
  qsizetype count(const char* method) const { return channel_->calls().count(QLatin1String(method)); }
  void tap(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    settle();
  }

  // Shared with PosSoftKeyboard, so the test can read the calls made on the same object. The raw
  // widget pointers below belong to the Qt tree under window_.
  std::shared_ptr<FakeTouchKeyboardChannel> channel_ = std::make_shared<FakeTouchKeyboardChannel>();
  std::vector<Pending> pending_;
  QWidget window_;
  PosTouchKeyboardGuard* guard_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLineEdit* field_ = nullptr;
  QPushButton* button_ = nullptr;
  OverlayHost* host_ = nullptr;
};

TEST_F(SoftKeyboardTest, TheScannerFieldKeepsTheKeyboardAwayForHalfASecond) {
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  registerScanner(true);
  tap(search_);
  EXPECT_EQ(count("showOsk"), 0);
  EXPECT_EQ(count("hideOsk"), 1);
  // The first three delays are those of an ordinary hide; the scanner field adds the one at 500
  // ms. One hide at once plus four rechecks gives the five counted below.
  EXPECT_EQ(delays(), (std::vector<int>{40, 120, 280, 500}));
  fireAll();
  EXPECT_EQ(count("hideOsk"), 5);
  EXPECT_EQ(count("showOsk"), 0);
}

TEST_F(SoftKeyboardTest, AFieldAskingForTheKeyboardStopsTheScannerRechecks) {
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  registerScanner(true);
  tap(search_);
  // Taking the scanner's rechecks out before the second tap keeps them apart from what that tap
  // schedules, so they can be run late and on their own.
  auto scannerChecks = std::exchange(pending_, {});
  tap(field_);  // another field wants the keyboard meanwhile
  EXPECT_TRUE(PosSoftKeyboard::imeWanted);
  EXPECT_EQ(count("showOsk"), 1);
  const qsizetype hidesBefore = count("hideOsk");
  for (Pending& p : scannerChecks) p.fn();
  settle();
  EXPECT_EQ(count("hideOsk"), hidesBefore);
}

TEST_F(SoftKeyboardTest, WithTheKeyboardSwitchOffAFieldTakesFocusButTheKeyboardStaysHidden) {
  PosSoftKeyboard::virtualKeyboardEnabled = false;
  tap(field_);
  EXPECT_TRUE(field_->hasFocus());
  EXPECT_EQ(count("showOsk"), 0);
  EXPECT_EQ(count("hideOsk"), 1);
  // No 500 ms step here, since no scanner field is registered: one immediate hide and three
  // rechecks make four.
  EXPECT_EQ(delays(), (std::vector<int>{40, 120, 280}));
  fireAll();
  EXPECT_EQ(count("hideOsk"), 4);
  EXPECT_EQ(count("showOsk"), 0);
  EXPECT_TRUE(field_->hasFocus());
}

TEST_F(SoftKeyboardTest, ATapOutsideHidesTheKeyboardKeepingOrParkingTheFocus) {
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  tap(field_);
  ASSERT_TRUE(field_->hasFocus());
  ASSERT_TRUE(PosSoftKeyboard::imeWanted);
  channel_->clearCalls();

  tap(button_);  // a field has focus: the keyboard goes, the field keeps its focus
  EXPECT_FALSE(PosSoftKeyboard::imeWanted);
  EXPECT_EQ(count("hideOsk"), 1);
  EXPECT_TRUE(field_->hasFocus());

  // Takes the focus off the field so that the second tap on the same button goes the other way, to
  // the sink.
  field_->clearFocus();
  settle();
  channel_->clearCalls();
  tap(button_);  // nothing editable has focus: the focus is parked on the sink
  EXPECT_EQ(count("hideOsk"), 1);
  EXPECT_TRUE(guard_->sink()->hasFocus());
}

// Closing the window while a field inside the guard holds the focus (with the keyboard up) moves the
// focus away as the guard's children go: the guard, already past its own teardown, is not called for it.
TEST_F(SoftKeyboardTest, TheGuardGoingWithAFocusedFieldInsideIsNotCalledForTheFocusChange) {
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  tap(field_);
  ASSERT_TRUE(field_->hasFocus());
  ASSERT_TRUE(PosSoftKeyboard::imeWanted);
  // A QPointer turns null when its object is destroyed, which shows that the field really went
  // with the guard. The static sink pointer must be cleared too, or it would outlive the widget it
  // points to.
  QPointer<QLineEdit> field(field_);
  delete guard_;
  guard_ = nullptr;
  settle();
  EXPECT_TRUE(field.isNull());
  EXPECT_EQ(PosSoftKeyboard::keyboardSink, nullptr);
}

TEST_F(SoftKeyboardTest, AHideFollowedByANewRequestIsNotUndoneByItsRechecks) {
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  tap(field_);
  // Drops the measurement scheduled by the tap, so the next exchange holds just the three rechecks
  // of the hide.
  pending_.clear();
  QCoro::waitFor(PosSoftKeyboard::hide());
  auto hideChecks = std::exchange(pending_, {});
  ASSERT_EQ(hideChecks.size(), 3u);
  tap(field_);  // within 280 ms the cashier taps a field again
  ASSERT_TRUE(PosSoftKeyboard::imeWanted);
  const qsizetype hidesBefore = count("hideOsk");
  for (Pending& p : hideChecks) p.fn();
  settle();
  EXPECT_EQ(count("hideOsk"), hidesBefore);
  EXPECT_TRUE(PosSoftKeyboard::imeWanted);
}

// Each case feeds one channel answer through both measurements. NaN needs its own case because
// ordered comparisons with it are false, so a plain range check can let it through. An inset of
// 480 is more than the window's height of 400, which makes the size check meaningful.
TEST_F(SoftKeyboardTest, TheMeasuredInsetIsLimitedAndMovesTheContentUp) {
  struct Case {
    const char* name;
    double answer;
    double expected;
  };
  const Case cases[] = {
      {"a normal keyboard", 300, 300},
      {"taller than the limit", 600, 480},
      {"negative", -20, 0},
      {"no number", std::numeric_limits<double>::quiet_NaN(), 0},
  };
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  for (const Case& c : cases) {
    // Back to zero, so that no case can pass on the inset left by the one before.
    PosSoftKeyboard::setInset(0);
    channel_->setInset(c.answer);
    tap(field_);
    ASSERT_EQ(delays(), (std::vector<int>{220})) << c.name;
    fireAll();  // first measurement at 220 ms, second 350 ms later
    fireAll();
    EXPECT_EQ(PosSoftKeyboard::manualInset(), c.expected) << c.name;
    EXPECT_EQ(count("getOskInset"), 2) << c.name;
    EXPECT_EQ(window_.size(), QSize(600, 400)) << c.name;  // the padding never grows the window
    if (c.expected > 0) {
      // The padding may need several turns of the event loop to reach its value, so it is waited
      // for rather than read once.
      ORVO_WAIT_EQ(guard_->bottomPadding(), static_cast<int>(c.expected));
    }
    channel_->clearCalls();
    pending_.clear();
  }
}

// A keyboard channel whose inset answer arrives when the test says so.
class SlowInsetChannel : public FakeTouchKeyboardChannel {
public:
  // Suspends on the completer's future, so a measurement stays open until the test completes
  // `answer`.
  QCoro::Task<double> getOskInset() override {
    auto waiting = answer.future();
    co_return co_await std::move(waiting);
  }
  Completer<double> answer;
};

TEST_F(SoftKeyboardTest, AnInsetThatArrivesAfterTheKeyboardWasDismissedChangesNothing) {
  auto slow = std::make_shared<SlowInsetChannel>();
  PosSoftKeyboard::setChannel(slow);
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  tap(field_);
  fireAll();  // the measurement is asked for and waits for its answer
  tap(button_);
  ASSERT_FALSE(PosSoftKeyboard::imeWanted);
  // The answer of 300 is valid in itself; it must be dropped because the keyboard was dismissed
  // while the measurement was waiting.
  slow->answer.complete(300);
  settle();
  EXPECT_EQ(PosSoftKeyboard::manualInset(), 0);
}

TEST_F(SoftKeyboardTest, SmallInsetChangesAreNotPublished) {
  int published = 0;
  // The published inset lives for the whole program: the counter's connection must end with this test.
  QObject listening;
  QObject::connect(&PosSoftKeyboard::insetListenable(), &SoftKeyboardInset::changed, &listening,
                   [&published] { ++published; });
  PosSoftKeyboard::setInset(100);
  // The comparison is with the last published value, not the last one offered: 100.4 and 99.6 are
  // each 0.4 away from 100 and stay silent, though they are 0.8 apart. A difference of 0.5, as
  // with 100.5 below, is published.
  PosSoftKeyboard::setInset(100.4);
  PosSoftKeyboard::setInset(99.6);
  EXPECT_EQ(published, 1);
  EXPECT_EQ(PosSoftKeyboard::manualInset(), 100);
  PosSoftKeyboard::setInset(100.5);
  EXPECT_EQ(published, 2);
}

TEST_F(SoftKeyboardTest, OpeningOrClosingADialogDismissesTheKeyboard) {
  PosKeyboardRouteObserver observer;
  observer.observe(host_);
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  tap(field_);
  ASSERT_TRUE(PosSoftKeyboard::imeWanted);
  channel_->clearCalls();
  auto* dialog = new QWidget;
  host_->showOverlay(dialog, OverlayHost::Layer::Dialog);
  settle();
  EXPECT_FALSE(PosSoftKeyboard::imeWanted);
  EXPECT_EQ(count("hideOsk"), 1);
  host_->removeOverlay(dialog);
  settle();
  // Closing sends its own hide, even though the keyboard was already dismissed when the dialog
  // opened.
  EXPECT_EQ(count("hideOsk"), 2);
}

TEST_F(SoftKeyboardTest, AFailingChannelIsIgnoredAndLeavesNoInset) {
  channel_->setFailure(QStringLiteral("no handler"));
  PosSoftKeyboard::virtualKeyboardEnabled = true;
  // Starts from a non-zero inset, so the zero at the end is a real change and not the default.
  PosSoftKeyboard::setInset(200);
  tap(field_);
  fireAll();
  EXPECT_EQ(PosSoftKeyboard::manualInset(), 0);
  EXPECT_TRUE(field_->hasFocus());
}

}  // namespace
}  // namespace orvo
