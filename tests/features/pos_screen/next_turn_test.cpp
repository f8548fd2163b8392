// The selling screens, sheets and the transactions panel redraw through PosNextTurn: every change of a
// turn asks for a redraw, and the redraw runs once, on the next turn, and never for a view already gone.
#include <gtest/gtest.h>

#include <QObject>

#include <memory>

#include "features/pos/services/pos_next_turn.h"
#include "support/event_loop.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// A view that counts its redraws.
struct CountingView : QObject {
  int redraws = 0;
  PosNextTurn redraw{this, [this] { ++redraws; }};
};

TEST(PosNextTurn, TheRequestsOfOneTurnRunTheWorkOnceOnTheNextTurn) {
  CountingView view;
  view.redraw.request();
  view.redraw.request();
  view.redraw.request();
  EXPECT_EQ(view.redraws, 0) << "runs on the next turn, not at once";
  ORVO_WAIT_EQ(view.redraws, 1);
  EXPECT_TRUE(test::runUntilIdle());
  EXPECT_EQ(view.redraws, 1);

  // A request after the run is a new one.
  view.redraw.request();
  ORVO_WAIT_EQ(view.redraws, 2);
}

TEST(PosNextTurn, NothingRunsForAViewGoneBeforeTheNextTurn) {
  int redraws = 0;
  struct Watched : QObject {
    int* count;
    PosNextTurn redraw{this, [this] { ++*count; }};
    explicit Watched(int* c) : count(c) {}
  };
  auto view = std::make_unique<Watched>(&redraws);
  view->redraw.request();
  view.reset();
  EXPECT_TRUE(test::runUntilIdle());
  EXPECT_EQ(redraws, 0);
}

}  // namespace
}  // namespace orvo
