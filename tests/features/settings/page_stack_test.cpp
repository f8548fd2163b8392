// The page stack over the selling screen: pages open above the content and below the overlays, only the
// top one shows, each push answers the value its page closed with, and the route observer hears every
// push and pop.
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <any>

#include "features/pos/realtime/pos_route_observer.h"
#include "features/pos/services/pos_page_stack.h"
#include "platform/ui/overlay_host.h"
#include "support/selling_ui_fixture.h"

namespace orvo::test {
namespace {

QCoro::Task<> keepAny(QCoro::Task<std::any> task, std::shared_ptr<std::optional<std::any>> out) {
  *out = co_await std::move(task);
}

class PageStackTest : public ::testing::Test {
protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(800, 600);
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    content_ = new QLineEdit(window_.get());
    column->addWidget(content_);
    host_ = new OverlayHost(window_.get());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    posRouteObserver().subscribe(content_, [this] { ++popsHeard_; });
  }
  void TearDown() override { window_.reset(); }

  std::shared_ptr<std::optional<std::any>> push(QWidget* page) {
    auto out = std::make_shared<std::optional<std::any>>();
    spawn(Lifetime::unowned(), [&] { return keepAny(PosPageStack::of(content_)->push(page), out); }, "test push");
    return out;
  }

  std::unique_ptr<QWidget> window_;
  QLineEdit* content_ = nullptr;
  OverlayHost* host_ = nullptr;
  int popsHeard_ = 0;
};

TEST_F(PageStackTest, PagesAnswerInTheirOrderAndCoverWhatLiesBelow) {
  PosPageStack* stack = PosPageStack::of(content_);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(PosPageStack::of(host_), stack);  // one stack per window
  EXPECT_FALSE(PosPageStack::covers(content_));

  auto* first = new QWidget();
  auto* button = new QPushButton(first);
  auto firstResult = push(first);
  auto* second = new QWidget();
  auto secondResult = push(second);
  ORVO_WAIT_EQ(stack->depth(), 2);
  EXPECT_EQ(stack->top(), second);
  EXPECT_TRUE(PosPageStack::covers(content_));
  EXPECT_TRUE(PosPageStack::covers(button));  // a page below the top one
  EXPECT_FALSE(PosPageStack::covers(second));
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(second->geometry(), QRect(QPoint(0, 0), window_->size()));
  // Dialogs and toasts of the overlay host stay above the pages.
  const QObjectList siblings = window_->children();
  EXPECT_GT(siblings.indexOf(host_), siblings.indexOf(stack));

  // A page closes itself with a value; the page under it shows again.
  PosPageStack::close(second, QStringLiteral("done"));
  ORVO_WAIT_TRUE(secondResult->has_value());
  EXPECT_EQ(std::any_cast<QString>(**secondResult), QStringLiteral("done"));
  EXPECT_EQ(popsHeard_, 1);
  ORVO_WAIT_TRUE(first->isVisible());
  EXPECT_FALSE(firstResult->has_value());

  // A page deleted from outside counts as closed without a value.
  delete first;
  ORVO_WAIT_TRUE(firstResult->has_value());
  EXPECT_FALSE((*firstResult)->has_value());
  EXPECT_EQ(stack->depth(), 0);
  EXPECT_FALSE(stack->isVisible());
  EXPECT_FALSE(PosPageStack::covers(content_));
  EXPECT_EQ(popsHeard_, 2);
}

TEST_F(PageStackTest, ClosingAPageClosesThePagesAboveIt) {
  auto* lower = new QWidget();
  auto lowerResult = push(lower);
  auto* upper = new QWidget();
  auto upperResult = push(upper);
  ORVO_WAIT_EQ(PosPageStack::of(content_)->depth(), 2);
  PosPageStack::close(lower, 7);
  ORVO_WAIT_TRUE(lowerResult->has_value() && upperResult->has_value());
  EXPECT_EQ(std::any_cast<int>(**lowerResult), 7);
  EXPECT_FALSE((*upperResult)->has_value());
  EXPECT_EQ(PosPageStack::of(content_)->depth(), 0);
}

TEST_F(PageStackTest, PagesOpenWhenTheWindowGoesAnswerNothing) {
  auto result = push(new QWidget());
  ORVO_WAIT_EQ(PosPageStack::of(content_)->depth(), 1);
  window_.reset();
  ORVO_WAIT_TRUE(result->has_value());
  EXPECT_FALSE((*result)->has_value());
}

}  // namespace
}  // namespace orvo::test
