// The issued and draft invoice lists against the local back end: the cache of twenty, paging by twenty,
// filters sent as query values and a search of digits that looks up an invoice id.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "checkout_fixture.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/repositories/pos_recent_invoices_repository.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using BJson = backend::Json;

// Each test puts rows straight into the back end's invoice array, drives a notifier with runTask,
// then checks two sides: the state read from the container and the requests the back end recorded.
// A state held in a local variable is a copy, so it is read again after each task that changes it.
class CheckoutListsTest : public CheckoutFixture {
protected:
  // The branch starts without invoices; each test brings its own.
  void SetUp() override {
    // The base goes first, so the empty array replaces whatever invoices it set up; the other way
    // round its rows could count towards the page sizes checked here.
    CheckoutFixture::SetUp();
    invoices() = BJson::array();
  }

  PosTransactionsNotifier& issued() { return container().notifier(posTransactionsProvider); }
  PosDraftInvoicesNotifier& drafts() { return container().notifier(posDraftInvoicesProvider); }

  // Invoices straight into the back end: issued ones (with creation times a minute apart, newest last)
  // or drafts.
  void addInvoices(int count, bool draft, qint64 firstId = 5000) {
    // Ids and minutes rise together: with the default firstId, i = 29 gives id 5029 created at
    // 10:29, the newest of thirty. The minute is i % 60, so beyond sixty rows the creation times
    // repeat and no longer give a single order.
    for (int i = 0; i < count; ++i) {
      BJson row = BJson{{"id", firstId + i},
                      {"draft", draft},
                      {"status", draft ? "draft" : "issued"},
                      {"payment_status", draft ? "open" : "close"},
                      {"customer_name", "Guest " + std::to_string(i)},
                      {"total", 10.0},
                      {"tag_id", nullptr},
                      {"created_at", QStringLiteral("2020-01-01T10:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0')).toStdString()}};
      invoices().push_back(row);
    }
  }

  // Gives nullopt both when no request was made and when the last one lacks the key. Comparing
  // with a text therefore fails in both cases, but expecting nullopt would not tell them apart.
  std::optional<QString> lastQueryValue(const QString& resource, const QString& key) {
    const auto requests = requestsTo(resource);
    if (requests.empty()) return std::nullopt;
    return requests.back().queryValue(key);
  }

  // Built anew at each call, so it holds only requests made since the last clearRequests().
  std::vector<backend::HttpRequest> draftRequests() { return requestsTo(QStringLiteral("invoices/drafts")); }
};

TEST_F(CheckoutListsTest, TheIssuedListShowsTheSaleFirstAndTheCacheKeepsTwenty) {
  addInvoices(30, false);
  runTask(issued().load());
  PosTransactionsState state = container().read(posTransactionsProvider);
  ASSERT_EQ(state.invoices.size(), 20);
  EXPECT_TRUE(state.hasMore);
  EXPECT_EQ(state.page, 1);
  // Thirty rows from 5000 end at 5029, so the newest must come first.
  EXPECT_EQ(state.invoices.first().id, "5029");
  EXPECT_EQ(requestsTo(QStringLiteral("invoices")).size(), 1u);

  // A second load reads the cache only.
  backend().clearRequests();
  runTask(issued().load());
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices")).empty());

  // A sale goes first; the list and the cache stay at twenty.
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(tea());
  const PosCheckoutResult sale = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(sale.success);
  // Work the sale left running has to end before the list and the cache are read, or the checks
  // would race with it.
  waitForBackgroundWork();
  state = container().read(posTransactionsProvider);
  ASSERT_EQ(state.invoices.size(), 20);
  EXPECT_EQ(state.invoices.first().id, *sale.invoiceId);
  // Read through the repository and not the notifier, so a list that was updated without its cache
  // would show here.
  const std::vector<InvoiceRecord> cached =
      runTask(container().read(posRecentInvoicesRepositoryProvider)->getInvoices(kScopeA));
  ASSERT_EQ(cached.size(), 20u);
  EXPECT_EQ(cached.front().id, *sale.invoiceId);

  // The next page comes from the back end, twenty a page, without the invoices already listed.
  backend().clearRequests();
  runTask(issued().loadMore());
  state = container().read(posTransactionsProvider);
  EXPECT_EQ(lastQueryValue(QStringLiteral("invoices"), QStringLiteral("page")), "2");
  EXPECT_EQ(lastQueryValue(QStringLiteral("invoices"), QStringLiteral("per_page")), "20");
  EXPECT_EQ(state.page, 2);
  EXPECT_FALSE(state.isLoadingMore);
  // A set drops repeats, so the two sizes match only if no invoice is listed twice, even though
  // the sale has moved the older ones down by one place since the first load.
  QSet<QString> ids;
  for (const InvoiceRecord& invoice : state.invoices) ids.insert(invoice.id);
  EXPECT_EQ(ids.size(), state.invoices.size());
}

TEST_F(CheckoutListsTest, FilterTextsReachTheBackEndAsTheyWereTyped) {
  addInvoices(3, false);
  runTask(issued().load());
  backend().clearRequests();

  PosIssuedInvoiceFilters filters;
  // The characters &, = and # have a meaning of their own in a URL: an unescaped & would end the
  // value after "Sara ".
  filters.customerName = QStringLiteral("Sara & Co=1 #2");
  // A plus sign left unescaped may be read as a space, giving "10 11".
  filters.irn = QStringLiteral("10+11");
  runTask(issued().applyFilters(filters));
  EXPECT_EQ(lastQueryValue(QStringLiteral("invoices"), QStringLiteral("customer_name")), "Sara & Co=1 #2");
  EXPECT_EQ(lastQueryValue(QStringLiteral("invoices"), QStringLiteral("irn")), "10+11");
  EXPECT_EQ(lastQueryValue(QStringLiteral("invoices"), QStringLiteral("page")), "1");
  // The seeded customers are Guest 0 to Guest 2, so nothing matches and the earlier rows must be
  // gone.
  EXPECT_TRUE(container().read(posTransactionsProvider).invoices.isEmpty());

  // Only the status changes, or blanks around the same name: no request.
  backend().clearRequests();
  filters.status = PosInvoiceStatusFilter::paid;
  filters.customerName = QStringLiteral("  Sara & Co=1 #2 ");
  runTask(issued().applyFilters(filters));
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices")).empty());

  // Drafts: the same for their search and phone.
  PosDraftInvoiceFilters draftFilters;
  draftFilters.searchText = QStringLiteral("Nour & Sons?x=1");
  draftFilters.customerPhone = QStringLiteral("+966 55");
  runTask(drafts().load(draftFilters));
  ASSERT_FALSE(draftRequests().empty());
  EXPECT_EQ(draftRequests().back().queryValue(QStringLiteral("customer_name")), "Nour & Sons?x=1");
  EXPECT_EQ(draftRequests().back().queryValue(QStringLiteral("customer_phone")), "+966 55");
  // The x=1 inside the search text must stay part of customer_name and not turn into a parameter
  // of its own.
  EXPECT_EQ(draftRequests().back().queryValue(QStringLiteral("x")), std::nullopt);
}

TEST_F(CheckoutListsTest, DraftsPageByTwentyAndDigitsLookUpAnInvoiceId) {
  addInvoices(27, true, 7000);
  runTask(drafts().load({}));
  PosDraftInvoicesState state = container().read(posDraftInvoicesProvider);
  EXPECT_EQ(state.invoices.size(), 20);
  EXPECT_TRUE(state.hasMore);
  EXPECT_EQ(draftRequests().back().queryValue(QStringLiteral("per_page")), "20");
  EXPECT_EQ(draftRequests().back().queryValue(QStringLiteral("include_table_drafts")), std::nullopt);

  // 27 drafts make a page of 20 and one of 7, so this page ends the list and the next loadMore()
  // must send nothing.
  runTask(drafts().loadMore());
  state = container().read(posDraftInvoicesProvider);
  EXPECT_EQ(state.invoices.size(), 27);
  EXPECT_FALSE(state.hasMore);
  EXPECT_EQ(state.page, 2);
  EXPECT_EQ(draftRequests().back().queryValue(QStringLiteral("page")), "2");
  backend().clearRequests();
  runTask(drafts().loadMore());
  EXPECT_TRUE(draftRequests().empty());

  struct Case {
    const char* name;
    QString search;
    std::optional<QString> invoiceId;
    std::optional<QString> customerName;
  };
  // Outer blanks are dropped before the choice: " 7003 " is all digits and goes as invoice_id, "70
  // 03" keeps its inner space and goes as customer_name, and blanks alone send neither.
  const std::vector<Case> cases = {
      {"digits", QStringLiteral(" 7003 "), QStringLiteral("7003"), std::nullopt},
      {"a name", QStringLiteral("Guest 3"), std::nullopt, QStringLiteral("Guest 3")},
      {"digits with a space", QStringLiteral("70 03"), std::nullopt, QStringLiteral("70 03")},
      {"blanks", QStringLiteral("   "), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosDraftInvoiceFilters filters;
    filters.searchText = c.search;
    runTask(drafts().load(filters));
    // A nullopt here means that the parameter is absent, so each case also checks that the other
    // parameter was not sent.
    EXPECT_EQ(draftRequests().back().queryValue(QStringLiteral("invoice_id")), c.invoiceId);
    EXPECT_EQ(draftRequests().back().queryValue(QStringLiteral("customer_name")), c.customerName);
  }
  // The loop looked only at what was sent; this load checks that the id search brings back the one
  // draft.
  PosDraftInvoiceFilters byId;
  byId.searchText = QStringLiteral("7003");
  runTask(drafts().load(byId));
  state = container().read(posDraftInvoicesProvider);
  ASSERT_EQ(state.invoices.size(), 1);
  EXPECT_EQ(state.invoices.first().id, "7003");
}

TEST_F(CheckoutListsTest, ListsKeepWhatTheyShowWhenTheBackEndFails) {
  addInvoices(3, true, 7100);
  runTask(drafts().load({}));
  ASSERT_EQ(container().read(posDraftInvoicesProvider).invoices.size(), 3);
  // The seeded rows carry no lines, and the request for this invoice's details is set to fail; the
  // draft already listed must be returned instead.
  backend().failNext("GET", branchResourcePath(QStringLiteral("invoices/{id}")), 503);
  const std::optional<InvoiceRecord> kept = runTask(drafts().ensureInvoiceLines(QStringLiteral("7101")));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->id, "7101");

  // A failed load empties the list and says why; the flags are down.
  backend().failNext("GET", branchResourcePath(QStringLiteral("invoices/drafts")), 503);
  runTask(drafts().refreshFromApi());
  const PosDraftInvoicesState state = container().read(posDraftInvoicesProvider);
  EXPECT_TRUE(state.invoices.isEmpty());
  EXPECT_TRUE(state.error.has_value());
  // The flags are joined with or, so one left up is enough to fail.
  EXPECT_FALSE(state.isRefreshing || state.initialLoading || state.isLoadingMore);

  // The issued list: a failed sync of an empty cache.
  backend().failNext("GET", branchResourcePath(QStringLiteral("invoices")), 503);
  // This test has not loaded the issued list before, so load() must go to the back end and meet
  // the failure; with a filled cache it would send no request.
  runTask(issued().load());
  EXPECT_TRUE(container().read(posTransactionsProvider).error.has_value());
  EXPECT_FALSE(container().read(posTransactionsProvider).hasMore);
}

}  // namespace
}  // namespace orvo::test
