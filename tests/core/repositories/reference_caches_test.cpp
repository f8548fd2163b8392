/*
 * Covers four reference caches, for payment methods, tax codes, waiters and customers, and the
 * customer search that works on a list already in memory. Replacing a scope's list also marks the
 * scope as cached, even if the list has nothing to offer, while upserting single entries does not.
 * The tests write out of order on purpose, so that the order read back shows which rule the cache
 * sorts by.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_database_fixture.h"
#include "core/repositories/pos_customers_repository.h"
#include "core/repositories/pos_payment_methods_repository.h"
#include "core/repositories/pos_tax_codes_repository.h"
#include "core/repositories/pos_waiters_repository.h"

namespace orvo {
namespace {

using test::kScopeA;
using test::kScopeB;
using test::runTask;
using test::textsOf;
using Rows = std::vector<std::vector<std::string>>;

// The sort order given here is the method's own. The repository orders by position in the list
// handed over instead, so the two can be set against each other.
PosPaymentMethod method(const char* id, const char* key, qint64 ownSortOrder, bool active = true) {
  PosPaymentMethod m;
  m.id = QLatin1String(id);
  m.methodKey = QLatin1String(key);
  m.label = QString::fromLatin1(key).toUpper();
  m.sortOrder = ownSortOrder;
  m.isActive = active;
  return m;
}

PosWaiter waiter(const char* id, const char* name, qint64 sortOrder, bool active = true) {
  PosWaiter w;
  w.id = QLatin1String(id);
  w.name = QLatin1String(name);
  w.code = QStringLiteral("W") + QLatin1String(id);
  w.sortOrder = sortOrder;
  w.active = active;
  return w;
}

MgmtCustomer customer(const char* id, const char* code, const char* name) {
  MgmtCustomer c;
  c.id = QLatin1String(id);
  c.code = QLatin1String(code);
  c.name = QString::fromUtf8(name);
  return c;
}

class ReferenceCachesTest : public ::testing::Test {
protected:
  test::CatalogDatabaseFixture db_;
};

// The own sort orders 9, 1 and 0 would put transfer first, but the methods come back as handed
// over. Inactive ones are stored and not listed. Texts are trimmed, and a blank colour reads as no
// colour.
TEST_F(ReferenceCachesTest, PaymentMethodsKeepTheOrderTheyWereHandedOverIn) {
  PosPaymentMethodsRepository repo(db_.database());
  EXPECT_FALSE(runTask(repo.hasCache(kScopeA)));
  PosPaymentMethod card = method("2", "card", 1);
  card.icon = QStringLiteral(" credit-card ");
  card.textColor = QStringLiteral("  ");
  card.backgroundColor = QStringLiteral("#1e88e5");
  runTask(repo.replaceLocal(kScopeA, {method("1", "cash", 9), card, method("3", "transfer", 0),
                                      method("4", "cheque", 2, false)}));

  const std::vector<PosPaymentMethod> methods = runTask(repo.getMethods(kScopeA));
  EXPECT_EQ(textsOf(methods, &PosPaymentMethod::methodKey), (QStringList{"cash", "card", "transfer"}));
  EXPECT_EQ(methods[1].sortOrder, 1);
  EXPECT_EQ(methods[1].icon, QStringLiteral("credit-card"));
  EXPECT_FALSE(methods[1].textColor);
  EXPECT_EQ(methods[1].backgroundColor, QStringLiteral("#1e88e5"));
  EXPECT_TRUE(runTask(repo.getMethods(kScopeB)).empty());

  // Only inactive methods: cached, and nothing to offer.
  runTask(repo.replaceLocal(kScopeA, {method("4", "cheque", 2, false)}));
  EXPECT_TRUE(runTask(repo.hasCache(kScopeA)));
  EXPECT_TRUE(runTask(repo.getMethods(kScopeA)).empty());
}

// Codes differing only in case are separate entries here: "S" and "s" both survive with their own
// rates, 15 and 5.
TEST_F(ReferenceCachesTest, TaxCodesKeepTheirOrderAndCaseAndStampTheScope) {
  PosTaxCodesRepository repo(db_.database());
  EXPECT_FALSE(runTask(repo.hasCache(kScopeA)));
  runTask(repo.replaceLocal(kScopeA, {TaxCode{QStringLiteral("Z"), QStringLiteral("Zero"), QString(), 0},
                                      TaxCode{QStringLiteral("S"), QStringLiteral("Standard"), QStringLiteral("VAT"), 15},
                                      TaxCode{QStringLiteral("s"), QStringLiteral("Lower"), QString(), 5}}));
  const std::vector<MgmtTaxRate> rates = runTask(repo.getTaxRates(kScopeA));
  ASSERT_EQ(rates.size(), 3u);
  EXPECT_EQ(rates[0], (MgmtTaxRate{QStringLiteral("Z"), QStringLiteral("Zero"), QString(), 0}));
  EXPECT_EQ(rates[1], (MgmtTaxRate{QStringLiteral("S"), QStringLiteral("Standard"), QStringLiteral("VAT"), 15}));
  EXPECT_EQ(rates[2].code, QStringLiteral("s"));
  EXPECT_TRUE(runTask(repo.hasCache(kScopeA)));
  EXPECT_FALSE(runTask(repo.hasCache(kScopeB)));
  // Stamped in the cache's own form.
  const std::string stamp = db_.value("SELECT last_synced_at FROM pos_tax_codes_meta");
  // Only length and ending are checked, as the time itself is that of the run: 24 characters with
  // milliseconds, ending in Z.
  EXPECT_EQ(stamp.size(), std::string("2026-03-01T09:30:00.123Z").size()) << stamp;
  EXPECT_EQ(stamp.back(), 'Z');
}

// Three waiters share sort order 2, so their names decide: Adel, Badr, Omar. Adel is inactive and
// appears only when the second argument is false.
TEST_F(ReferenceCachesTest, WaitersAreListedBySortOrderThenNameAndReorderedInPlace) {
  PosWaitersRepository repo(db_.database());
  for (const PosWaiter& w : {waiter("1", "Omar", 2), waiter("2", "Lina", 1), waiter("3", "Adel", 2, false),
                             waiter("4", "Badr", 2)}) {
    runTask(repo.upsertWaiter(kScopeA, w));
  }
  EXPECT_EQ(textsOf(runTask(repo.getWaiters(kScopeA)), &PosWaiter::name), (QStringList{"Lina", "Badr", "Omar"}));
  EXPECT_EQ(textsOf(runTask(repo.getWaiters(kScopeA, false)), &PosWaiter::name),
            (QStringList{"Lina", "Adel", "Badr", "Omar"}));
  // Upserting writes no stamp.
  EXPECT_FALSE(runTask(repo.hasCache(kScopeA)));

  // Moves Omar to the front with 0. There is no waiter 99, and the count of 4 below shows that
  // none was created.
  runTask(repo.updateSortOrders(kScopeA, {{QStringLiteral("1"), 0}, {QStringLiteral("99"), 0}}));
  EXPECT_EQ(textsOf(runTask(repo.getWaiters(kScopeA)), &PosWaiter::name), (QStringList{"Omar", "Lina", "Badr"}));
  EXPECT_EQ(db_.value("SELECT COUNT(*) FROM pos_waiters"), "4");

  // A synchronisation that brought no waiters still marks the scope, which tells an empty list
  // from one not fetched yet.
  runTask(repo.markSyncAttempted(kScopeB));
  EXPECT_TRUE(runTask(repo.hasCache(kScopeB)));
  EXPECT_TRUE(runTask(repo.getWaiters(kScopeB)).empty());
}

// The key is the first of id, code and name that is not blank, trimmed. " Adel " and "Adel"
// therefore share a key and end up as one row, while a customer without a name is skipped by both
// the replacement and the upsert.
TEST_F(ReferenceCachesTest, CustomersAreKeptUnderTheirIdCodeOrNameAndNeedAName) {
  PosCustomersRepository repo(db_.database());
  MgmtCustomer walkIn = customer("", "", "  ");
  MgmtCustomer sara = customer("7", "C-1", "sara");
  sara.taxNumber = QStringLiteral("300123");
  runTask(repo.replaceLocal(kScopeA, {sara, customer("", "C-7", "Badr"), customer(" ", " ", " Adel "),
                                      customer("", "", "Adel"), walkIn}));
  runTask(repo.upsertCustomer(kScopeA, walkIn));
  runTask(repo.upsertCustomer(kScopeA, customer("9", "", "Zaid")));

  EXPECT_EQ(db_.rows("SELECT id FROM pos_customers ORDER BY id"), (Rows{{"7"}, {"9"}, {"Adel"}, {"C-7"}}));
  // Ordered by search text without regard to case; the later nameless-id Adel overwrote the first.
  const std::vector<MgmtCustomer> cached = runTask(repo.getCustomers(kScopeA));
  // A comparison that minded case would put "sara" after "Zaid".
  EXPECT_EQ(textsOf(cached, &MgmtCustomer::name), (QStringList{"Adel", "Badr", "sara", "Zaid"}));
  EXPECT_EQ(cached[2], sara);
  EXPECT_EQ(db_.value("SELECT COUNT(*) FROM pos_customers_meta"), "1");

  // A stored record that is valid JSON but no object reads as the empty customer, which has no name.
  db_.exec({"UPDATE pos_customers SET customer_json = '[1]' WHERE id = '9'"});
  EXPECT_EQ(textsOf(runTask(repo.getCustomers(kScopeA)), &MgmtCustomer::name), (QStringList{"Adel", "Badr", "sara"}));
}

// A field label that is not known searches the name. "300" tells the fields apart: it occurs in
// Sara's tax number 300100 and in Omar's name, but not in Omar's 311200. The query is trimmed, and
// a blank one returns the whole list in its order.
TEST(FilterCustomersTest, TheChosenFieldIsSearchedIgnoringCase) {
  MgmtCustomer a = customer("1", "C-100", "Sara Ahmed");
  a.taxNumber = QStringLiteral("300100");
  a.email = QStringLiteral("SARA@example.test");
  MgmtCustomer b = customer("2", "C-200", "Omar 300");
  b.taxNumber = QStringLiteral("311200");
  const std::vector<MgmtCustomer> all{a, b};
  const struct {
    const char* field;
    const char* query;
    QStringList names;
  } cases[] = {
      {"Tax number", "300", {"Sara Ahmed"}},
      {"Name", "300", {"Omar 300"}},
      {"Anything else", "300", {"Omar 300"}},
      {"Code", " c-2 ", {"Omar 300"}},
      {"Email", "sara@", {"Sara Ahmed"}},
      {"Name", "   ", {"Sara Ahmed", "Omar 300"}},
      {"Name", "SARA", {"Sara Ahmed"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textsOf(filterCustomers(all, QLatin1String(c.query), QLatin1String(c.field)), &MgmtCustomer::name),
              c.names)
        << c.field << " / " << c.query;
  }
}

}  // namespace
}  // namespace orvo
