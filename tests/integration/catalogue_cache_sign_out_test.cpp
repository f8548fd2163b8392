// Signing out empties the catalogue cache of every branch and the products client's category list.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <string>

#include "core/database/pos_catalog_database.h"
#include "core/database/pos_catalog_schema.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/pos_customers_repository.h"
#include "core/repositories/pos_order_types_repository.h"
#include "core/repositories/pos_payment_methods_repository.h"
#include "core/repositories/pos_recent_invoices_repository.h"
#include "core/repositories/pos_tax_codes_repository.h"
#include "core/repositories/pos_waiters_repository.h"
#include "core/services/api_client.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/invoices_api.h"
#include "core/services/products_api.h"
#include "core/services/tax_codes_api.h"
#include "core/services/waiters_api.h"
#include "features/auth/providers/auth_provider.h"
#include "platform/sqlite/sqlite_database.h"
#include "shell_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Fills the cache partly by synchronising and partly by hand, signs out through the auth notifier
// and counts the rows left. One helper counts the rows of a table; the test goes through the
// schema's list of cleared tables twice, before and after the sign-out. Database, preferences and
// products client come from the container, so that the test looks at the same objects the sign-out
// works on.
class CatalogueCacheSignOutTest : public ShellFixture {
protected:
  // Counts over all branches, as the sign-out must spare none. A table name cannot be bound as a
  // parameter, so it is joined into the statement; pass only fixed names.
  qint64 rowsIn(PosCatalogDatabase& database, const std::string& table) {
    auto db = runTask(database.database());
    return runTask(db->run([table](SQLite::Database& c) {
      return static_cast<qint64>(c.execAndGet("SELECT COUNT(*) FROM " + table).getInt64());
    }));
  }
};

TEST_F(CatalogueCacheSignOutTest, SignOutEmptiesEveryCacheTable) {
  signIn(kDemoEmail, kDemoPassword);
  const CatalogScope branch{QStringLiteral("1"), QStringLiteral("1")};
  const std::shared_ptr<PosCatalogDatabase> database = container().read(posCatalogDatabaseProvider);
  const auto http = container().read(apiClientProvider)->http();
  const auto session = container().read(sessionStorageProvider);

  PosCatalogRepository catalogue(database);
  // The container's own products client is used, because its category list is checked before and
  // after the sign-out.
  runTask(catalogue.syncFromApi(branch, container().read(productsApiProvider), container().read(addonGroupsApiProvider)));
  runTask(PosTaxCodesRepository(database).replaceLocal(branch, runTask(TaxCodesApi(http, session).fetchTaxCodes())));
  runTask(PosWaitersRepository(database).syncFromApi(std::make_shared<WaitersApi>(http, session), branch));
  runTask(container().read(posCashierSessionsRepositoryProvider)
              ->syncFromApi(std::make_shared<CashierSessionsApi>(http, session), branch));
  runTask(PosRecentInvoicesRepository(database).syncFromApi(std::make_shared<InvoicesApi>(http, session), branch));
  // Payment methods, customers and order types are written from records made here; one row each is
  // enough for the check above zero.
  PosPaymentMethod cash;
  cash.id = QStringLiteral("1");
  cash.methodKey = QStringLiteral("cash");
  cash.label = QStringLiteral("Cash");
  runTask(PosPaymentMethodsRepository(database).replaceLocal(branch, {cash}));
  MgmtCustomer sara;
  sara.id = QStringLiteral("1");
  sara.name = QStringLiteral("Sara");
  runTask(container().read(posCustomersRepositoryProvider)->replaceLocal(branch, {sara}));
  OrderType dineIn;
  dineIn.id = QStringLiteral("1");
  dineIn.name = QStringLiteral("Dine In");
  dineIn.code = QStringLiteral("dine_in");
  PosOrderTypesRepository orderTypes(database, container().read(sharedPreferencesProvider));
  runTask(orderTypes.replaceOrderTypes(branch, {dineIn}));
  runTask(orderTypes.setTableSelectionOptional(branch, QStringLiteral("1"), true));
  auto db = runTask(database->database());
  // A row written with plain SQL that has to outlive the sign-out. Its table cannot be on the
  // cleared list, since that would demand 0 rows where 1 is expected below.
  runTask(db->run([](SQLite::Database& c) { c.exec("INSERT INTO pos_order_type_local_prefs VALUES ('3', '7', '9', 1)"); }));
  // Without rows in each table beforehand, the zeros after the sign-out would prove nothing. A
  // table newly added to the list fails here until the test fills it.
  for (const char* table : catalog_schema::kClearedTables) EXPECT_GT(rowsIn(*database, table), 0) << table;
  ASSERT_FALSE(container().read(productsApiProvider)->cachedCategories().empty());

  // Runs to its end before the counts, so the emptying has to be part of the sign-out itself and
  // not work left for later.
  runTask(container().notifier(authProvider).logout());

  for (const char* table : catalog_schema::kClearedTables) EXPECT_EQ(rowsIn(*database, table), 0) << table;
  EXPECT_EQ(rowsIn(*database, "pos_order_type_local_prefs"), 1);
  EXPECT_TRUE(container().read(productsApiProvider)->cachedCategories().empty());
  // The device's own order-type flags are no cache: they stay.
  EXPECT_TRUE(runTask(orderTypes.isTableSelectionOptional(branch, QStringLiteral("1"))));
}

}  // namespace
}  // namespace orvo::test
