/*
 * Checks the counter of open loading requests and the widgets that show it. The notifier is tested
 * first through a ProviderContainer alone, then with a GlobalLoaderHost that turns the same state
 * into an overlay on a window. The overlay follows the state through the event loop, so the tests
 * wait for it to come or go before they look at it. A last test covers the label that swaps its
 * icon for a spinner.
 */
#include "core/widgets/global_loader.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include "core/widgets/global_loader_host.h"
#include "core/widgets/overlay_window.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using test::OverlayWindow;
using test::runTask;

GlobalLoaderState loaderState(int count, std::optional<QString> message = std::nullopt) {
  return {count, std::move(message)};
}

TEST(GlobalLoaderNotifier, RequestsNestAndTheLatestMessageShows) {
  struct Step {
    const char* name;
    std::function<void(GlobalLoaderNotifier&)> act;
    GlobalLoaderState expected;
  };
  // The steps share one notifier and each starts from the state the one before left, so their
  // order matters. A hide with nothing open must stay at 0: a count of -1 would swallow the next
  // show.
  const std::vector<Step> steps = {
      {"first show", [](auto& n) { n.show(QStringLiteral("Saving")); }, loaderState(1, QStringLiteral("Saving"))},
      {"second show replaces the message", [](auto& n) { n.show(QStringLiteral("Printing")); },
       loaderState(2, QStringLiteral("Printing"))},
      {"one hide keeps it open", [](auto& n) { n.hide(); }, loaderState(1, QStringLiteral("Printing"))},
      {"the last hide closes and clears", [](auto& n) { n.hide(); }, loaderState(0)},
      {"hide with nothing open", [](auto& n) { n.hide(); }, loaderState(0)},
      {"a show without a message clears it", [](auto& n) {
         // Sets a message first so that the show without one has something to clear.
         n.show(QStringLiteral("x"));
         n.show();
       },
       loaderState(2)},
      {"hideAll closes every request", [](auto& n) { n.hideAll(); }, loaderState(0)},
  };
  ProviderContainer container;
  GlobalLoaderNotifier& loader = container.notifier(globalLoaderProvider);
  for (const Step& step : steps) {
    step.act(loader);
    EXPECT_EQ(container.read(globalLoaderProvider), step.expected) << step.name;
  }
}

QCoro::Task<int> answerAfterCheck(ProviderContainer* container, int* seenCount) {
  *seenCount = container->read(globalLoaderProvider).count;
  co_return 42;
}

// The co_return is never reached, but it makes this a coroutine: the exception is kept in the task
// and rethrown to whoever awaits it, instead of leaving the call itself.
QCoro::Task<int> failingAction() {
  throw std::runtime_error("printer offline");
  co_return 0;
}

TEST(GlobalLoaderNotifier, DuringKeepsARequestOpenWhileTheActionRuns) {
  ProviderContainer container;
  GlobalLoaderNotifier& loader = container.notifier(globalLoaderProvider);
  loader.show();  // one request from elsewhere stays open throughout
  int seen = 0;
  EXPECT_EQ(runTask(loader.during([&] { return answerAfterCheck(&container, &seen); }, QStringLiteral("Checkout"))), 42);
  // One request from elsewhere plus the one that during() holds make 2 while the action runs;
  // afterwards the count is back to 1.
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(container.read(globalLoaderProvider).count, 1);

  // A failing action must give its request back as well, or the loader would stay open for good.
  // The exception still has to pass through during() unchanged.
  try {
    runTask(loader.during(failingAction));
    FAIL() << "the failure must reach the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "printer offline");
  }
  EXPECT_EQ(container.read(globalLoaderProvider).count, 1);
}

class GlobalLoaderHostTest : public ::testing::Test {
protected:
  void SetUp() override { host_ = new GlobalLoaderHost(window_.host(), container_); }
  GlobalLoaderNotifier& loader() { return container_.notifier(globalLoaderProvider); }
  // Gives null while no loader is shown, which is what the waits below test for.
  GlobalLoaderOverlay* overlay() {
    const auto shown = window_.host()->overlays(OverlayHost::Layer::GlobalLoader);
    return shown.isEmpty() ? nullptr : qobject_cast<GlobalLoaderOverlay*>(shown.first());
  }

  // Members are destroyed in reverse order, so the window goes first and the container handed to
  // the loader host is still there while it does.
  ProviderContainer container_;
  OverlayWindow window_;
  GlobalLoaderHost* host_ = nullptr;
};

TEST_F(GlobalLoaderHostTest, TheOverlayBlocksClicksWhileARequestIsOpen) {
  QSignalSpy clicks(window_.content(), &QPushButton::clicked);
  loader().show(QStringLiteral("Completing sale…"));
  ORVO_WAIT_TRUE(overlay() != nullptr);
  EXPECT_EQ(overlay()->geometry(), window_.window()->rect());
  EXPECT_EQ(overlay()->shownMessage(), QStringLiteral("Completing sale…"));
  // childAt() finds the topmost widget at the middle of the 800 by 600 window, so the click lands
  // on the overlay while it is up and on the content button once it is gone.
  QTest::mouseClick(window_.window()->childAt(400, 300), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);

  loader().hide();
  ORVO_WAIT_TRUE(overlay() == nullptr);
  // Runs pending deletes before the second click, so that no leftover overlay widget lies under
  // the point.
  OverlayWindow::settle();
  QTest::mouseClick(window_.window()->childAt(400, 300), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(GlobalLoaderHostTest, ABlankMessageShowsTheLoadingText) {
  loader().show(QStringLiteral("   "));
  ORVO_WAIT_TRUE(overlay() != nullptr);
  EXPECT_EQ(overlay()->shownMessage(), tr(QStringLiteral("common.loading")));
  loader().show(QStringLiteral("Switching section"));
  ORVO_WAIT_EQ(overlay()->shownMessage(), QStringLiteral("Switching section"));
  // Two requests are open by now, so a single hide() would leave the overlay up.
  loader().hideAll();
  ORVO_WAIT_TRUE(overlay() == nullptr);
}

}  // namespace
}  // namespace orvo

#include "core/widgets/modern_busy_label.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {
namespace {

TEST(ModernBusyLabel, TheSpinnerTakesTheIconsPlaceWhileBusy) {
  struct Case {
    qreal size;
    bool busy;
    int gap;
  };
  for (const Case& c : {Case{18, true, 10}, Case{14, false, 8}}) {
    QWidget window;
    auto* icon = new QLabel(QStringLiteral("*"));
    // Declared after `window`, its parent, so it is destroyed first and the parent does not delete
    // it a second time.
    ModernBusyLabel label(new QLabel(QStringLiteral("Pay")), icon, c.busy, Qt::white, c.size, &window);
    // isVisible() is false for a child of a hidden window, so the window has to be shown before
    // the checks.
    window.show();
    EXPECT_EQ(label.spinner()->isVisible(), c.busy);
    EXPECT_EQ(icon->isVisible(), !c.busy);
    EXPECT_EQ(label.layout()->spacing(), c.gap);
    EXPECT_EQ(label.spinner()->width(), static_cast<int>(c.size));
    label.setBusy(!c.busy);
    EXPECT_EQ(label.spinner()->isVisible(), !c.busy);
    EXPECT_EQ(icon->isVisible(), c.busy);
  }
}

}  // namespace
}  // namespace orvo
