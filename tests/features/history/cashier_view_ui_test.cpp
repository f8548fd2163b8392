// The cashier view page over the local back end: today's sessions with the open one, a session's ledger
// with its opening row, count and running total, and late answers that no longer fit being dropped.
#include <QRegularExpression>
#include <QTableView>

#include "core/models/cashier_session.h"
#include "features/history/widgets/sales_history_data_table.h"
#include "features/history/widgets/sales_history_footer.h"
#include "features/history/widgets/sales_history_section.h"
#include "features/history/widgets/sales_history_toolbar.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/pos/providers/pos_session_provider.h"
#include "history_ui_fixture.h"
#include "platform/reactive/consumer.h"

namespace orvo::test {
namespace {

// Drives the cashier view page with real clicks against a local back end, and checks both the
// provider's state and what the widgets show. Sessions are added before each test, and the test
// then opens the page, which sets the pointer that the table helpers go through, so those may be
// used only afterwards. A click on a session leads to a request, a new state and a filled ledger,
// and the tests wait on the state before they look at the widgets. The tests of late answers delay
// chosen requests to control the order in which answers arrive.
class CashierViewUiTest : public HistoryUiFixture {
protected:
  // The page is not opened here, so a test can still change the back end's records or the till's
  // session first.
  void SetUp() override {
    HistoryUiFixture::SetUp();
    addSessions();
  }

  CashierViewState state() { return container().read(cashierViewProvider); }
  SalesHistoryDataTable* sessions() const { return page_->sessionsSection()->table(); }
  SalesHistoryDataTable* ledger() const { return page_->transactionsSection()->table(); }

  // The request log is emptied first, so later counts cover only what the page asks for. The wait
  // also wants a filled list, because "not loading" alone could hold before loading has begun.
  void open() {
    backend().clearRequests();
    page_ = openCashierView();
    ORVO_WAIT_TRUE(!state().loadingSessions && !state().sessions.isEmpty());
    settle();
  }

  // Looks the row up by key, so the tests do not depend on display order. The cell's rectangle is
  // in viewport coordinates, which is why the click goes to the viewport and not to the view. A
  // failed assertion leaves only this helper; the calling test runs on.
  void clickSession(const QString& key) {
    ManagementTable* table = sessions()->table();
    const int row = table->model()->displayRowOf(key);
    ASSERT_GE(row, 0) << key.toStdString();
    const QRect cell = table->view()->visualRect(table->model()->index(row, 2));
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cell.center());
  }

