// Order tabs: each keeps its own cart, order type, table, draft, customer, waiter and fields; at most ten;
// their own kitchen memory; emptied by a deleted draft; never carried to another user, company or branch.
#include <gtest/gtest.h>

#include <QSet>

#include <functional>

#include "core/models/mgmt_customer.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_customer_discount_provider.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "tenant_switching.h"

namespace orvo::test {
namespace {

// What a tab's order is, as the providers hold it.
struct LiveOrder {
  // A quantity of 2 is written by QString::number(double) as "2", so an entry ends in "x2". The
  // entries follow the cart's line order, so a reordered cart compares as different too.
  QStringList lines;  // product id x quantity
  std::optional<QString> orderType;
  std::optional<QString> table;
  std::optional<QString> draft;
  std::optional<QString> customer;
  std::optional<QString> waiter;
  PosCustomFieldValues fields;
  // Compares all members, so a field added here is checked by the tests below, provided live()
  // fills it in as well.
  bool operator==(const LiveOrder&) const = default;
};

class OrderTabsTest : public SellingFixture {
protected:
  // The wait for configured order types comes before any test body because ringUp() picks types by
  // id and the first test expects the new tab to keep type "1". Without loaded types those choices
  // would have nothing to refer to.
  void SetUp() override {
    SellingFixture::SetUp();
    signInWithCatalogue();
    ORVO_WAIT_TRUE(container().read(posOrderTypesProvider).hasConfigured());
  }

  PosOrderTabsNotifier& tabs() { return container().notifier(posOrderTabsProvider); }
  // Returns a copy, so a state saved before an action can be compared with the one after it.
  PosOrderTabsState tabState() { return container().read(posOrderTabsProvider); }

  // Reads the separate providers and not the stored tab snapshots. An equal result after
  // selectTab() therefore shows that the snapshot was really written back to the cart, order type,
  // customer, waiter and field providers. A missing selection stays an unset optional, which lets
  // a test tell a cleared value from a kept one.
  LiveOrder live() {
    LiveOrder order;
    for (const CartLine& line : cartState().lines) order.lines << line.product.id + QStringLiteral("x") + QString::number(line.quantity);
    const PosOrderTypesState types = container().read(posOrderTypesProvider);
    order.orderType = types.selectedOrderTypeId;
    if (types.selectedTable) order.table = types.selectedTable->id;
    order.draft = types.draftInvoiceId;
    if (const auto customer = container().read(selectedPosCustomerProvider)) order.customer = customer->id;
    if (const auto waiter = container().read(selectedPosWaiterProvider)) order.waiter = waiter->id;
    order.fields = container().read(posCustomFieldValuesProvider);
    return order;
  }

