// The lost-answer walks on the modern selling screen.
#include "features/pos_screen/lost_answer_walk.h"
#include "modern_screen_harness.h"
#include "platform/ui/pos_toast.h"

namespace orvo {
namespace {

// Fits the shared walks to the modern screen: each test runs a walk inherited from the base, and
// these overrides supply the steps that depend on the screen.
class ModernLostAnswer : public test::LostAnswerWalk<test::ModernScreenHarness> {
protected:
  void openScreen() override { ASSERT_NE(openModernScreen(language_, size_), nullptr); }
  void waitForScreen() override { waitForFreshCatalogue(); }
  void pressCash() override {
    PosTileButton* cash = nullptr;
    // The condition also stores the button, so cash is set once this wait passes. The second wait
    // gets its own kPatience, so both together may take twice that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen() && (cash = screen()->cartPanel()->methodButton(QStringLiteral("cash"))); }, kPatience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return canTakeClick(cash); }, kPatience));
    QTest::mouseClick(cash, Qt::LeftButton);
  }
  void dismissToasts() override {
    // The stack is looked up through the screen, so it is skipped while there is none.
    if (screen()) PosModernToastStack::of(screen())->clear();
    PosToast::dismissCurrent();
  }
};

TEST_F(ModernLostAnswer, TheCashiersOwnSaleWhoseCartChanged) { walkChangedCart(); }
TEST_F(ModernLostAnswer, AResendTheBackEndRefusesAtTheStart) { walkRefusedResend(); }
TEST_F(ModernLostAnswer, AnotherCashiersSaleFoundAtTheStart) { walkAnotherUsersSale(); }
TEST_F(ModernLostAnswer, AnotherCashiersSaleFoundAtTheStartInArabicOnANarrowTill) {
  // Set before the walk, because openScreen() reads both fields when it opens the screen.
  language_ = QStringLiteral("ar");
  size_ = QSize(1024, 600);
  walkAnotherUsersSale();
}

}  // namespace
}  // namespace orvo
