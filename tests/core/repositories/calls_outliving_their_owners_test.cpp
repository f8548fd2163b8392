#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog_database_fixture.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/pos_order_types_repository.h"
#include "core/repositories/pos_recent_invoices_repository.h"
#include "platform/prefs/preference_store.h"
#include "support/quarantine.h"

namespace orvo {
namespace {

using test::kScopeA;
using test::makeQuarantined;
using test::Quarantine;
using test::runTask;

CashierSession session(int id, const char* openedAt) {
  return CashierSession::fromApi(Json{{"id", id}, {"opened_at", openedAt}});
}

Product product(const QString& id) {
  Product p;
  p.id = id;
  p.name = id;
  p.price = 23;
  p.unit = QStringLiteral("pc");
  return p;
}

// Arranging, through the fixture's own connection.

QCoro::Task<> twoSessions(std::shared_ptr<PosCatalogDatabase> database) {
  PosCashierSessionsRepository sessions(std::move(database));
  for (const CashierSession& s : {session(1, "2025-01-01T08:00:00Z"), session(2, "2025-01-02T08:00:00Z")}) {
    co_await sessions.upsertSession(kScopeA, s);
  }
}

QCoro::Task<> nothing(std::shared_ptr<PosCatalogDatabase>) { co_return; }

QCoro::Task<> anOpenInvoice(std::shared_ptr<PosCatalogDatabase> database) {
  PosRecentInvoicesRepository invoices(std::move(database));
  // Named first: GCC 12 cannot build values inside a co_await expression.
  InvoiceRecord open{QStringLiteral("4"), Json{{"id", 4}, {"payment_status", "open"}}};
  co_await invoices.upsertInvoice(kScopeA, std::move(open));
}

QCoro::Task<> oneOrderType(std::shared_ptr<PosCatalogDatabase> database) {
  OrderType dineIn;
  dineIn.id = QStringLiteral("7");
  dineIn.name = QStringLiteral("Dine In");
  PosOrderTypesRepository orderTypes(std::move(database), PreferenceStore::inMemory());
  std::vector<OrderType> list{dineIn};
  co_await orderTypes.replaceOrderTypes(kScopeA, std::move(list));
}

// The calls. Each has a read out on the worker when it first returns to the test.

// The back office's sessions list: read, and read again. The caller keeps the repository.
QCoro::Task<QString> readSessionsTwice(std::shared_ptr<PosCatalogDatabase> database, std::shared_ptr<Quarantine>) {
  const auto sessions = std::make_shared<PosCashierSessionsRepository>(std::move(database));
  co_await sessions->getSessions(kScopeA);
  auto again = sessions->getSessions(kScopeA);
  QStringList ids;
  for (const CashierSession& s : co_await std::move(again)) ids << s.id;
  co_return ids.join(QLatin1Char(','));
}

// The callers below held the repository only for the statement that started the call.

QCoro::Task<QString> writeAProduct(std::shared_ptr<PosCatalogDatabase> database,
                                   std::shared_ptr<Quarantine> quarantine) {
  std::vector<Product> products{product(QStringLiteral("p1"))};
  auto writing = makeQuarantined<PosCatalogRepository>(quarantine, std::move(database))
                     ->upsertProducts(kScopeA, std::move(products));
  co_await std::move(writing);
  co_return QString();
}

QCoro::Task<QString> cancelAnInvoice(std::shared_ptr<PosCatalogDatabase> database,
                                     std::shared_ptr<Quarantine> quarantine) {
  auto cancelling = makeQuarantined<PosRecentInvoicesRepository>(quarantine, std::move(database))
                        ->patchInvoiceRaw(kScopeA, QStringLiteral("4"));
  co_await std::move(cancelling);
  co_return QString();
}

QCoro::Task<QString> readOrderTypesWithFlags(std::shared_ptr<PosCatalogDatabase> database,
                                             std::shared_ptr<Quarantine> quarantine) {
  auto reading =
      makeQuarantined<PosOrderTypesRepository>(quarantine, std::move(database), PreferenceStore::inMemory())
          ->getOrderTypesWithLocalPrefs(kScopeA);
  QStringList read;
  for (const OrderType& type : co_await std::move(reading)) {
    read << QStringLiteral("%1 table optional %2, unpaid bill %3")
                .arg(type.id, type.tableSelectionOptional ? QStringLiteral("yes") : QStringLiteral("no"),
                     type.showUnpaidBill ? QStringLiteral("yes") : QStringLiteral("no"));
  }
  co_return read.join(QLatin1Char(','));
}

// Whoever built the catalogue database (its provider, the container) may let go of it while a repository's
// call still has a read out on the worker, and the repository itself may be released with it. The call goes
// on after that read: it must find the database still there (the repository shares it) and finish its
// work, never reach into the object that went. This is how a back-office list that was loading, or a
// catalogue refresh, ended up in freed memory when its screen or container was closed meanwhile.
TEST(CallsOutlivingTheirOwnersTest, ACallWhoseOwnerWentWhileItsReadWasOutFinishes) {
  struct Case {
    const char* name;
    QCoro::Task<> (*arrange)(std::shared_ptr<PosCatalogDatabase>);
    QCoro::Task<QString> (*call)(std::shared_ptr<PosCatalogDatabase>, std::shared_ptr<Quarantine>);
    QString answered;
    std::string stored;  // a query on the file afterwards
    std::string storedValue;
  };
  const Case cases[] = {
      {"the sessions list reads again", twoSessions, readSessionsTwice, QStringLiteral("2,1"),
       "SELECT COUNT(*) FROM pos_cashier_sessions", "2"},
      {"products are written once their completion data is read", nothing, writeAProduct, QString(),
       "SELECT id FROM pos_products", "p1"},
      {"a cancelled invoice is written once it is read", anOpenInvoice, cancelAnInvoice, QString(),
       "SELECT payment_status FROM pos_recent_invoices WHERE id = '4'", "cancelled"},
      {"order types get this terminal's flags once they are read", oneOrderType, readOrderTypesWithFlags,
       QStringLiteral("7 table optional no, unpaid bill yes"), "SELECT COUNT(*) FROM pos_order_types", "1"},
  };
  for (const Case& c : cases) {
    test::CatalogDatabaseFixture files;  // arranges and looks at the file through a connection of its own
    runTask(c.arrange(files.database()));

    const auto quarantine = std::make_shared<Quarantine>();
    auto owner = makeQuarantined<PosCatalogDatabase>(quarantine, [folder = files.folder()] { return folder; });
    runTask(owner->database());  // open already: the call's first wait is its read
    const std::weak_ptr<PosCatalogDatabase> watched = owner;
    QCoro::Task<QString> call = c.call(owner, quarantine);
    ASSERT_FALSE(call.isReady()) << c.name;

    owner.reset();
    EXPECT_FALSE(watched.expired()) << c.name << ": the call keeps the database while it needs it";
    EXPECT_EQ(runTask(std::move(call)), c.answered) << c.name;
    EXPECT_TRUE(watched.expired()) << c.name << ": and lets go of it once it is over";
    EXPECT_EQ(files.value(c.stored), c.storedValue) << c.name;
  }
}

}  // namespace
}  // namespace orvo
