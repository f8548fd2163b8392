// The selling actions the classic and modern screens share, where the two looks differ by an option:
// the discount keypad's clear, and whether a checkout run holds the screen busy until its result has
// been shown.
#include <gtest/gtest.h>

#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_customer_discount_provider.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/widgets/pos_cart_totals.h"
#include "modern_screen_harness.h"
#include "platform/async/completer.h"

namespace orvo {
namespace {

// The discount keypad's cashier presses "clear" at once; every other dialog is dismissed.
class ClearingDialogs final : public PosCheckoutDialogs {
public:
  // Counts the call first and runs the clear callback before finishing. Nothing suspends in
  // between, so a test that sees shown reach 1 knows the clear has already been called.
  QCoro::Task<void> showDiscount(std::shared_ptr<PosViewContext>, PosDiscountDialogRequest request) override {
    ++shown;
    modern = request.useModern;
    if (request.onClearAll) request.onClearAll();
    co_return;
  }
  // Notes the amount due and answers with no choice, so the run ends unpaid and the cart can be
  // used for a second dialog.
  QCoro::Task<std::optional<PosPaymentModalAction>> choosePaymentMethod(std::shared_ptr<PosViewContext>,
                                                                        std::vector<PosPaymentMethod>, double due,
                                                                        bool) override {
    asked.push_back(due);
    co_return std::nullopt;
  }
  // Both split dialogs write to the same list as the single payment dialog, so a test can count
  // openings without knowing which look asked.
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext>, SplitPaymentPair,
                                                              double due, bool) override {
    asked.push_back(due);
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<PosModernSplitPaymentAction>> modernSplitPayment(std::shared_ptr<PosViewContext>,
                                                                             SplitPaymentPair, double due) override {
    asked.push_back(due);
    co_return std::nullopt;
  }
  QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest) override { co_return false; }

  int shown = 0;
  bool modern = false;
  std::vector<double> asked;  // the amounts due the payment dialogs were opened for
};

// Runs each test once per look; the bool parameter is true for the modern one.
class SellingActionsByLook : public test::ModernScreenHarness, public ::testing::WithParamInterface<bool> {
protected:
  // The harness gets the same object the fixture keeps, so the counters a test reads are those the
  // screen's dialogs write. Members are initialised before the constructor body runs, so dialogs_
  // already exists here.
  SellingActionsByLook() { checkoutDialogs_ = dialogs_; }
  std::shared_ptr<ClearingDialogs> dialogs_ = std::make_shared<ClearingDialogs>();
};

TEST_P(SellingActionsByLook, TheDiscountClearResetsTheCustomerDiscountOnlyInTheModernLook) {
  const bool modern = GetParam();
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  clickCell(plainProductCells(1).front());
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  // A first argument of true means a percentage: the check further down reads cartDiscountPercent.
  // Both discounts have to be in place before the clear, or the outcome would be the same in
  // either look.
  container().notifier(cartProvider).applyCartDiscount(true, 10);
  CustomerDiscount discount;
  discount.id = 7;
  discount.amount = 5;
  container().notifier(posCustomerDiscountProvider).selectDiscount(discount);
  // Guards the last check: in the modern look "not enabled" says something only if selecting the
  // discount had enabled it.
  ASSERT_TRUE(container().read(posCustomerDiscountProvider).enabled);

  PosSellingActions::Options options;
  options.modern = modern;
  // The reset is an option of its own beside the look. Here both follow the parameter, so classic
  // runs with the two off and modern with the two on.
  options.clearResetsCustomerDiscount = modern;
  auto* actions = new PosSellingActions(container(), pos, options);
  actions->openDiscount();
  ORVO_WAIT_EQ(dialogs_->shown, 1);
  EXPECT_EQ(dialogs_->modern, modern);
  // The cart's own discounts go in both looks.
  ORVO_WAIT_TRUE(!container().read(cartProvider).cartDiscountPercent.has_value() ||
                 *container().read(cartProvider).cartDiscountPercent == 0);
  // Classic expects the customer discount still enabled after the clear, modern expects it gone.
  // The wait above has already shown that the cart's discount was cleared in both.
  EXPECT_EQ(container().read(posCustomerDiscountProvider).enabled, !modern);
}

// The payment dialogs are opened for what the sale's invoice will total, the footer's total: with a cart
// discount beside the lines' own discounts, not the cart's running total, which takes both off.
TEST_P(SellingActionsByLook, ThePaymentDialogsAskForWhatTheInvoiceWillTotal) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  const std::vector<int> cells = plainProductCells(2);
  ASSERT_EQ(cells.size(), 2u);
  clickCell(cells[0]);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  clickCell(cells[1]);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  CartNotifier& cart = container().notifier(cartProvider);
  // Each line gets its own discount, 20 and 10, and the cart gets a fixed 2 on top, since false
  // selects the amount instead of the percentage. This mix is what drives the two totals apart.
  cart.applyItemDiscount(container().read(cartProvider).lines[0].id, true, 20);
  cart.applyItemDiscount(container().read(cartProvider).lines[1].id, true, 10);
  cart.applyCartDiscount(false, 2);
  // Copied once all three discounts are applied, so the lines, the amount, the percentage and the
  // running total compared below belong to one moment.
  const CartState state = container().read(cartProvider);
  // The expected figure comes from the function named for the cart's displayed totals, not from a
  // number written here, so it follows the products' prices. Dividing by 100.0 keeps the cents:
  // 1234 becomes 12.34, where an integer division would give 12.
  const double footer =
      posCartDisplayTotals(state.lines, state.cartDiscountAmount, state.cartDiscountPercent).totalCents / 100.0;
  // The two candidate totals must lie more than 0.5 apart. If they were nearly equal, the checks
  // below would pass whichever one the dialogs were given.
  ASSERT_GT(std::abs(footer - state.total()), 0.5);

