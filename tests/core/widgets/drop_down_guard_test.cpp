// Drop-downs on a scrolling page, with the look applied as the program applies it: a wheel over one that
// has no focus scrolls the page and leaves its value, a focused one takes the wheel, and an open list
// shows several entries at once wherever the drop-down sits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

#include "platform/ui/look_style_sheet.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

class DropDownGuardTest : public ::testing::Test {
protected:
  void SetUp() override {
    applyLook(Look::Classic);
    window_ = std::make_unique<QWidget>();
    window_->resize(800, 560);  // inside the offscreen screen
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(window_.get());
    scroll_->setWidgetResizable(true);
    layout->addWidget(scroll_);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    top_ = makeBox(page);
    column->addWidget(top_);
    column->addSpacing(1400);  // a page much taller than the window
    bottom_ = makeBox(page);
    column->addWidget(bottom_);
    scroll_->setWidget(page);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    test::settleEvents();
  }
  void TearDown() override {
    window_.reset();
    qApp->setStyleSheet(QString());
  }

  static QComboBox* makeBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (int i = 0; i < 12; ++i) box->addItem(QStringLiteral("Choice %1").arg(i + 1));
    box->setCurrentIndex(3);
    return box;
  }

  // One notch of the wheel down, over the middle of the drop-down.
  static void wheelDown(QComboBox* box) {
    const QPointF at = QRectF(box->rect()).center();
    QWheelEvent down(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &down);
  }

  std::unique_ptr<QWidget> window_;
  QScrollArea* scroll_ = nullptr;
  QComboBox* top_ = nullptr;
  QComboBox* bottom_ = nullptr;
};

TEST_F(DropDownGuardTest, AWheelOverADropDownWithoutFocusScrollsThePageAndKeepsItsValue) {
  ASSERT_FALSE(top_->hasFocus());
  wheelDown(top_);
  EXPECT_EQ(top_->currentIndex(), 3);
  EXPECT_GT(scroll_->verticalScrollBar()->value(), 0);
  // The wheel does not hand it the focus either (a tap or Tab does).
  EXPECT_EQ(top_->focusPolicy(), Qt::StrongFocus);
}

TEST_F(DropDownGuardTest, AFocusedDropDownTakesTheWheel) {
  top_->setFocus();
  ORVO_WAIT_TRUE(top_->hasFocus());
  wheelDown(top_);
  EXPECT_EQ(top_->currentIndex(), 4);
  EXPECT_EQ(scroll_->verticalScrollBar()->value(), 0);
}

struct PlaceCase {
  const char* name;
  bool atBottom;
};

class DropDownListRows : public DropDownGuardTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(DropDownListRows, AnOpenListShowsAtLeastSixEntries) {
  QComboBox* box = GetParam().atBottom ? bottom_ : top_;
  scroll_->ensureWidgetVisible(box);
  test::settleEvents();
  box->showPopup();
  QAbstractItemView* list = box->view();
  ORVO_WAIT_TRUE(list->isVisible());
  const int row = list->sizeHintForRow(0);
  ASSERT_GT(row, 0);
  // The rows a cashier sees: those of the list that lie on the screen.
  const QRect onScreen(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
  const int seen = onScreen.intersected(window_->screen()->geometry()).height();
  EXPECT_GE(seen, 6 * row) << "rows seen: " << static_cast<double>(seen) / row;
  box->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(Places, DropDownListRows,
                         ::testing::Values(PlaceCase{"top", false}, PlaceCase{"bottom", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