  CashierViewScreen* page_ = nullptr;
};

TEST_F(CashierViewUiTest, ListsTodaysSessionsWithTheOpenOneAndNothingChosen) {
  open();
  EXPECT_EQ(page_->periodButton()->text(), "05-03-2024 - 05-03-2024");
  EXPECT_EQ(countRequests(QString::fromLatin1(kSessions)), 1);
  EXPECT_EQ(sessions()->table()->visibleKeys(), (QStringList{"7", "6"}));
  const HistoryRow open = state().sessionRows().first();
  EXPECT_EQ(open.value("status"), "Open");
  EXPECT_EQ(open.value("closed"), kHistoryDash);
  EXPECT_EQ(ledger()->shownEmptyText(), "Select a session to see its transactions");
  EXPECT_EQ(page_->footer()->countText(), "Transactions: 0");
  EXPECT_EQ(page_->footer()->totalText(), "Running total: 0.00");
}

// In Arabic the ledger's own texts read in Arabic: the opening row's label and the times' month and
// AM/PM marker (digits stay Latin).
TEST_F(CashierViewUiTest, InArabicTheLedgersOwnTextsHaveNoLatinLetters) {
  // The steps of open() are repeated because it takes no language.
  backend().clearRequests();
  page_ = openCashierView(QStringLiteral("ar"));
  ORVO_WAIT_TRUE(!state().loadingSessions && !state().sessions.isEmpty());
  settle();
  clickSession(QStringLiteral("7"));
  ORVO_WAIT_TRUE(state().detailLoaded);
  settle();
  const QList<HistoryRow> rows = state().transactionRows();
  ASSERT_EQ(rows.size(), 3);
  // Both sides may come from the same lookup, so equality alone does not prove the label is
  // Arabic; the check for Latin letters below does.
  EXPECT_EQ(rows[0].value("transaction"), orvo::tr(QStringLiteral("cashier_view.opening_cash")));
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  static const QRegularExpression digits(QStringLiteral("[0-9]"));
  EXPECT_FALSE(rows[0].value("transaction").contains(latin)) << rows[0].value("transaction").toStdString();
  for (const HistoryRow& row : rows) {
    const QString time = row.value("time");
    EXPECT_FALSE(time.contains(latin)) << time.toStdString();
    // An empty time would pass the check for letters, so digits are required as well.
    EXPECT_TRUE(time.contains(digits)) << time.toStdString();
  }
  saveWindowPicture(QStringLiteral("history/cashier_ledger_ar"));
}

TEST_F(CashierViewUiTest, ATapShowsTheLedgerOpeningRowFirstWithCountAndRunningTotal) {
  open();
  clickSession(QStringLiteral("7"));
  ORVO_WAIT_TRUE(state().detailLoaded);
  settle();
  const QList<HistoryRow> rows = state().transactionRows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].value("transaction"), "Opening Cash");
  EXPECT_EQ(rows[0].value("transactionTone"), "emphasis");
  EXPECT_EQ(rows[1].value("cashEffectTone"), "positive");
  EXPECT_EQ(rows[2].value("cashEffect"), "-30.00");
  EXPECT_EQ(ledger()->table()->visibleKeys(), (QStringList{"txn-0", "71", "72"}));
  // The opening row counts as a transaction: "txn-0" and the movements 71 and 72 make three. The
  // total of 220.00 follows a movement of -30.00, so the opening cash and the first movement come
  // to 250.00.
  EXPECT_EQ(page_->footer()->countText(), "Transactions: 3");
  EXPECT_EQ(page_->footer()->totalText(), "Running total: 220.00");
  EXPECT_EQ(page_->transactionsSection()->trailingNote(), "#7");
  // The same session again is not fetched again.
  clickSession(QStringLiteral("7"));
  // Gives a second request time to go out, or the count below could be taken too early.
  settle();
  EXPECT_EQ(countRequests(QString::fromLatin1(kSessions) + QStringLiteral("/7")), 1);
}

// Session 7's answer comes late, after session 6 was chosen: it must never show.
TEST_F(CashierViewUiTest, ALateAnswerForASessionNoLongerChosenIsDropped) {
  open();
  // Keeps the notes of every state the listener is given, since a ledger shown briefly and then
  // replaced would not be seen at the end. It is declared before the watcher, whose callback
  // refers to it, and so outlives it.
  QList<QStringList> seen;
  Consumer watcher(nullptr, container());
  watcher.listen(cashierViewProvider, [&seen](const std::optional<CashierViewState>&, const CashierViewState& next) {
    QStringList notes;
    for (const CashierSessionTransaction& t : next.transactions) notes << t.note.value_or(QString());
    seen << notes;
  });
  int handledSeven = 0;
  // Counts the answers for session 7, so the test can tell when the late one has really been
  // handled.
  QObject::connect(&backend(), &backend::LocalBackend::requestHandled, &watcher,
                   [&handledSeven](const QString&, const QString& path, int) {
                     if (path.endsWith(QStringLiteral("/cashier-sessions/7"))) ++handledSeven;
                   });
  // Session 7 is held back by 600 and session 6 by 1500, so the answer for 7 arrives while 6 is
  // chosen and still loading, when it could most easily be taken for the awaited one.
  backend().delayNext("GET", QString::fromLatin1(kSessions) + QStringLiteral("/{id}"), 600);
  clickSession(QStringLiteral("7"));
  // The load for 7 must be under way before the second delay is set, as each delay is meant for
  // the next matching request.
  ORVO_WAIT_TRUE(state().loadingMovements);
  backend().delayNext("GET", QString::fromLatin1(kSessions) + QStringLiteral("/{id}"), 1500);
  clickSession(QStringLiteral("6"));
  ORVO_WAIT_TRUE(state().selectedSessionId == QStringLiteral("6"));
  // Without this wait the test could end before the late answer came, and prove nothing.
  ORVO_WAIT_TRUE_FOR(handledSeven == 1, 60000);
  ORVO_WAIT_TRUE_FOR(state().detailLoaded, 60000);
  settle();
  EXPECT_EQ(state().selectedSessionId, QStringLiteral("6"));
  EXPECT_EQ(ledger()->table()->visibleKeys(), (QStringList{"txn-0", "61"}));
  // "Cleaning" is a note from session 7's ledger, so no recorded state may hold it.
  for (const QStringList& notes : seen) EXPECT_FALSE(notes.contains(QStringLiteral("Cleaning"))) << notes.join(',').toStdString();
}

