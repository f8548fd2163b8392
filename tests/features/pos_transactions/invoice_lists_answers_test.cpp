// The issued and draft invoice lists against the local back end when answers overtake each other: the
// answer of an older query never shows over a newer one, and a page of a list replaced meanwhile is not
// added to the new one.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "support/selling_fixture.h"
#include "core/utils/invoice_readers.h"
#include "platform/async/spawn.h"
#include "support/qcoro_test.h"
#include "support/scoped_time_zone.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// The task and the flag are taken by value, so the coroutine owns both for as long as it is
// suspended. The flag is set after the task has finished; if the task throws, the exception leaves
// at the co_await and the flag stays false.
QCoro::Task<> markDone(QCoro::Task<> task, std::shared_ptr<bool> done) {
  co_await std::move(task);
  *done = true;
}

// Each test holds back one answer of the back end, makes sure that request has arrived, and then
// sends a newer query that is answered first. The checks come after both have ended, since a stale
// answer can do its damage only on arrival.
class InvoiceListsAnswersTest : public test::SellingFixture {
protected:
  void SetUp() override {
    // The zone is set before the base fixture starts and, in TearDown, released after it has
    // ended, so the whole life of the fixture runs in UTC.
    zone_.emplace("UTC");
    SellingFixture::SetUp();
    // With pages of 20, 45 invoices leave more to load after the first page, which the paging test
    // depends on.
    backend().generateIssuedInvoices(QStringLiteral("1"), QStringLiteral("1"), 45);
    restart();
    signIn();
  }
  void TearDown() override {
    SellingFixture::TearDown();
    zone_.reset();
  }

  PosTransactionsNotifier& issued() { return container().notifier(posTransactionsProvider); }
  PosTransactionsState issuedState() { return container().read(posTransactionsProvider); }
  // Returns without waiting for the task, so two queries can be under way together; runTask would
  // hold the test until the first one was answered. The caller polls the shared flag.
  std::shared_ptr<bool> start(QCoro::Task<> task) {
    auto done = std::make_shared<bool>(false);
    spawn(Lifetime::unowned(), [&] { return markDone(std::move(task), done); }, "test task");
    return done;
  }
  static PosIssuedInvoiceFilters named(const PosIssuedInvoiceFilters& base, const char* name) {
    return base.copyWith({.customerName = QString::fromLatin1(name)});
  }
  // Waits until the back end has received one more request on `path` than `before`.
  void waitForRequest(const QString& path, size_t before) {
    // The count in `before` has to be taken before the query starts. Taken later it could already
    // include the request, and the wait would run out.
    ORVO_WAIT_TRUE(requestsTo(path).size() > before);
  }
  QStringList names(const QList<InvoiceRecord>& invoices) {
    QStringList out;
    for (const InvoiceRecord& invoice : invoices) out << displayInvoiceCustomerName(invoice.raw);
    return out;
  }

  std::optional<test::ScopedTimeZone> zone_;
};

TEST_F(InvoiceListsAnswersTest, ALateAnswerForAnOlderSearchNeverShowsOverANewerOne) {
  test::runTask(issued().load());
  ASSERT_EQ(issuedState().invoices.size(), 20);
  // The delay applies to the next matching request, so it is set after the first load, which would
  // otherwise use it up.
  backend().delayNext("GET", branchPath("invoices"), 700);
  const PosIssuedInvoiceFilters base = issuedState().filters;
  const size_t before = requestsTo(branchPath("invoices")).size();
  auto older = start(issued().applyFilters(named(base, "Customer 1")));
  waitForRequest(branchPath("invoices"), before);  // the older query is the one answered late
  auto newer = start(issued().applyFilters(named(base, "Customer 2")));
  // Waiting for the older query as well matters: checking after the newer one alone would pass
  // before the late answer had a chance to overwrite the list.
  ORVO_WAIT_TRUE(*older && *newer);
  // "Customer 2" and "Customer 20" to "Customer 29", from the quick second answer.
  EXPECT_EQ(issuedState().filters.customerName, QStringLiteral("Customer 2"));
  ASSERT_EQ(issuedState().invoices.size(), 11);
  // The size alone proves nothing, because "Customer 1" also matches 11 names: 1 and 10 to 19. The
  // names tell which answer is shown.
  for (const QString& name : names(issuedState().invoices)) EXPECT_TRUE(name.startsWith(QStringLiteral("Customer 2"))) << name.toStdString();
  EXPECT_FALSE(issuedState().initialLoading || issuedState().isRefreshing);
}