  PosSellingActions::Options options;
  options.modern = GetParam();
  auto* actions = new PosSellingActions(container(), pos, options);
  // The split dialog returns no result, so the same unpaid cart is there for openPayment. Waiting
  // for the first entry before starting the second run keeps the two from overlapping.
  actions->splitPayment();
  ORVO_WAIT_EQ(dialogs_->asked.size(), 1u);
  actions->openPayment();
  ORVO_WAIT_EQ(dialogs_->asked.size(), 2u);
  // Both entries must match to within 0.001, which is less than a cent, so a total that is off by
  // a single cent fails.
  for (const double due : dialogs_->asked) EXPECT_NEAR(due, footer, 0.001);
}

// The program's routes, except that the SMS offer after a sale stays open until the test closes it.
class HeldSmsRoutes final : public PosScreenRoutes {
public:
  explicit HeldSmsRoutes(ProviderContainer& container) : app_(container) {}

  // Counts the offer, then suspends until the test completes the future. The checkout run that
  // awaits this task is held at the same point, which gives the test time to look at the screen in
  // between.
  QCoro::Task<> offerInvoiceSms(std::shared_ptr<PosViewContext>, ProviderContainer&, PosCheckoutResult,
                                bool) override {
    ++offers;
    co_await closed.future();
  }
  // From here on every route hands its arguments to the program's own routes and returns their
  // task directly, so apart from the SMS offer the screen behaves as in the program.
  QCoro::Task<> openManagement(std::shared_ptr<PosViewContext> v, std::optional<QString> s, bool p, bool c,
                               bool m) override {
    return app_.openManagement(std::move(v), std::move(s), p, c, m);
  }
  QCoro::Task<> openSalesHistory(std::shared_ptr<PosViewContext> v) override { return app_.openSalesHistory(std::move(v)); }
  QCoro::Task<> openCashierView(std::shared_ptr<PosViewContext> v) override { return app_.openCashierView(std::move(v)); }
  QCoro::Task<> openUserProfile(std::shared_ptr<PosViewContext> v) override { return app_.openUserProfile(std::move(v)); }
  QCoro::Task<> openCustomerSelection(std::shared_ptr<PosViewContext> v, bool m) override {
    return app_.openCustomerSelection(std::move(v), m);
  }
  QCoro::Task<> openSettings(std::shared_ptr<PosViewContext> v) override { return app_.openSettings(std::move(v)); }
  QCoro::Task<std::optional<QString>> pickOrderType(std::shared_ptr<PosViewContext> v, QList<OrderType> t,
                                                    std::optional<QString> s, bool m) override {
    return app_.pickOrderType(std::move(v), std::move(t), std::move(s), m);
  }
  QCoro::Task<> pickWaiter(std::shared_ptr<PosViewContext> v, std::optional<PosWaiter> w, bool m) override {
    return app_.pickWaiter(std::move(v), std::move(w), m);
  }
  QCoro::Task<> showTransactions(std::shared_ptr<PosViewContext> v, bool m) override {
    return app_.showTransactions(std::move(v), m);
  }
  QCoro::Task<> runTablePickerFlow(std::shared_ptr<PosViewContext> v, ProviderContainer& c, std::function<void(bool)> b,
                                   std::function<void(const PosCheckoutResult&)> r, bool m) override {
    return app_.runTablePickerFlow(std::move(v), c, std::move(b), std::move(r), m);
  }
  QCoro::Task<> openSession(std::shared_ptr<PosViewContext> v, ProviderContainer& c, bool m) override {
    return app_.openSession(std::move(v), c, m);
  }
  QCoro::Task<> closeSession(std::shared_ptr<PosViewContext> v, ProviderContainer& c, bool m) override {
    return app_.closeSession(std::move(v), c, m);
  }
  QCoro::Task<> showSessionSummary(std::shared_ptr<PosViewContext> v, ProviderContainer& c, bool m) override {
    return app_.showSessionSummary(std::move(v), c, m);
  }
  QCoro::Task<> printDailySummary(std::shared_ptr<PosViewContext> v, ProviderContainer& c) override {
    return app_.printDailySummary(std::move(v), c);
  }
  QCoro::Task<> showModernSidePanel(std::shared_ptr<PosViewContext> v, PosDialogBuilder b,
                                    PosModernSidePanelSize s) override {
    return app_.showModernSidePanel(std::move(v), std::move(b), s);
  }