// A list asked for an older period answers after the newer one: it is dropped.
TEST_F(CashierViewUiTest, ALateListForAnOlderPeriodIsDropped) {
  open();
  // Set after open(), so that the delay falls on the older period's request and not on the page's
  // first list.
  backend().delayNext("GET", QString::fromLatin1(kSessions), 1200);
  auto older = start(container().notifier(cashierViewProvider).applyDateRange({QDate(2024, 3, 4), QDate(2024, 3, 4)}));
  // The first list is request one and the older period's is request two. Waiting for it makes sure
  // the delay is used up before the newer period is asked for.
  ORVO_WAIT_EQ(countRequests(QString::fromLatin1(kSessions)), 2);
  auto newer = start(container().notifier(cashierViewProvider).applyDateRange({QDate(2024, 3, 5), QDate(2024, 3, 5)}));
  ORVO_WAIT_TRUE(newer.done());
  // The older request has to finish too, so that its answer has had its chance to replace the
  // newer list.
  ORVO_WAIT_TRUE_FOR(older.done(), 60000);
  settle();
  QStringList ids;
  for (const CashierSession& session : state().sessions) ids << session.id;
  EXPECT_EQ(ids, (QStringList{"7", "6"}));
  // Dropping an answer must not leave the page showing that it is loading.
  EXPECT_FALSE(state().loadingSessions);
}

// This terminal's open session, opened today, is listed even when the back end does not list it.
TEST_F(CashierViewUiTest, TheTerminalsOpenSessionIsMergedIn) {
  // A reference to the back end's own records, so erasing here changes what it lists.
  backend::Json& listed = records("cashier_sessions");
  listed.erase(listed.size() - 1);  // the back end no longer lists session 7
  // A load still running could overwrite the state set below when it finished.
  ORVO_WAIT_TRUE(!container().read(posSessionProvider).isLoading);
  // Works on a copy of the whole state, so everything but the session is put back as it was.
  PosSessionState local = container().read(posSessionProvider);
  local.session = CashierSession::fromApi(backend::Json{{"id", 7},
                                                         {"status", "open"},
                                                         {"cashier_name", "Demo Cashier"},
                                                         {"opening_cash", 200.0},
                                                         {"opened_at", "2024-03-05T06:00:00Z"},
                                                         {"cash_movements", backend::Json::array()}});
  container().notifier(posSessionProvider).setState(local);
  open();
  // The back end's list no longer holds 7, so its row can only come from the till's own session,
  // and it still stands above 6.
  EXPECT_EQ(sessions()->table()->visibleKeys(), (QStringList{"7", "6"}));
}

}  // namespace
}  // namespace orvo::test
