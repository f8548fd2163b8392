/*
 * Checks what the dialog providers answer without a live view, and how the session dialogs divide
 * their work. The first test hands a view that reports itself unmounted to the checkout and
 * product-entry dialogs and expects the dismissed answer with no overlay opened. The second wraps
 * a counting fake in PosSessionDialogsWithSplit: the passcode request must reach the wrapped
 * object, while the split payment must open its own panel and answer from it. The calls are
 * coroutines, run to their end with runTask, or started with opened where the test has to act on
 * the panel first.
 */
#include "features/pos/dialogs/pos_dialog_providers.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "dialog_fixtures.h"
#include "dialog_window.h"
#include "features/pos/dialogs/pos_split_payment_dialog.h"
#include "support/qcoro_test.h"
#include "support/shell_container.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// A view whose widget the test gives, mounted or gone.
class TestView final : public PosViewContext {
public:
  // The widget is borrowed, and it is returned even when the view is not mounted, so a caller must
  // ask isMounted() rather than test for null.
  TestView(QWidget* widget, bool mounted) : widget_(widget), mounted_(mounted) {}
  bool isMounted() const override { return mounted_; }
  QWidget* widget() const override { return widget_; }
  void showNotification(const QString&, PosNotificationKind) override {}

private:
  QWidget* widget_;
  bool mounted_;
};

class CountingPasscode final : public PosSessionDialogs {
public:
  int asked = 0;
  // Runs the verifier at once with a fixed code, so the answer is the verifier's own and no pad is
  // shown.
  QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext>, bool, std::function<bool(const QString&)> verifier) override {
    ++asked;
    co_return verifier(QStringLiteral("1234"));
  }
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext>, SplitPaymentPair, double) override {
    ADD_FAILURE() << "the split payment is not the passcode's";
    co_return std::nullopt;
  }
};

TEST(PosDialogProviders, AViewThatIsGoneAnswersAsDismissed) {
  test::DialogWindow window(QStringLiteral("en"));
  test::ShellContainer shell;
  PosRealCheckoutDialogs checkout;
  PosRealProductEntryDialogs entry(shell.start());
  // The widget behind the gone view is alive and shown. A dialog could open on it, so isMounted()
  // alone has to hold it back.
  const auto gone = std::make_shared<TestView>(window.content(), false);
  const SplitPaymentPair pair{QStringLiteral("cash"), QStringLiteral("card")};
  const Product product = test::burger();

  EXPECT_EQ(test::runTask(checkout.splitPayment(gone, pair, 10, false)), std::nullopt);
  EXPECT_EQ(test::runTask(checkout.modernSplitPayment(gone, pair, 10)), std::nullopt);
  EXPECT_EQ(test::runTask(checkout.choosePaymentMethod(gone, {}, 10, true)), std::nullopt);
  EXPECT_FALSE(test::runTask(checkout.confirm(gone, PosConfirmRequest{})));
  bool applied = false;
  PosDiscountDialogRequest discount;
  discount.onApplyCart = [&applied](bool, double) { applied = true; };
  test::runTask(checkout.showDiscount(gone, discount));
  EXPECT_FALSE(applied);
  EXPECT_EQ(test::runTask(entry.pickPackaging(gone, product.packagings, product, false)), std::nullopt);
  EXPECT_EQ(test::runTask(entry.chooseAddons(gone, std::nullopt, product, 11.5, std::nullopt, false, false)), std::nullopt);
  EXPECT_TRUE(window.host()->overlays(OverlayHost::Layer::Dialog).isEmpty());

  // One packaging needs no dialog, even for a view that is gone; under strict stock an unavailable one
  // gives nothing.
  ProductPackaging only = test::piece();
  EXPECT_EQ(test::runTask(entry.pickPackaging(gone, {only}, product, false)), only);
  only.canFulfill = false;
  EXPECT_EQ(test::runTask(entry.pickPackaging(gone, {only}, product, true)), std::nullopt);
  shell.stop();
}

TEST(PosDialogProviders, TheSessionDialogsSplitHereAndAskThePasscodeElsewhere) {
  test::DialogWindow window(QStringLiteral("en"));
  auto passcode = std::make_shared<CountingPasscode>();
  PosSessionDialogsWithSplit dialogs(passcode);
  const auto view = std::make_shared<TestView>(window.content(), true);
  const std::function<bool(const QString&)> verifier = [](const QString& code) { return code == QLatin1String("1234"); };
  EXPECT_TRUE(test::runTask(dialogs.verifyPasscode(view, false, verifier)));
  EXPECT_EQ(passcode->asked, 1);

  auto outcome = test::opened(dialogs.splitPayment(view, {QStringLiteral("cash"), QStringLiteral("card")}, 25));
  auto* panel = window.find<PosSplitPaymentPanel>(QStringLiteral("splitPaymentDialog"));
  ASSERT_NE(panel, nullptr);
  // The card field stays empty, so 30 in cash covers the 25 due; tenderedCash keeps the 30 handed
  // over, not the 25.
  panel->cashField()->setText(QStringLiteral("30"));
  panel->complete();
  ORVO_WAIT_TRUE(outcome->done());
  ASSERT_TRUE(outcome->value->has_value());
  EXPECT_EQ((*outcome->value)->paymentMethod, QStringLiteral("cash"));
  EXPECT_EQ((*outcome->value)->tenderedCash, 30.0);
}

}  // namespace
}  // namespace orvo