  // Rings up an order on the live tab.
  void ringUp(const char* productName, double quantity, const char* orderType, const char* table, const char* draft,
              const char* customerId, const char* waiterId, const char* field) {
    cart().addProduct(product(QString::fromUtf8(productName)));
    // The cart puts the newest line first, so first() is the product just added, even when the
    // cart already holds others.
    cart().updateLineQuantity(cartState().lines.first().id, quantity);
    PosOrderTypesNotifier& order = container().notifier(posOrderTypesProvider);
    // The order type goes first because choosing a type without tables drops the selected table.
    // The table goes before the draft because choosing a table that has no draft of its own clears
    // the order's draft.
    order.selectOrderType(QString::fromLatin1(orderType));
    // A null table or draft leaves that part of the order alone, so such an order has neither when
    // it starts from an empty tab.
    if (table) order.selectTable(PosTable{.id = QString::fromLatin1(table), .name = QStringLiteral("T") + table});
    if (draft) order.setDraftInvoiceId(QString::fromLatin1(draft));
    MgmtCustomer customer;
    customer.id = QString::fromLatin1(customerId);
    customer.name = QStringLiteral("Customer ") + customerId;
    container().notifier(selectedPosCustomerProvider).setState(customer);
    container().notifier(selectedPosWaiterProvider).setState(PosWaiter{.id = QString::fromLatin1(waiterId), .name = QStringLiteral("W")});
    // replaceAll() swaps the whole set of values, so the order ends up with field 1 alone,
    // whatever was there before.
    container().notifier(posCustomFieldValuesProvider).replaceAll({{1, QString::fromUtf8(field)}});
  }
};

// Two orders that differ in all their parts are rung up on two tabs and then switched back and
// forth. Each comparison uses a copy taken with live() while the order was on screen.
TEST_F(OrderTabsTest, SwitchingBringsEachOrderBackWhole) {
  ringUp("Hummus", 2, "1", "3", "9001", "1", "1", "window");
  const LiveOrder first = live();
  // Opening a tab stores the live order in the tab being left before the providers are emptied;
  // the later return to the first tab depends on that.
  tabs().addTab();
  EXPECT_EQ(live(), (LiveOrder{.orderType = QStringLiteral("1")})) << "a new tab starts empty, keeping the order type";
  // This order has no table and no draft on purpose. Coming here from the first tab, which has
  // table 3 and draft 9001, must clear both, not just overwrite what the second order sets.
  ringUp("Bottled Water", 3, "2", nullptr, nullptr, "2", "2", "door");
  const LiveOrder second = live();
  // Were the two orders equal, the checks below would pass even if switching did nothing.
  ASSERT_NE(first, second);

  // New tabs are appended, so index 0 is the first order and index 1 the second. The ids are kept
  // because selectTab() works by id.
  const QString firstId = tabState().tabs[0].id;
  const QString secondId = tabState().tabs[1].id;
  tabs().selectTab(firstId);
  EXPECT_EQ(live(), first);
  tabs().selectTab(secondId);
  EXPECT_EQ(live(), second);
  // A later change of the live order leaves the stored tab as it was.
  cart().addProduct(product(QStringLiteral("Hummus")));
  tabs().selectTab(firstId);
  EXPECT_EQ(live(), first);

  // Selecting the live tab stores nothing.
  cart().addProduct(product(QStringLiteral("Hummus")));
  // The extra Hummus makes the live cart differ from what the tab has stored. If selecting the
  // live tab stored the order, the two states would differ.
  const PosOrderTabsState before = tabState();
  tabs().selectTab(firstId);
  EXPECT_EQ(tabState(), before);
}

// The discounts of the live order: per line its percent and whether the customer's discount put it there.
struct Discounts {
  // The pair holds the percent, unset for a line without one, and the customer flag. Both are
  // needed, since a manual 10 % and a customer's 10 % look the same by number.
  std::vector<std::pair<std::optional<double>, bool>> lines;
  std::optional<double> cartAmount;
  double total = 0;
  bool operator==(const Discounts&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Discounts. A failed comparison then prints, for example, "lines [ 20 10 (customer) ]" in
// place of raw bytes.
void PrintTo(const Discounts& d, std::ostream* os) {
  *os << "lines [";
  for (const auto& [percent, fromCustomer] : d.lines) {
    *os << " " << (percent ? QString::number(*percent).toStdString() : "none") << (fromCustomer ? " (customer)" : "");
  }
  *os << " ], cart amount " << (d.cartAmount ? QString::number(*d.cartAmount).toStdString() : "none") << ", total "
      << d.total;
}

// Each tab's customer has a discount of their own, and the cashier changed the discounts after choosing the
// customer: coming back to a tab gives its lines, cart discount and total exactly as the tab was left.
TEST_F(OrderTabsTest, SwitchingBackKeepsTheDiscountsEachOrderHad) {
  const auto discounts = [this] {
    Discounts out;
    for (const CartLine& line : cartState().lines) out.lines.emplace_back(line.discountPercent, line.fromCustomerDiscount);
    out.cartAmount = cartState().cartDiscountAmount;
    out.total = cartState().total();
    return out;
  };
  // Sets the customer and then marks the lines by hand as customer discounts, through the last
  // argument of applyItemDiscount(), so the test does not depend on the discount provider applying
  // them.
  const auto ringUpWithDiscount = [this](const char* customerId, double percent) {
    MgmtCustomer customer;
    customer.id = QString::fromLatin1(customerId);
    customer.discounts = {CustomerDiscount{.id = 1, .amount = percent}};
    container().notifier(selectedPosCustomerProvider).setState(customer);
    for (const char* name : {"Hummus", "Bottled Water"}) {
      cart().addProduct(product(QString::fromUtf8(name)));
      // The newest line is first, so each pass discounts the product it has just added.
      cart().applyItemDiscount(cartState().lines.first().id, true, percent, true);
    }
    cart().applyItemDiscount(cartState().lines.first().id, true, 20);  // a manual discount on the water
    cart().applyCartDiscount(false, 2);
  };

  ringUpWithDiscount("1", 10);
  const Discounts first = discounts();
  // For 10 % both lines start as {10, true}. The manual 20 then replaces the water's discount and
  // drops its customer flag, and the water, added last, comes first: {20, false}, {10, true}.
  ASSERT_EQ(first.lines, (std::vector<std::pair<std::optional<double>, bool>>{{20.0, false}, {10.0, true}}));
  const QString firstId = tabState().activeTabId;
  tabs().addTab();
  ringUpWithDiscount("2", 5);
  const Discounts second = discounts();
  const QString secondId = tabState().activeTabId;

  tabs().selectTab(firstId);
  EXPECT_EQ(discounts(), first);
  tabs().selectTab(secondId);
  EXPECT_EQ(discounts(), second);
  // A second return to the first tab checks the snapshot stored when that tab was left again, not
  // only the one made when it was first left.
  tabs().selectTab(firstId);
  EXPECT_EQ(discounts(), first);
}

TEST_F(OrderTabsTest, TenTabsAtMostAndEachWithItsOwnKitchenMemory) {
  // Starts with the key of the tab that is already open, so the loop from 1 adds nine more and
  // both the tabs and the keys should number ten.
  QSet<QString> kitchenKeys{cartState().kitchenKey};
  for (int i = 1; i < PosOrderTabsNotifier::kMaxTabs; ++i) {
    tabs().addTab();
    kitchenKeys.insert(cartState().kitchenKey);
  }
  EXPECT_EQ(tabState().tabs.size(), PosOrderTabsNotifier::kMaxTabs);
  EXPECT_EQ(kitchenKeys.size(), PosOrderTabsNotifier::kMaxTabs) << "two tabs never share a kitchen memory";
  EXPECT_FALSE(kitchenKeys.contains(QStringLiteral("cart-kot-0")));
  QSet<QString> ids;
  for (const PosOrderTab& tab : tabState().tabs) ids.insert(tab.id);
  EXPECT_EQ(ids.size(), PosOrderTabsNotifier::kMaxTabs) << "tabs opened in one instant still get their own ids";

  cart().addProduct(product(QStringLiteral("Hummus")));
  // The Hummus is in the live cart but not yet in the stored tab. addTab() at the limit must
  // therefore return before it stores the live order, or this comparison would fail.
  const PosOrderTabsState full = tabState();
  tabs().addTab();
  EXPECT_EQ(tabState(), full) << "an eleventh tab is not opened and nothing is stored";
  EXPECT_EQ(cartState().lines.size(), 1);

  // Voiding one tab's order leaves the other tabs' kitchen memory alone.
  KitchenSnapshotStorage kitchen(prefs_);
  // The tenth tab is live, so its key is read from the cart; the first tab is inactive, so its key
  // comes from its snapshot. The same kitchen line is written under both keys to show which one
  // voiding clears.
  const QString liveKey = cartState().kitchenKey;
  const QString otherKey = tabState().tabs[0].snapshot.kitchenKey;
  kitchen.writeForDraft(liveKey, {{QStringLiteral("p:21|n:hummus|a:|d:"), 1.0}});
  kitchen.writeForDraft(otherKey, {{QStringLiteral("p:21|n:hummus|a:|d:"), 1.0}});
  cart().voidOrder();
  // Waits because the clearing may finish after voidOrder() returns. The other key is checked only
  // after that, so it cannot pass merely because nothing has been cleared yet.
  ORVO_WAIT_TRUE(kitchen.readForDraft(liveKey).empty());
  EXPECT_EQ(kitchen.readForDraft(otherKey).size(), 1u);
}

// A new tab's order starts with the switches the print jobs give a fresh order, whatever the cashier set
// on the tab that was live; the stored tab keeps its own.
TEST_F(OrderTabsTest, ANewTabTakesTheSwitchesThePrintJobsGive) {
  struct Case {
    const char* name;
    bool receiptJob;
    bool kitchenJob;
    bool drawerOption;
  };
  const Case cases[] = {
      {"kitchen job on", true, true, true},
      {"kitchen job off", true, false, true},
      {"receipt job off, no drawer", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppSettings settings = container().read(appSettingsProvider);
    // The drawer option belongs to the receipt job's configuration, while the kitchen switch
    // follows the kitchen job being enabled. Both are changed on a copy, which setState() below
    // then publishes.
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) {
        job.enabled = c.receiptJob;
        job.config.openCashDrawer = c.drawerOption;
      }
      if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) job.enabled = c.kitchenJob;
    }
    container().notifier(appSettingsProvider).setState(settings);
    // The cashier turned every switch the other way on the live order.
    cart().setPrintInvoice(!c.receiptJob);
    cart().setPrintKitchen(!c.kitchenJob);
    cart().setOpenCashDrawer(!c.drawerOption);
    // Tabs pile up over the cases, since nothing resets them, so the count is taken anew. The
    // three cases end with four tabs, well below the limit.
    const qsizetype before = tabState().tabs.size();
    tabs().addTab();
    ASSERT_EQ(tabState().tabs.size(), before + 1);
    // All three switches were set opposite to the jobs, so a new tab that copied them from the
    // live order would fail each of these checks.
    EXPECT_EQ(cartState().printInvoice, c.receiptJob);
    EXPECT_EQ(cartState().printKitchen, c.kitchenJob);
    EXPECT_EQ(cartState().openCashDrawer, c.drawerOption);
    // The newest tab is last and live, so before - 1 is the tab just left. In the first case
    // before is 1 and the stored order is at index 0.
    const PosOrderTabSnapshot stored = tabState().tabs[before - 1].snapshot;
    EXPECT_EQ(stored.printKitchen, !c.kitchenJob) << "the tab left keeps its own switch";
  }
}

TEST_F(OrderTabsTest, ClosingTabs) {
  struct Case {
    const char* name;
    int tabsOpen;
    int active;  // index of the live tab
    int closed;  // index of the closed tab; -1: an unknown id
    int expectedActive;  // index (in the list before closing) of the live tab after
    int expectedTabs;
  };
  // Closing the live first of three tabs moves to the one after it, index 1; closing the live
  // third moves to the one before it, also index 1. The only tab and an unknown id leave the list
  // as it is.
  const Case cases[] = {
      {"the only tab", 1, 0, 0, 0, 1},
      {"an unknown tab", 3, 1, -1, 1, 3},
      {"the live first tab", 3, 0, 0, 1, 2},
      {"the live third tab", 3, 2, 2, 1, 2},
      {"another tab", 3, 0, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Signing out and in again leaves a single new tab, so the loop opens tabsOpen - 1 more and
    // the indexes of a case start from a known list.
    runTask(container().notifier(authProvider).logout());
    signIn();  // a fresh set of tabs
    QStringList orders;
    for (int i = 0; i < c.tabsOpen; ++i) {
      if (i > 0) tabs().addTab();
      // Gives each tab a value that names it, such as "order 1", so the live fields tell which
      // order was brought back.
      container().notifier(posCustomFieldValuesProvider).replaceAll({{1, QStringLiteral("order ") + QString::number(i)}});
      orders << QStringLiteral("order ") + QString::number(i);
    }
    tabs().selectTab(tabState().tabs[c.active].id);
    // Taken before closing, because the indexes in the table refer to this list; afterwards the
    // same index may mean another tab.
    const QStringList ids = [&] {
      QStringList out;
      for (const PosOrderTab& tab : tabState().tabs) out << tab.id;
      return out;
    }();
    const PosCustomFieldValues liveBefore = container().read(posCustomFieldValuesProvider);
    tabs().closeTab(c.closed < 0 ? QStringLiteral("tab-unknown") : ids[c.closed]);
    EXPECT_EQ(tabState().tabs.size(), c.expectedTabs);
    EXPECT_EQ(tabState().activeTab()->id, ids[c.expectedActive]);
    if (c.expectedActive == c.active) {
      EXPECT_EQ(container().read(posCustomFieldValuesProvider), liveBefore) << "the live order is untouched";
    } else {
      // When the live tab is closed, the order of the tab that takes over must also reach the
      // providers, not just its id the state.
      EXPECT_EQ(container().read(posCustomFieldValuesProvider), (PosCustomFieldValues{{1, orders[c.expectedActive]}}));
    }
  }
}

// A tab comes back with the discounts it was left with: restoring its customer must not put the
// customer's discount over the lines and the cart discount the tab kept.
TEST_F(OrderTabsTest, ATabComesBackWithTheDiscountsItWasLeftWith) {
  (void)container().read(posCustomerDiscountProvider);  // the selling screens watch the customer discount
  std::optional<MgmtCustomer> sara;  // a 10 % customer discount
  for (const MgmtCustomer& c : runTask(container().future(customersProvider))) {
    if (c.nameEn == QLatin1String("Sara Al-Qahtani")) sara = c;
  }
  // Stops here if the customer is missing, since sara is dereferenced further down.
  ASSERT_TRUE(sara.has_value());

  struct Discounts {
    std::vector<std::optional<double>> linePercents;
    std::vector<bool> fromCustomer;
    std::optional<double> cartPercent;
    std::optional<double> cartAmount;
  };
  const auto discounts = [this] {
    Discounts d;
    for (const CartLine& line : cartState().lines) {
      d.linePercents.push_back(line.discountPercent);
      d.fromCustomer.push_back(line.fromCustomerDiscount);
    }
    d.cartPercent = cartState().cartDiscountPercent;
    d.cartAmount = cartState().cartDiscountAmount;
    return d;
  };
  const struct {
    const char* name;
    std::function<void(OrderTabsTest&)> afterCustomer;
  } cases[] = {
      {"a manual line discount and a cart discount given after the customer",
       [](OrderTabsTest& t) {
         t.cart().applyItemDiscount(t.cartState().lines.first().id, true, 20);
         t.cart().applyCartDiscount(false, 5);
       }},
      {"the customer's discount turned off",
       [](OrderTabsTest& t) { t.container().notifier(posCustomerDiscountProvider).selectDiscount(std::nullopt); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on a tab of its own, so an earlier case's lines and discounts cannot leak
    // into it. With the empty tab opened below, two cases make five tabs at the end.
    tabs().addTab();
    const QString tabId = tabState().activeTabId;
    cart().addProduct(product(QStringLiteral("Hummus")));
    cart().addProduct(product(QStringLiteral("Bottled Water")));
    // The customer comes after the products, so there are lines for the discount to act on and the
    // change in afterCustomer() really is made later. That order is what the restore must not
    // replay.
    container().notifier(selectedPosCustomerProvider).setState(sara);
    c.afterCustomer(*this);
    const Discounts left = discounts();
    const double total = cartState().total();

    // Leaves through an empty tab, so the discounts found on return can come only from the stored
    // snapshot.
    tabs().addTab();
    tabs().selectTab(tabId);
    const Discounts back = discounts();
    EXPECT_EQ(back.linePercents, left.linePercents);
    EXPECT_EQ(back.fromCustomer, left.fromCustomer);
    EXPECT_EQ(back.cartPercent, left.cartPercent);
    EXPECT_EQ(back.cartAmount, left.cartAmount);
    EXPECT_DOUBLE_EQ(cartState().total(), total);
    ASSERT_TRUE(container().read(selectedPosCustomerProvider).has_value());
    EXPECT_EQ(container().read(selectedPosCustomerProvider)->id, sara->id);
  }
}

TEST_F(OrderTabsTest, ADeletedDraftEmptiesEveryTabHoldingIt) {
  ringUp("Hummus", 1, "1", "2", "9001", "1", "1", "x");
  // Read while the tab is still live, to be compared with the key its snapshot has after the draft
  // is discarded.
  const QString inactiveKey = cartState().kitchenKey;
  tabs().addTab();
  ringUp("Bottled Water", 1, "2", nullptr, "9002", "2", "2", "y");

  // The inactive tab: emptied, keeping its switches and order type; the live order stays.
  const LiveOrder liveBefore = live();
  // The spaces around the id show that it is trimmed before it is matched. The result tells
  // whether the live order was emptied, so it is false here although an inactive tab was.
  EXPECT_FALSE(tabs().discardDeletedDraft(QStringLiteral(" 9001 ")));
  EXPECT_EQ(live(), liveBefore);
  const PosOrderTabSnapshot emptied = tabState().tabs[0].snapshot;
  EXPECT_FALSE(emptied.hasActiveOrder());
  EXPECT_EQ(emptied.orderTypeId, QStringLiteral("1"));
  EXPECT_NE(emptied.kitchenKey, inactiveKey) << "the next order in that tab starts its own kitchen memory";

  // The live tab: the live order is emptied at once.
  tabs().captureActiveTab();
  // After captureActiveTab() the draft is both in the live order and in the tab's snapshot. Both
  // must go, and the result is now true.
  EXPECT_TRUE(tabs().discardDeletedDraft(QStringLiteral("9002")));
  EXPECT_EQ(live(), (LiveOrder{.orderType = QStringLiteral("2")}));
  // An empty id must not match a tab without a draft, which is what both tabs are by now.
  EXPECT_FALSE(tabs().discardDeletedDraft(QString()));
}

TEST_F(OrderTabsTest, AnotherBranchNeverGetsTheOldBranchsTabs) {
  runTask(container().notifier(authProvider).logout());
  signIn(kOwnerEmail, kOwnerPassword);
  chooseOwnerBranch(container(), "21");
  container().notifier(posCustomFieldValuesProvider).replaceAll({{1, QStringLiteral("harbor order")}});
  tabs().addTab();
  container().notifier(posCustomFieldValuesProvider).replaceAll({{1, QStringLiteral("second harbor order")}});
  // The live order reaches its tab's snapshot only when it is captured. This makes sure both tabs
  // hold an order of branch 21 before the branch changes.
  tabs().captureActiveTab();
  ASSERT_EQ(tabState().tabs.size(), 2);

  chooseOwnerBranch(container(), "22");
  const PosOrderTabsState fresh = tabState();
  ASSERT_EQ(fresh.tabs.size(), 1);
  EXPECT_FALSE(fresh.tabs[0].snapshot.hasActiveOrder());
  // Opening a tab stores the live order in the first one, and selecting the first brings it back.
  // Fields left over from branch 21 in the provider would show up here.
  tabs().addTab();
  tabs().selectTab(tabState().tabs[0].id);
  EXPECT_TRUE(container().read(posCustomFieldValuesProvider).empty()) << "no order of branch 21 comes back";
}

}  // namespace
}  // namespace orvo::test
