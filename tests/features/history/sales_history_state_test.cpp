// The sales history's state against the local back end, without the page: paging ends on a page that only
// repeats known invoices, a load for the same period joins the one running, and no tenant means no request.
#include "core/services/session_storage.h"
#include "core/providers/global_providers.h"
#include "history_ui_fixture.h"
#include "platform/async/spawn.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

class SalesHistoryStateTest : public HistoryUiFixture {
protected:
  SalesHistoryNotifier& history() { return container().notifier(salesHistoryProvider); }
  SalesHistoryState state() { return container().read(salesHistoryProvider); }
  SalesHistoryFilters today() const {
    return SalesHistoryFilters{.dateRange = HistoryDateRange{QDate(2024, 3, 5), QDate(2024, 3, 5)}};
  }
};

TEST_F(SalesHistoryStateTest, APageOfOnlyKnownInvoicesEndsThePaging) {
  addInvoices(97);  // with the owner's three: exactly 100 on 5 March
  backend().clearRequests();
  runTask(history().initialize(today()));
  ASSERT_EQ(state().invoices.size(), 100);
  EXPECT_TRUE(state().hasMore);
  // The next page answers the first page's invoices again.
  backend::Json rows = backend::Json::array();
  for (const backend::Json& invoice : records("invoices")) {
    if (rows.size() < 100) rows.push_back(invoice);
  }
  backend().failNext("GET", QString::fromLatin1(kInvoices), backend::HttpResponse::json(backend::Json{{"data", rows}}));
  runTask(history().loadMore());
  EXPECT_EQ(state().page, 2);
  EXPECT_FALSE(state().hasMore);
  EXPECT_EQ(state().invoices.size(), 100);
  EXPECT_EQ(listRequests(), 2);
}

TEST_F(SalesHistoryStateTest, ALoadForTheSamePeriodJoinsTheOneRunning) {
  addInvoices();
  backend().clearRequests();
  backend().delayNext("GET", QString::fromLatin1(kInvoices), 300);
  auto first = start(history().initialize(today()));
  SalesHistoryFilters typed = today();
  typed.documentNumber = QStringLiteral("R1");
  auto second = start(history().initialize(typed));
  ORVO_WAIT_TRUE(first.done() && second.done());
  EXPECT_EQ(listRequests(), 1);
  EXPECT_EQ(state().invoices.size(), 6);
  EXPECT_EQ(state().filteredInvoices().size(), 3);
}

TEST_F(SalesHistoryStateTest, WithoutACompanyNothingIsAsked) {
  addInvoices();
  container().read(sessionStorageProvider)->saveBranchId(QString());
  backend().clearRequests();
  runTask(history().initialize(today()));
  EXPECT_EQ(state().invoicesError, QStringLiteral("Company and branch must be selected."));
  EXPECT_TRUE(state().invoices.isEmpty());
  EXPECT_EQ(listRequests(), 0);
}

// A load started from the screen (a period or user switch) is the history's own: when the screen goes while
// it runs, it still ends, and the history is not left loading.
TEST_F(SalesHistoryStateTest, ALoadOutlivesTheScreenThatStartedIt) {
  addInvoices();
  runTask(history().initialize(today()));
  backend().clearRequests();
  backend().delayNext("GET", QString::fromLatin1(kInvoices), 400);
  SalesHistoryFilters mine = today();
  mine.showAllUsers = false;
  auto screen = std::make_unique<QObject>();
  spawn(screen.get(), [&] { return history().applyFilters(mine); }, "test.apply");
  ORVO_WAIT_EQ(listRequests(), 1);
  EXPECT_TRUE(state().loadingInvoices);
  screen.reset();
  ORVO_WAIT_TRUE(!state().loadingInvoices);
  EXPECT_FALSE(state().invoices.isEmpty());
  // The next opening is not joined to a load that never ends.
  auto reopened = start(history().initialize(mine));
  ORVO_WAIT_TRUE(reopened.done());
  EXPECT_FALSE(state().loadingInvoices);
  EXPECT_EQ(listRequests(), 2);
}

}  // namespace
}  // namespace orvo::test
