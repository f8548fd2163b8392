// A tool whose action asks for the toolbar to be rebuilt: the row stays as it is while the action runs,
// and is rebuilt once, after the action has returned; a rebuild still queued when its owner is gone, or
// when the owner has rebuilt the row itself meanwhile, is dropped.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "features/management/widgets/shared/deferred_toolbar_rebuild.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "support/event_loop.h"

namespace orvo {
namespace {

// A toolbar owner as the sections are: its rebuild puts in place one "refresh" tool whose action asks
// for two more rebuilds.
class ToolbarOwner : public QWidget {
public:
  explicit ToolbarOwner(int* rebuilds) : rebuilds_(rebuilds) {
    toolbar_ = new ManagementToolbarRow({}, 60, 90, this);
    rebuild();
  }

  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementToolButton* pressedDuringAction() const { return pressedDuringAction_; }
  bool rebuiltDuringAction() const { return rebuiltDuringAction_; }

  void rebuild() {
    if (toolbarRebuild_.deferWhileRunning()) return;
    ++*rebuilds_;
    toolbar_->setTools({LocalizedToolDef{.id = QStringLiteral("refresh"),
                                         .label = QStringLiteral("Refresh"),
                                         .onPressed = toolbarRebuild_.wrap([this] { refresh(); })},
                        LocalizedToolDef{.id = QStringLiteral("help"),
                                         .label = QStringLiteral("Help"),
                                         .onPressed = toolbarRebuild_.wrap(nullptr)}});
  }

private:
  void refresh() {
    const int before = *rebuilds_;
    ManagementToolButton* pressed = toolbar_->button(QStringLiteral("refresh"));
    rebuild();
    rebuild();
    rebuiltDuringAction_ = *rebuilds_ != before || toolbar_->button(QStringLiteral("refresh")) != pressed;
    pressedDuringAction_ = pressed;
  }

  int* rebuilds_;
  ManagementToolbarRow* toolbar_;
  ManagementToolButton* pressedDuringAction_ = nullptr;
  bool rebuiltDuringAction_ = false;
  DeferredToolbarRebuild toolbarRebuild_{this, [this] { rebuild(); }};
};

TEST(DeferredToolbarRebuildTest, ARebuildAskedForByAToolsActionRunsOnceAfterIt) {
  int rebuilds = 0;
  ToolbarOwner owner(&rebuilds);
  ASSERT_EQ(rebuilds, 1);
  EXPECT_FALSE(owner.toolbar()->button(QStringLiteral("help"))->tool().pressable());

  ManagementToolButton* refresh = owner.toolbar()->button(QStringLiteral("refresh"));
  ASSERT_TRUE(refresh && refresh->tool().pressable());
  refresh->tool().onPressed();
  EXPECT_EQ(owner.pressedDuringAction(), refresh);
  EXPECT_FALSE(owner.rebuiltDuringAction());
  EXPECT_EQ(rebuilds, 1);

  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(rebuilds, 2);
  EXPECT_NE(owner.toolbar()->button(QStringLiteral("refresh")), nullptr);
}

TEST(DeferredToolbarRebuildTest, AQueuedRebuildIsDroppedWithItsOwner) {
  int rebuilds = 0;
  auto owner = std::make_unique<ToolbarOwner>(&rebuilds);
  owner->toolbar()->button(QStringLiteral("refresh"))->tool().onPressed();
  owner.reset();
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(rebuilds, 1);
}

// A rebuild made once the action has returned shows the latest state: the one still queued is dropped.
TEST(DeferredToolbarRebuildTest, ARebuildMadeAfterTheActionTakesThePlaceOfTheQueuedOne) {
  int rebuilds = 0;
  ToolbarOwner owner(&rebuilds);
  owner.toolbar()->button(QStringLiteral("refresh"))->tool().onPressed();
  EXPECT_EQ(rebuilds, 1);
  owner.rebuild();
  EXPECT_EQ(rebuilds, 2);
  ASSERT_TRUE(test::runUntilIdle());
  EXPECT_EQ(rebuilds, 2);
}

}  // namespace
}  // namespace orvo