  int offers = 0;
  // Completed by the test to end the offer; the bool it carries is not read.
  Completer<bool> closed;

private:
  AppPosScreenRoutes app_;
};

class HeldSms : public test::ModernScreenHarness {
protected:
  // The harness's overrides are kept except the first. Erasing by position relies on the harness
  // listing its routes override first; if that order changes, a different override would be
  // dropped and the routes would be overridden twice.
  std::vector<ProviderOverride> extraOverrides() override {
    std::vector<ProviderOverride> overrides = ModernScreenHarness::extraOverrides();
    overrides.erase(overrides.begin());  // the program's routes, replaced below
    overrides.push_back(posScreenRoutesProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosScreenRoutes> {
      // Created when the provider is first read and reused if the provider is built again, so the
      // completer the test completes is the one the screen is waiting on.
      if (!routes_) routes_ = std::make_shared<HeldSmsRoutes>(container());
      return routes_;
    }));
    return overrides;
  }
  // Null until the screen first asks for its routes, which is why the test checks the pointer
  // before reading the offer count.
  std::shared_ptr<HeldSmsRoutes> routes_;
};

TEST_F(HeldSms, TheModernRunStaysBusyWhileTheSmsOfferIsOpen) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  clickCell(plainProductCells(1).front());
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  PosTileButton* cash = cart()->methodButton(QStringLiteral("cash"));
  ORVO_WAIT_TRUE(canTakeClick(cash));
  QTest::mouseClick(cash, Qt::LeftButton);
  // Reaching the offer means the sale has gone through the whole run up to its last step, hence
  // the longer limit of 15 seconds.
  ORVO_WAIT_TRUE_FOR(routes_ && routes_->offers == 1, 15000);
  // The sale is done and its toast shows, yet the screen stays busy until the offer closes.
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
  EXPECT_TRUE(pos->actions()->checkoutBusy());
  // The busy state is checked twice: on the actions object and on the payment button, which must
  // refuse a second sale meanwhile.
  EXPECT_FALSE(cash->isEnabled());
  // Resumes the suspended offer. The run can then finish, and busy has to drop without any further
  // input.
  routes_->closed.complete(true);
  ORVO_WAIT_TRUE(!pos->actions()->checkoutBusy());
  waitForSalePrinting(1);
}

// Names the two runs "classic" and "modern" in the test output instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Looks, SellingActionsByLook, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "modern" : "classic"); });

}  // namespace
}  // namespace orvo
