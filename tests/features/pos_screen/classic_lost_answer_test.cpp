// The lost-answer walks on the classic selling screen.
#include "features/pos_screen/lost_answer_walk.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

// Plugs the classic screen into walks inherited from the base template, which is layered over the
// selling-screen harness. The overrides supply the screen-specific steps, such as opening the
// window and pressing cash, while each test picks one walk. Tests that vary the language or window
// size set those members first, because openScreen reads them when it runs.
class ClassicLostAnswer : public test::LostAnswerWalk<test::SellingScreenHarness> {
protected:
  void openScreen() override { ASSERT_NE(openSellingScreen(language_, size_), nullptr); }
  void waitForScreen() override { waitForFreshCatalogue(); }
  void pressCash() override {
    PosTileButton* cash = nullptr;
    // Each poll fetches the screen and button afresh, so a null for either means another try until
    // kPatience runs out; success leaves the button in cash.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen() && (cash = screen()->cartPanel()->payButton(QStringLiteral("cash"))); }, kPatience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return canTakeClick(cash); }, kPatience));
    QTest::mouseClick(cash, Qt::LeftButton);
  }
  void dismissToasts() override { PosToast::dismissCurrent(); }
  // The real dialogs: the start of the screen asks the cashier about a waiting sale.
  std::vector<ProviderOverride> extraOverrides() override {
    return {posCheckoutDialogsProvider.overrideWith(
        [](Ref&) -> std::shared_ptr<PosCheckoutDialogs> { return std::make_shared<PosRealCheckoutDialogs>(); })};
  }
};

TEST_F(ClassicLostAnswer, TheCashiersOwnSaleWhoseCartChanged) { walkChangedCart(); }
TEST_F(ClassicLostAnswer, AResendTheBackEndRefusesAtTheStart) { walkRefusedResend(); }
TEST_F(ClassicLostAnswer, AnotherCashiersSaleFoundAtTheStart) { walkAnotherUsersSale(); }
TEST_F(ClassicLostAnswer, AnotherCashiersSaleFoundAtTheStartInArabicOnANarrowTill) {
  language_ = QStringLiteral("ar");
  size_ = QSize(1024, 600);
  walkAnotherUsersSale();
}
TEST_F(ClassicLostAnswer, AnotherCashiersSaleFoundAtTheStartInArabicOnAPhoneWideWindow) {
  language_ = QStringLiteral("ar");
  // At 420 pixels, below the 600 where the layout turns side by side, the cart is stacked above
  // the products, unlike at 1024.
  size_ = QSize(420, 860);
  walkAnotherUsersSale();
}
TEST_F(ClassicLostAnswer, AnotherCashiersSaleFoundAtTheStartOnAWideTill) {
  size_ = QSize(1366, 768);
  walkAnotherUsersSale();
}

}  // namespace
}  // namespace orvo
