// The kitchen printer chosen on this till for a product group is the till's own: it outlives a sign-out,
// the catalogue's synchronisation and a restart, and the group's kitchen tickets keep going to it only.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>

#include "checkout_fixture.h"
#include "core/models/pos_category.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/addon_groups_api.h"
#include "core/services/products_api.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

struct ChoiceCase {
  const char* name;
  // Desserts (5) back to every kitchen printer, on this till, before the sign-out.
  bool dessertsToEveryPrinter = false;
  // The choices as a file written before they had their own table holds them: on the cached groups only.
  bool choicesOnGroupsOnly = false;
  bool restart = false;
  int ticketsOnA;   // how many tickets printer "ka" prints
  QStringList onA;  // the item lines of its last ticket, sorted; unchecked when empty (two tickets in any order)
  int ticketsOnB;
  QStringList onB;
};

class KitchenPrinterChoiceTest : public CheckoutFixture, public ::testing::WithParamInterface<ChoiceCase> {
protected:
  PosCatalogRepository& catalogue() { return *container().read(posCatalogRepositoryProvider); }

  void syncCatalogue() {
    runTask(catalogue().syncFromApi(kScopeA, container().read(productsApiProvider),
                                    container().read(addonGroupsApiProvider)));
  }

  void signOutAndIn() {
    runTask(container().notifier(authProvider).logout());
    ASSERT_TRUE(runTask(catalogue().getCategories(kScopeA, true)).empty());
    runTask(container().notifier(authProvider).login(kDemoEmail, kDemoPassword));
    runTask(container().future(tenantProvider));
    enableJobs(true, true);
    runTask(container().notifier(posOrderTypesProvider).refresh());
    cart().setPrintKitchen(true);
  }

  void forgetChoicesTable() {
    auto db = runTask(container().read(posCatalogDatabaseProvider)->database());
    runTask(db->run([](SQLite::Database& c) { c.exec("DELETE FROM pos_category_device_prefs"); }));
  }

  std::optional<QString> printerOf(const QString& categoryId) {
    for (const PosCategory& category : runTask(catalogue().getCategories(kScopeA, true))) {
      if (category.id == categoryId) return category.kotPrinterId;
    }
    ADD_FAILURE() << "no category " << categoryId.toStdString();
    return std::nullopt;
  }

  static QStringList sorted(QStringList lines) {
    lines.sort();
    return lines;
  }
};

TEST_P(KitchenPrinterChoiceTest, AGroupsTicketsGoToItsChosenPrinter) {
  const ChoiceCase& c = GetParam();
  syncCatalogue();
  if (c.dessertsToEveryPrinter) {
    PosCategory desserts;
    desserts.id = QStringLiteral("5");
    desserts.name = QStringLiteral("Desserts");
    desserts.isActive = true;
    runTask(catalogue().upsertCategory(kScopeA, desserts, true));
  }
  if (c.choicesOnGroupsOnly) forgetChoicesTable();

  signOutAndIn();
  syncCatalogue();
  if (c.restart) {
    restartProgram();
    syncCatalogue();
  }
  EXPECT_EQ(printerOf(QStringLiteral("4")), QStringLiteral("ka"));
  EXPECT_EQ(printerOf(QStringLiteral("5")),
            c.dessertsToEveryPrinter ? std::nullopt : std::optional<QString>(QStringLiteral("kb")));

  selectOrderType(QStringLiteral("2"));
  cart().addProduct(tea());
  cart().addProduct(cake());
  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("card")));
  ASSERT_TRUE(result.success) << result.toastText().toStdString();
  waitForBackgroundWork();
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), c.ticketsOnA);
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), c.ticketsOnB);
  ORVO_WAIT_EQ(lastTicketsByPrinter().size(), 2);
  if (!c.onA.isEmpty()) {
    EXPECT_EQ(sorted(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka")))), c.onA);
  }
  EXPECT_EQ(sorted(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb")))), c.onB);
}

INSTANTIATE_TEST_SUITE_P(
    SignOut, KitchenPrinterChoiceTest,
    ::testing::Values(
        ChoiceCase{"EachGroupOnItsOwnPrinter", false, false, false, 1, {QStringLiteral("1 x Tea")}, 1,
                   {QStringLiteral("1 x Cake")}},
        ChoiceCase{"AfterARestartToo", false, false, true, 1, {QStringLiteral("1 x Tea")}, 1,
                   {QStringLiteral("1 x Cake")}},
        ChoiceCase{"ChoicesKeptOnlyOnTheGroups", false, true, false, 1, {QStringLiteral("1 x Tea")}, 1,
                   {QStringLiteral("1 x Cake")}},
        // A choice taken back stays taken back: the desserts print on every kitchen printer, on a ticket of
        // their own beside the drinks' ticket.
        ChoiceCase{"EveryPrinterChosenAgain", true, false, false, 2, {}, 1,
                   {QStringLiteral("1 x Cake")}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