TEST_F(InvoiceListsAnswersTest, APageAskedBeforeTheFiltersChangedIsNotAddedToTheNewList) {
  test::runTask(issued().load());
  ASSERT_TRUE(issuedState().hasMore);
  backend().delayNext("GET", branchPath("invoices"), 700);
  const size_t before = requestsTo(branchPath("invoices")).size();
  auto page = start(issued().loadMore());
  waitForRequest(branchPath("invoices"), before);
  auto filtered = start(issued().applyFilters(named(issuedState().filters, "Customer 3")));
  ORVO_WAIT_TRUE(*page && *filtered);
  // "Customer 3" and "Customer 30" to "Customer 39" only.
  EXPECT_EQ(issuedState().invoices.size(), 11);
  for (const QString& name : names(issuedState().invoices)) EXPECT_TRUE(name.startsWith(QStringLiteral("Customer 3"))) << name.toStdString();
  // The page is thrown away, but its loading flag still has to be cleared.
  EXPECT_FALSE(issuedState().isLoadingMore);
}

TEST_F(InvoiceListsAnswersTest, AStatusChosenWhileTheFirstLoadRunsStays) {
  backend().delayNext("GET", branchPath("invoices"), 500);
  auto loading = start(issued().load());
  // The cache is empty: the first load waits for the back end while the cashier picks "Unpaid".
  ORVO_WAIT_TRUE(issuedState().isRefreshing);
  test::runTask(issued().applyFilters(issuedState().filters.copyWith({.status = PosInvoiceStatusFilter::unpaid})));
  // The first load must have ended before the checks, since its late answer is what could put the
  // old status back.
  ORVO_WAIT_TRUE(*loading);
  EXPECT_EQ(issuedState().filters.status, PosInvoiceStatusFilter::unpaid);
  EXPECT_EQ(issuedState().invoices.size(), 20);
}

TEST_F(InvoiceListsAnswersTest, ADraftSearchAnsweredLateDoesNotReplaceTheNewerOne) {
  // This is a reference into the back end's own records, so the drafts added below are served
  // without a restart.
  backend::Json& invoices = records("invoices");
  for (const auto& [id, name] : {std::pair{101, "Alice"}, std::pair{102, "Bob"}}) {
    invoices.push_back(backend::Json{{"id", id}, {"draft", true}, {"status", "draft"}, {"payment_status", "open"},
                                     {"tag_id", nullptr}, {"customer_name", name}, {"customer", {{"name", name}}},
                                     {"created_at", "2025-01-01T10:00:00Z"}, {"items", backend::Json::array()}});
  }
  PosDraftInvoicesNotifier& drafts = container().notifier(posDraftInvoicesProvider);
  backend().delayNext("GET", branchPath("invoices/drafts"), 700);
  auto older = start(drafts.load(PosDraftInvoiceFilters{QStringLiteral("Alice"), {}, false, {}}));
  // No draft list has been asked for yet in this test, so the count starts from 0.
  waitForRequest(branchPath("invoices/drafts"), 0);
  auto newer = start(drafts.load(PosDraftInvoiceFilters{QStringLiteral("Bob"), {}, false, {}}));
  ORVO_WAIT_TRUE(*older && *newer);
  const PosDraftInvoicesState& state = container().read(posDraftInvoicesProvider);
  // Each search matches one draft, so the id tells the answers apart: 101 would mean that Alice's
  // late answer had replaced Bob's.
  ASSERT_EQ(state.invoices.size(), 1);
  EXPECT_EQ(state.invoices.first().id, QStringLiteral("102"));
  EXPECT_EQ(state.filters.searchText, QStringLiteral("Bob"));
  EXPECT_FALSE(state.isRefreshing);
}

}  // namespace
}  // namespace orvo
