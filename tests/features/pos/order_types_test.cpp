// The order context of the sale: the branch's order types loaded through the cache with the device's own
// flags, the choice after each load, the chained reloads, the table and the draft the order continues.
#include <gtest/gtest.h>

#include "core/device/device_store_providers.h"
#include "core/device/primary_order_type_storage.h"
#include "core/models/order_type.h"
#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "core/repositories/pos_order_types_repository.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

// Defaults to an active type without tables. The code is made from the name, so a test that needs
// a code of its own has to set it afterwards.
OrderType type(const char* id, const char* name, bool active = true, bool requiresTable = false, bool primary = false) {
  OrderType t;
  t.id = QString::fromLatin1(id);
  t.name = QString::fromLatin1(name);
  t.code = slugifyOrderTypeCode(t.name);
  t.isActive = active;
  t.requiresTable = requiresTable;
  t.isPrimary = primary;
  return t;
}

TEST(PosOrderTypesStateTest, WhatTheScreensAreShown) {
  OrderType noBill = type("3", "Delivery");
  noBill.showUnpaidBill = false;
  struct Case {
    const char* name;
    QList<OrderType> types;
    std::optional<QString> selected;
    bool loading;
    bool tableButton;
    bool unpaidActions;
    bool directUnpaidPrint;
    QString label;
  };
  // In each row the direct print is offered when the unpaid bill is allowed and there is no table
  // button. The label falls back to the first active type, but the button does not: with nothing
  // selected the label is "Dine In", yet no button shows. With no active type the label is "…"
  // while loading and empty otherwise.
  const Case cases[] = {
      {"no types at all", {}, std::nullopt, false, false, true, true, ""},
      {"no types while loading", {}, std::nullopt, true, false, true, true, "…"},
      {"only inactive types", {type("4", "Catering", false)}, QStringLiteral("4"), true, false, true, true, "…"},
      {"a type with tables", {type("1", " Dine In ", true, true)}, QStringLiteral("1"), false, true, true, false, "Dine In"},
      {"a type without tables", {type("1", "Dine In", true, true), type("2", "Takeaway")}, QStringLiteral("2"), false,
       false, true, true, "Takeaway"},
      {"a type without the unpaid bill", {noBill}, QStringLiteral("3"), false, false, false, false, "Delivery"},
      {"nothing selected", {type("1", "Dine In", true, true), type("2", "Takeaway")}, std::nullopt, false, false, true,
       true, "Dine In"},
      {"the selection became inactive", {type("1", "Dine In", false, true), type("2", "Takeaway")}, QStringLiteral("1"),
       false, false, true, true, "Takeaway"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosOrderTypesState state;
    state.orderTypes = c.types;
    state.selectedOrderTypeId = c.selected;
    state.loading = c.loading;
    EXPECT_EQ(state.showTableButton(), c.tableButton);
    EXPECT_EQ(state.showUnpaidBillActions(), c.unpaidActions);
    EXPECT_EQ(state.showDirectUnpaidBillPrint(), c.directUnpaidPrint);
    EXPECT_EQ(state.toolbarOrderTypeLabel(), c.label);
  }
}

// Code "x" says nothing, so the name "Take Away" decides; "TAKEAWAY" with an empty name shows that
// the code is matched without regard to case. No order type at all gives the restaurant icon.
TEST(OrderTypeIconTest, ByCodeThenName) {
  const struct {
    const char* code;
    const char* name;
    OrderTypeIcon icon;
  } cases[] = {
      {"dine_in", "Anything", OrderTypeIcon::restaurant},   {"x", "Take Away", OrderTypeIcon::shoppingBag},
      {"home_delivery", "Delivery", OrderTypeIcon::deliveryTruck}, {"curbside", "Pick up", OrderTypeIcon::parcelBox},
      {"catering", "Catering", OrderTypeIcon::longReceipt},  {"TAKEAWAY", "", OrderTypeIcon::shoppingBag},
  };
  for (const auto& c : cases) {
    OrderType t;
    t.code = QString::fromLatin1(c.code);
    t.name = QString::fromLatin1(c.name);
    EXPECT_EQ(orderTypeIcon(t), c.icon) << c.code << " / " << c.name;
  }
  EXPECT_EQ(orderTypeIcon(std::nullopt), OrderTypeIcon::restaurant);
}

class OrderTypesTest : public SellingFixture {
protected:
  void SetUp() override {
    SellingFixture::SetUp();
    signIn();
    // Built here: its own first load runs on the next turn and is over before a test reloads.
    ORVO_WAIT_TRUE(!state().loading && state().hasConfigured());
  }

  PosOrderTypesNotifier& orderTypes() { return container().notifier(posOrderTypesProvider); }
  // A copy of the state at the time of the call, so it has to be read again after each reload.
  PosOrderTypesState state() { return container().read(posOrderTypesProvider); }
  static QString path() { return branchPath("order-types"); }

  // Returns a reference into the back end's own data, so a test can change what the next load
  // answers. An unknown id throws, which fails the test instead of letting it edit nothing.
  backend::Json& typeRecord(int id) {
    for (backend::Json& record : records("order_types")) {
      if (record.value("id", 0) == id) return record;
    }
    throw std::out_of_range("no order type");
  }
};

TEST_F(OrderTypesTest, ALoadSelectsThePrimaryTypeAndKeepsEveryTypeWithTheDeviceFlags) {
  runTask(orderTypes().refresh());
  PosOrderTypesState loaded = state();
  EXPECT_FALSE(loaded.loading);
  EXPECT_EQ(loaded.orderTypes.size(), 4);  // the inactive one too
  EXPECT_EQ(loaded.activeOrderTypes().size(), 3);
  EXPECT_EQ(loaded.selectedOrderTypeId, QStringLiteral("1"));  // flagged primary on the back end
  EXPECT_TRUE(loaded.showTableButton());

  // The device's own flags come with the next load.
  runTask(container().read(posOrderTypesRepositoryProvider)->setShowUnpaidBill(kDemoBranch, QStringLiteral("2"), false));
  // The device now prefers type 2 while the back end still flags type 1, so the result below tells
  // which of the two wins.
  container().read(primaryOrderTypeStorageProvider)->setPrimaryId(QStringLiteral("1"), QStringLiteral("1"), 2);
  // Type 3 is selected and then made inactive, because a current type that is still active would
  // be kept and the device's primary would not be consulted.
  orderTypes().selectOrderType(QStringLiteral("3"));
  typeRecord(3)["is_active"] = false;  // the selection goes away
  runTask(orderTypes().refresh());
  loaded = state();
  EXPECT_EQ(loaded.selectedOrderTypeId, QStringLiteral("2"));  // the device's primary type
  EXPECT_FALSE(loaded.showUnpaidBillActions());
  EXPECT_EQ(loaded.toolbarOrderTypeLabel(), QStringLiteral("Takeaway"));
}

TEST_F(OrderTypesTest, TheChoiceAfterALoad) {
  struct Case {
    const char* name;
    std::optional<QString> current;
    std::optional<qint64> devicePrimary;
    bool backEndPrimary;
    QString expected;
  };
  // The candidates are kept apart so that each result points to one rule: in the first case the
  // current type is 2, the device's primary 1 and the flagged one 3. Id 4 is the inactive type, so
  // it is passed over for 3.
  const Case cases[] = {
      {"the current type stays", QStringLiteral("2"), 1, true, QStringLiteral("2")},
      {"else the device's primary type", std::nullopt, 2, true, QStringLiteral("2")},
      {"a primary id of no active type is passed over", std::nullopt, 4, true, QStringLiteral("3")},
      {"else the type flagged primary", std::nullopt, std::nullopt, true, QStringLiteral("3")},
      {"else the first active type", std::nullopt, std::nullopt, false, QStringLiteral("1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the flag on all types first, so that type 3 alone carries it, and only when the case
    // asks for it.
    for (backend::Json& record : records("order_types")) record["is_primary"] = false;
    typeRecord(3)["is_primary"] = c.backEndPrimary;
    container().read(primaryOrderTypeStorageProvider)->setPrimaryId(QStringLiteral("1"), QStringLiteral("1"), c.devicePrimary);
    // Drops the type chosen by the case before; otherwise it would count as the current type and
    // win over the rest.
    orderTypes().setState(state().copyWith({.clearSelectedOrderType = true}));
    if (c.current) {
      // This load picks the device's primary, 1, and the selection then moves to 2. The load that
      // follows must keep 2.
      runTask(orderTypes().refresh());
      orderTypes().selectOrderType(*c.current);
    }
    runTask(orderTypes().refresh());
    EXPECT_EQ(state().selectedOrderTypeId, c.expected);
  }
}

TEST_F(OrderTypesTest, OverlappingReloadsFetchOnlyTheFirstAndTheNewest) {
  runTask(orderTypes().refresh());
  backend().clearRequests();
  // The delay holds the first request open while the other two reloads are asked for; without it
  // they might not overlap.
  backend().setDelay("GET", path(), 300);
  // A QCoro task starts running when it is called, not when it is awaited, so the first request is
  // already on its way before the next lines run.
  QCoro::Task<> first = orderTypes().refresh();
  QCoro::Task<> second = orderTypes().syncFromApi(true);
  // Renamed between the second and third call, so the new name in the state shows that the newest
  // reload's answer was used.
  typeRecord(2)["name"] = "Takeaway counter";
  QCoro::Task<> third = orderTypes().syncFromApi();
  // Waits for the newest first, then for the older ones, so that no task is left running when the
  // requests are counted. The tasks can only be moved, not copied.
  runTask(std::move(third));
  runTask(std::move(second));
  runTask(std::move(first));
  // Three calls make two requests: the second is overtaken by the third while it waits for the
  // first, and so sends none.
  EXPECT_EQ(requestsTo(path()).size(), 2u);  // the first (its answer dropped) and the third
  EXPECT_EQ(state().orderTypes[1].name, QStringLiteral("Takeaway counter"));
  EXPECT_FALSE(state().loading);
  EXPECT_FALSE(state().syncing);
}

TEST_F(OrderTypesTest, AFailedReloadKeepsTheListAndShowsWhy) {
  runTask(orderTypes().refresh());
  orderTypes().selectOrderType(QStringLiteral("1"));
  // A table and a draft are set beforehand to show that a failed reload keeps the order's context
  // as well as the list of types.
  orderTypes().selectTable(PosTable{.id = QStringLiteral("2"), .name = QStringLiteral("Table 2"),
                                    .draftInvoiceId = QStringLiteral("9001")});
  orderTypes().setDraftInvoiceId(QStringLiteral("9001"));
  // Fails one request only, so the sync at the end gets a normal answer. The message in the body
  // is the text expected in the state's error.
  backend().failNext("GET", path(), 500, backend::Json{{"message", "Order types are down."}});
  runTask(orderTypes().refresh());
  const PosOrderTypesState failed = state();
  EXPECT_EQ(failed.error, QStringLiteral("Order types are down."));
  EXPECT_EQ(failed.orderTypes.size(), 4);
  EXPECT_EQ(failed.selectedTable->id, QStringLiteral("2"));
  EXPECT_EQ(failed.draftInvoiceId, QStringLiteral("9001"));
  EXPECT_FALSE(failed.loading);

  runTask(orderTypes().syncFromApi(true));
  EXPECT_EQ(state().error, std::nullopt);
}

TEST_F(OrderTypesTest, TableAndDraftOfTheOrder) {
  runTask(orderTypes().refresh());
  const PosTable withDraft{.id = QStringLiteral("2"), .name = QStringLiteral("Table 2"), .draftInvoiceId = QStringLiteral("9001")};
  const PosTable free{.id = QStringLiteral("3"), .name = QStringLiteral("Table 3")};

  // Draft 500 stays when the table with draft 9001 is chosen, so the table's draft is not taken
  // over. The free table then clears 500.
  orderTypes().setDraftInvoiceId(QStringLiteral("500"));
  orderTypes().selectTable(withDraft);
  EXPECT_EQ(state().draftInvoiceId, QStringLiteral("500")) << "a table with a draft keeps the order's own draft";
  orderTypes().selectTable(free);
  EXPECT_EQ(state().draftInvoiceId, std::nullopt);
  EXPECT_EQ(state().selectedTable, free);

  orderTypes().selectOrderType(QStringLiteral("1"));  // needs a table: kept
  EXPECT_EQ(state().selectedTable, free);
  orderTypes().selectOrderType(QStringLiteral("4"));  // inactive: nothing changes
  EXPECT_EQ(state().selectedOrderTypeId, QStringLiteral("1"));
  orderTypes().selectOrderType(QStringLiteral("2"));  // no tables
  EXPECT_EQ(state().selectedTable, std::nullopt);

  orderTypes().setDraftInvoiceId(QStringLiteral("9001"));
  // An empty id counts as no draft, so the state holds an unset optional and not an empty string.
  orderTypes().setDraftInvoiceId(QString());
  EXPECT_EQ(state().draftInvoiceId, std::nullopt);
}

TEST_F(OrderTypesTest, WithoutABranchTheStateIsEmpty) {
  runTask(orderTypes().refresh());
  // Without a tenant the two calls differ: syncFromApi() leaves the four loaded types in place,
  // while refresh() resets the whole state. The sync must run first, as there would be nothing
  // left to keep after the refresh.
  container().read(sessionStorageProvider)->clearTenant();
  runTask(orderTypes().syncFromApi());
  EXPECT_EQ(state().orderTypes.size(), 4) << "a sync without a branch does nothing";
  runTask(orderTypes().refresh());
  EXPECT_EQ(state(), PosOrderTypesState::empty());
}

}  // namespace
}  // namespace orvo::test
