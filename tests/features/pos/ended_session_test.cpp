// A session the back end ends while the program runs (the token was revoked elsewhere, or the back end
// forgot its sessions): the first request it refuses signs the cashier out with the notice of the sign-in
// form, instead of a selling screen whose every load fails; the open orders come back when the same
// cashier signs in again, and anyone else starts clean.
#include <gtest/gtest.h>

#include <functional>

#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/sign_in_notice.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_workspace_bootstrap_provider.h"
#include "support/qcoro_test.h"
#include "support/selling_fixture.h"
#include "support/wait_until.h"
#include "tenant_switching.h"

namespace orvo::test {
namespace {

// What the tabs hold: each tab's lines (product id x quantity) and order type, the live one marked.
struct TabsSeen {
  QStringList tabs;
  int live = -1;
  bool operator==(const TabsSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TabsSeen& seen) {
  return out << seen.tabs.join(QStringLiteral(" | ")).toStdString() << " (live " << seen.live << ")";
}

class EndedSessionTest : public SellingFixture {
protected:
  void SetUp() override {
    SellingFixture::SetUp();
    signInWithCatalogue();
    openWorkspace();
  }

  void openWorkspace() {
    const SharedTask<void> run = container().notifier(posWorkspaceBootstrapProvider).ensureStarted();
    runTask([](SharedTask<void> awaited) -> QCoro::Task<> { co_await awaited; }(run));
    ASSERT_EQ(container().read(posWorkspaceBootstrapProvider).phase, PosWorkspaceBootstrapPhase::ready);
  }

  bool signedOut() {
    const auto auth = container().read(authProvider);
    return !auth.isLoading() && auth.hasValue() && !auth.value().has_value();
  }
  std::optional<QString> token() { return container().read(sessionStorageProvider)->token(); }

  // The back end no longer accepts the session; the next load it is asked for is refused.
  void endSessionElsewhere(const std::function<QCoro::Task<>()>& load) {
    backend().revokeToken(token().value_or(QString()));
    (void)outcomeOf(load());
    ORVO_WAIT_TRUE(signedOut());
  }
  void endSessionElsewhere() {
    endSessionElsewhere([this] { return container().notifier(posSessionProvider).refresh(); });
  }

  void ringUp(const char* productName, double quantity, const char* orderType) {
    cart().addProduct(product(QString::fromUtf8(productName)));
    cart().updateLineQuantity(cartState().lines.first().id, quantity);
    container().notifier(posOrderTypesProvider).selectOrderType(QString::fromLatin1(orderType));
  }

  TabsSeen tabsSeen() {
    container().notifier(posOrderTabsProvider).captureActiveTab();
    const PosOrderTabsState state = container().read(posOrderTabsProvider);
    TabsSeen seen;
    for (const PosOrderTab& tab : state.tabs) {
      QStringList lines;
      for (const CartLine& line : tab.snapshot.lines) lines << line.product.id + QStringLiteral("x") + QString::number(line.quantity);
      seen.tabs << lines.join(QLatin1Char(',')) + QStringLiteral(" @") + tab.snapshot.orderTypeId.value_or(QString());
      if (tab.id == state.activeTabId) seen.live = static_cast<int>(seen.tabs.size()) - 1;
    }
    return seen;
  }
  QString liveOrderType() { return container().read(posOrderTypesProvider).selectedOrderTypeId.value_or(QString()); }
};

TEST_F(EndedSessionTest, ARefusedLoadAnywhereSignsOutWithTheNotice) {
  struct Case {
    const char* load;
    std::function<QCoro::Task<>()> run;
  };
  const Case cases[] = {
      {"the cashier session", [this] { return container().notifier(posSessionProvider).refresh(); }},
      {"the order types", [this] { return container().notifier(posOrderTypesProvider).refresh(); }},
      {"the payment methods",
       [this] {
         return container().notifier(posPaymentMethodsProvider).refreshFromApiFor(QStringLiteral("1"), QStringLiteral("1"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    if (signedOut()) {
      signIn();
      openWorkspace();
    }
    endSessionElsewhere(c.run);
    EXPECT_EQ(container().read(signInNoticeProvider), QString::fromLatin1(kSessionEndedNotice));
    EXPECT_FALSE(token());
    EXPECT_FALSE(container().read(sessionStorageProvider)->user());
  }
}

TEST_F(EndedSessionTest, TheSameCashierGetsTheOpenOrdersBack) {
  ringUp("Hummus", 2, "2");
  container().notifier(posOrderTabsProvider).addTab();
  ringUp("Bottled Water", 3, "1");
  const TabsSeen before = tabsSeen();
  ASSERT_EQ(before.tabs.size(), 2);
  ASSERT_EQ(before.live, 1);

  endSessionElsewhere();
  EXPECT_TRUE(cartState().lines.isEmpty()) << "nothing of the session stays on the sign-in form";

  signIn();
  openWorkspace();
  EXPECT_EQ(tabsSeen(), before);
  EXPECT_EQ(cartState().lines.size(), 1);
  EXPECT_EQ(liveOrderType(), QStringLiteral("1"));
  container().notifier(posOrderTabsProvider).selectTab(container().read(posOrderTabsProvider).tabs[0].id);
  EXPECT_EQ(cartState().lines.first().quantity, 2);
  EXPECT_EQ(liveOrderType(), QStringLiteral("2"));

  // They come back once: the next sign-in after a sign-out of the cashier's own starts afresh.
  runTask(container().notifier(authProvider).logout());
  signIn();
  openWorkspace();
  EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 1);
  EXPECT_TRUE(cartState().lines.isEmpty());
}

TEST_F(EndedSessionTest, AnotherUserStartsClean) {
  ringUp("Hummus", 2, "2");
  container().notifier(posOrderTabsProvider).addTab();
  endSessionElsewhere();

  signIn(kOwnerEmail, kOwnerPassword);
  chooseOwnerBranch(container(), "21");
  openWorkspace();
  EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 1);
  EXPECT_TRUE(cartState().lines.isEmpty());

  // The cashier's orders were dropped, not kept for later.
  runTask(container().notifier(authProvider).logout());
  signIn();
  openWorkspace();
  EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 1);
  EXPECT_TRUE(cartState().lines.isEmpty());
}

}  // namespace
}  // namespace orvo::test
