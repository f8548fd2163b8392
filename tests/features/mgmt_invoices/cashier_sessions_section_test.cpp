// The back office's cashier sessions: the list data (cache first, pages from the back end, a late page
// after a refresh), the section against the local back end (45 generated sessions): paging, the offline
// note, viewing without adding cash movements, printing with one print at a time; the table's numbers and
// times; pictures in both languages and looks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include "core/providers/catalog_cache_providers.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "features/management/providers/mgmt_cashier_sessions_provider.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/sessions/cashier_sessions_table.h"
#include "features/management/widgets/sessions/management_cashier_sessions_view.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/pos/session_ui/pos_session_movements_panel.h"
#include "features/pos/session_ui/pos_session_summary_dialog.h"
#include "mgmt_invoices_fixture.h"
#include "platform/l10n/translation_loader.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"
#include "support/scoped_time_zone.h"

namespace orvo::test {
namespace {

using backend::Json;

// The helpers work on one container: openSessions() hands it to the view, and notifier() and
// state() read the same one, so a test can click in the view and then check the provider's state.
// The list tests drive the notifier directly with no view, and the section tests go through
// clicks. Requests are counted at the back end, which tells a list read from the cache from one
// that was fetched.
class CashierSessionsTest : public MgmtInvoicesFixture {
protected:
  MgmtCashierSessionsNotifier& notifier() { return container().notifier(mgmtCashierSessionsProvider); }
  // A copy of the state at the moment of the call. It doesn't follow later changes, so the checks
  // call it again after each step.
  MgmtCashierSessionsState state() { return container().read(mgmtCashierSessionsProvider); }
  QString sessionsPath() const { return branchPath("cashier-sessions"); }
  QString sessionPath(const QString& id) const { return sessionsPath() + QLatin1Char('/') + id; }

  // Returns with the first page already in the table. It needs a back end that answers with at
  // least 20 sessions, so tests with an empty list or a failing load show the view themselves.
  ManagementCashierSessionsView* openSessions(const QString& language = QStringLiteral("en"), bool modern = false,
                                              QSize size = {1280, 800}) {
    auto* view = show<ManagementCashierSessionsView>(
        [this] { return new ManagementCashierSessionsView(container()); }, language, modern, size);
    // The wait has a void lambda of its own because a check that leaves with a plain return can't
    // stand in a function returning a pointer. A failed wait can leave only the lambda, and the
    // view is still returned.
    [&] { ORVO_WAIT_EQ(view->table()->table()->visibleKeys().size(), 20); }();
    return view;
  }
  // A table view gets its mouse events on the viewport, so clicks on cells go there and not to the
  // view itself.
  QWidget* body(ManagementCashierSessionsView* view) const { return view->table()->table()->view()->viewport(); }
  static QStringList ids(const QList<CashierSession>& sessions) {
    QStringList out;
    for (const CashierSession& session : sessions) out << session.id;
    return out;
  }
};

// ---- list data ------------------------------------------------------------------------------------

TEST_F(CashierSessionsTest, TheCacheFillsOnceThenPagesComeFromTheBackEnd) {
  runTask(notifier().load());
  EXPECT_EQ(state().sessions.size(), 20);
  // The highest id comes first, so page 1 starts at the newest of the 45 sessions.
  EXPECT_EQ(state().sessions.first().id, QStringLiteral("45"));
  EXPECT_TRUE(state().hasMore);
  EXPECT_EQ(getRequests(sessionsPath()).size(), 1u);
  // The cache is filled: a second load reads it without asking.
  runTask(notifier().load());
  EXPECT_EQ(getRequests(sessionsPath()).size(), 1u);

  runTask(notifier().loadMore());
  EXPECT_EQ(state().sessions.size(), 40);
  EXPECT_EQ(state().page, 2);
  EXPECT_EQ(getRequests(sessionsPath()).back().queryValue(QStringLiteral("page")), QStringLiteral("2"));
  // Page 3 holds only the rest: 45 - 40 = 5 sessions, which ends the list and clears hasMore.
  runTask(notifier().loadMore());
  EXPECT_EQ(state().sessions.size(), 45);
  EXPECT_FALSE(state().hasMore);
  // With hasMore false this call must send nothing. The three requests are the first load, page 2
  // and page 3.
  runTask(notifier().loadMore());
  EXPECT_EQ(getRequests(sessionsPath()).size(), 3u);
}

TEST_F(CashierSessionsTest, APageThatArrivesAfterARefreshIsDropped) {
  runTask(notifier().load());
  ASSERT_EQ(state().sessions.size(), 20);
  // Page 2 is on its way when the refresh starts over from page 1.
  backend().delayNext("GET", sessionsPath(), 400);
  // Started without waiting for its end, so that the refresh below can overtake it.
  RunningFlow more = start(notifier().loadMore());
  // The load-more has to be under way before the refresh starts, otherwise the two would not
  // overlap and the test would prove nothing.
  ORVO_WAIT_TRUE(state().isLoadingMore);
  // One more session at the front tells the refreshed list from the old one, and pushes the last
  // session of the old first page on to page 2.
  records("cashier_sessions").push_back(Json{{"id", 46}, {"status", "open"}, {"opened_at", "2030-01-01T08:00:00Z"}});
  runTask(notifier().refreshFromApi());
  ASSERT_EQ(state().sessions.first().id, QStringLiteral("46"));
  // The checks below count only once the delayed flow has ended. Made earlier, they would pass
  // before the late page had a chance to do harm.
  ORVO_WAIT_TRUE(more.done());
  // The late page 2 of the old list lands nowhere: the list is the refreshed first page, still on page 1.
  EXPECT_EQ(state().sessions.size(), 20);
  EXPECT_EQ(state().page, 1);
  EXPECT_FALSE(state().isLoadingMore);
  EXPECT_TRUE(state().hasMore);
  // The next load-more asks for page 2 of the new list.
  runTask(notifier().loadMore());
  // Page 2 and not 3: the dropped page must not have moved the page counter on.
  EXPECT_EQ(getRequests(sessionsPath()).back().queryValue(QStringLiteral("page")), QStringLiteral("2"));
  EXPECT_EQ(state().sessions.size(), 40);
  // removeDuplicates() returns how many entries it removed, so 0 means that no session is listed
  // twice across the two pages.
  EXPECT_EQ(ids(state().sessions).removeDuplicates(), 0);
}

TEST_F(CashierSessionsTest, FailuresEndInTheErrorAndARefreshKeepsTheCachedSessions) {
  // The failure is used up by one request, which is why the load further down succeeds without any
  // reset.
  backend().failNext("GET", sessionsPath(), 500, Json{{"message", "Sessions are resting."}});
  runTask(notifier().load());
  EXPECT_TRUE(state().sessions.isEmpty());
  EXPECT_EQ(state().error, QStringLiteral("Sessions are resting."));

  // A failed load must not count as a filled cache: this one asks again and gets the 20 sessions.
  runTask(notifier().load());
  ASSERT_EQ(state().sessions.size(), 20);
  backend().failNext("GET", sessionsPath(), 500, Json{{"message", "Still resting."}});
  runTask(notifier().refreshFromApi());
  EXPECT_EQ(state().sessions.size(), 20);
  EXPECT_EQ(state().error, QStringLiteral("Still resting."));
  EXPECT_FALSE(state().isRefreshing);

  backend().failNext("GET", sessionsPath(), 500, Json{{"message", "Page two is resting."}});
  runTask(notifier().loadMore());
  EXPECT_EQ(state().sessions.size(), 20);
  // The page stays at 1 after the failure, so page 2 is not skipped by a later load-more.
  EXPECT_EQ(state().page, 1);
  EXPECT_EQ(state().error, QStringLiteral("Page two is resting."));
}

// ---- section --------------------------------------------------------------------------------------

TEST_F(CashierSessionsTest, TheSectionPagesByTwentyUntilAllFortyFive) {
  ManagementCashierSessionsView* view = openSessions();
  EXPECT_EQ(view->table()->table()->visibleKeys().first(), QStringLiteral("45"));
  picture(QStringLiteral("sessions_classic_en_1280"));
  const struct {
    int rows;
    bool more;
  } steps[] = {{40, true}, {45, false}};
  for (const auto& step : steps) {
    // isVisibleTo() ignores the scroll position: it is true even while the button lies below the
    // visible rows, so the click still has to scroll to it.
    ASSERT_TRUE(view->loadMoreButton()->isVisibleTo(view));
    // The button follows the last row: scrolled to, as a user would.
    ASSERT_TRUE(clickWhenReady(view->loadMoreButton(), 15000, scrollIntoView));
    ORVO_WAIT_EQ(view->table()->table()->visibleKeys().size(), step.rows);
    // The rows can be there before the loading has ended, so the button is judged only once the
    // state is idle.
    ORVO_WAIT_TRUE(!state().isLoadingMore);
    EXPECT_EQ(view->loadMoreButton()->isVisibleTo(view), step.more) << step.rows;
  }
}

TEST_F(CashierSessionsTest, OfflineTheListedSessionsCarryTheCacheNote) {
  ManagementCashierSessionsView* view = openSessions();
  EXPECT_FALSE(view->showsOfflineNote());
  setOnline(false);
  // The note follows the connection by itself, with no reload or click in between, and goes away
  // the same way.
  ORVO_WAIT_TRUE(view->showsOfflineNote());
  EXPECT_EQ(view->offlineNote()->text(), tr(QStringLiteral("management.cashier_sessions.offline_cache")));
  picture(QStringLiteral("sessions_offline_en"));
  setOnline(true);
  ORVO_WAIT_TRUE(!view->showsOfflineNote());
}

TEST_F(CashierSessionsTest, OfflineWithNoSessionsTheNoteStaysHidden) {
  // Emptied before the view exists, so that its first load already finds no sessions.
  records("cashier_sessions") = Json::array();
  setOnline(false);
  auto* view = show<ManagementCashierSessionsView>([this] { return new ManagementCashierSessionsView(container()); });
  ORVO_WAIT_EQ(view->frame()->stateText(), tr(QStringLiteral("management.cashier_sessions.empty")));
  EXPECT_FALSE(view->showsOfflineNote());
  // The list that was never shown goes with the section.
  const QPointer<CashierSessionsTable> table = view->table();
  delete view;
  // A QPointer turns null when its object is destroyed, so this shows that deleting the view also
  // deleted a table that never came on screen.
  EXPECT_TRUE(table.isNull());
}

TEST_F(CashierSessionsTest, ALoadFailureOffersRetry) {
  // Set before the view is shown, as its first load must be the one that fails. The retry then
  // meets a working back end.
  backend().failNext("GET", sessionsPath(), 500, Json{{"message", "Sessions are resting."}});
  auto* view = show<ManagementCashierSessionsView>([this] { return new ManagementCashierSessionsView(container()); });
  ORVO_WAIT_TRUE(view->retryButton()->isVisibleTo(view));
  EXPECT_EQ(view->errorLabel()->text(), QStringLiteral("Sessions are resting."));
  click(view->retryButton());
  ORVO_WAIT_EQ(view->table()->table()->visibleKeys().size(), 20);
}

TEST_F(CashierSessionsTest, ViewingOpensTheSummaryWithoutAddingCashMovements) {
  ManagementCashierSessionsView* view = openSessions();
  // Session 45 is open: from the selling screen its summary could take cash movements.
  clickAt(body(view), view->table()->actionRect(QStringLiteral("45"), CashierSessionAction::view).center());
  ORVO_WAIT_TRUE(shown<PosSessionSummaryDialog>() != nullptr);
  auto* dialog = shown<PosSessionSummaryDialog>();
  ORVO_WAIT_TRUE(!dialog->isLoading());
  EXPECT_EQ(dialog->active().id, QStringLiteral("45"));
  ASSERT_NE(dialog->movementsPanel(), nullptr);
  EXPECT_FALSE(dialog->movementsPanel()->isManaged());
  QLineEdit* amount = dialog->movementsPanel()->amountField();
  // Either form will do: a panel without the field, or one that has it but keeps it hidden.
  EXPECT_TRUE(amount == nullptr || !amount->isVisible());
  // The movements are still read, once. Only adding to them is ruled out.
  EXPECT_EQ(getRequests(sessionPath(QStringLiteral("45")) + QStringLiteral("/cash-movements")).size(), 1u);
  picture(QStringLiteral("sessions_view_en"));
}

TEST_F(CashierSessionsTest, PrintReachesThePrinterAndASecondPrintMeanwhileIsIgnored) {
  // Comes before the view is opened: without a receipt printer the table has no print action to
  // click.
  useReceiptPrinter();
  ManagementCashierSessionsView* view = openSessions();
  // Holds back session 44's data so that its print is still running when session 43 is clicked.
  backend().setDelay("GET", sessionPath(QStringLiteral("44")), 300);
  clickAt(body(view), view->table()->actionRect(QStringLiteral("44"), CashierSessionAction::print).center());
  // Checked with no wait: the click itself must mark the print as running, or a quick second click
  // would slip through.
  EXPECT_EQ(view->printingId(), QStringLiteral("44"));
  clickAt(body(view), view->table()->actionRect(QStringLiteral("43"), CashierSessionAction::print).center());
  EXPECT_EQ(view->printingId(), QStringLiteral("44"));

  ORVO_WAIT_EQ(printer_.jobs().size(), 1);
  ORVO_WAIT_TRUE(view->printingId().isEmpty());
  ORVO_WAIT_EQ(toast(), tr(QStringLiteral("management.cashier_sessions.print_sent"), {{QStringLiteral("id"), 44}}));
  const QStringList lines = decodeEscPos(printer_.jobs().first(), 576).textLines;
  EXPECT_TRUE(lines.contains(QStringLiteral("SESSION SUMMARY")));
  // Gives a wrongly queued second print time to show up before the jobs are counted.
  settle();
  EXPECT_EQ(printer_.jobs().size(), 1);
  EXPECT_TRUE(getRequests(sessionPath(QStringLiteral("43"))).empty());
  // This delay was set to last, unlike delayNext(), so it is taken back by hand.
  backend().setDelay("GET", sessionPath(QStringLiteral("44")), 0);
}

TEST_F(CashierSessionsTest, WithTheReceiptJobOffOnlyViewShows) {
  ManagementCashierSessionsView* view = openSessions();
  EXPECT_FALSE(view->table()->printAllowed());
  // An action that isn't offered has an empty rectangle, so there is nothing to click.
  EXPECT_TRUE(view->table()->actionRect(QStringLiteral("45"), CashierSessionAction::print).isEmpty());
  EXPECT_FALSE(view->table()->actionRect(QStringLiteral("45"), CashierSessionAction::view).isEmpty());
}

TEST_F(CashierSessionsTest, PicturesInBothLanguagesAndLooks) {
  useReceiptPrinter();
  const struct {
    const char* language;
    bool modern;
    QSize size;
  } cases[] = {{"en", true, {1280, 800}}, {"ar", false, {1280, 800}}, {"ar", true, {1024, 600}}, {"en", false, {1024, 600}},
               {"en", true, {420, 860}},   {"ar", true, {420, 860}},   {"en", false, {1366, 768}}, {"ar", false, {1366, 768}}};
  // Classic English at 1280 is not among the cases because the paging test takes that picture
  // under the same name pattern.
  for (const auto& c : cases) {
    const QString language = QString::fromLatin1(c.language);
    ManagementCashierSessionsView* view = openSessions(language, c.modern, c.size);
    if (language == u"ar") {
      EXPECT_EQ(view->table()->table()->shownLabel(QStringLiteral("opened")), QStringLiteral("الفتح"));
    }
    // The first arg() fills look and language together and the second the width, as in
    // "sessions_modern_en_1280".
    picture(QStringLiteral("sessions_%1_%2_%3").arg(c.modern ? "modern" : "classic", language).arg(c.size.width()));
    delete page_.data();
    // The loader is a single shared instance and the last case is Arabic, so without this the
    // language would carry over into whatever runs next.
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  }
}

// ---- table values ---------------------------------------------------------------------------------

CashierSession sessionOf(Json record) { return CashierSession::fromApi(record); }

TEST(CashierSessionsTableValues, NumbersAndTimesAsShown) {
  // The expected texts are local times at UTC+3, so the zone is fixed here and the machine's own
  // doesn't matter. 06:30Z reads 09:30, and 23:30 at -02:00 is 01:30Z on the next day, shown as 2
  // Mar, 04:30.
  ScopedTimeZone zone("Asia/Riyadh");
  const struct {
    const char* name;
    Json record;
    const char* number;
    const char* opened;
    const char* closed;
  } cases[] = {
      {"plain", {{"id", 17}, {"status", "closed"}, {"opened_at", "2026-03-01T06:30:00Z"}, {"closed_at", "2026-03-01T14:05:00Z"}},
       "#17", "1 Mar 2026, 09:30", "1 Mar 2026, 17:05"},
      {"leading zeros", {{"id", "0017"}, {"status", "closed"}, {"opened_at", "2026-03-01T09:30:00+03:00"}}, "#17",
       "1 Mar 2026, 09:30", "—"},
      {"an offset elsewhere", {{"id", "abc"}, {"status", "open"}, {"opened_at", "2026-03-01T23:30:00-02:00"},
                               {"closed_at", "2026-03-02T04:00:00Z"}},
       "#abc", "2 Mar 2026, 04:30", "—"},
      {"zero", {{"id", 0}, {"status", "closed"}}, "#0", "—", "—"},
  };
  for (const auto& c : cases) {
    const CashierSession session = sessionOf(c.record);
    // Leading zeros are dropped ("0017" gives #17), an id that isn't a number stays as it is, and
    // 0 is a real id, not a missing one.
    EXPECT_EQ(cashierSessionCellValue(session, QStringLiteral("session")), QString::fromUtf8(c.number)) << c.name;
    EXPECT_EQ(cashierSessionCellValue(session, QStringLiteral("opened")), QString::fromUtf8(c.opened)) << c.name;
    // The dash covers two cases: a closed session without a closing time, and an open session even
    // when its record carries one. fromUtf8() is needed because the dash lies outside Latin-1.
    EXPECT_EQ(cashierSessionCellValue(session, QStringLiteral("closed")), QString::fromUtf8(c.closed)) << c.name;
  }
}

TEST_F(CashierSessionsTest, NumbersAndTimesSortByValue) {
  auto* table = show<CashierSessionsTable>([] { return new CashierSessionsTable({}, {}); });
  // The rows go in as 9, 12, 100, 7, which is not the expected order of the session column. Sorted
  // as text that column would give 100, 12, 7, 9.
  table->setSessions({
      sessionOf(Json{{"id", 9}, {"status", "closed"}, {"opened_at", "2026-01-09T08:00:00Z"}, {"closed_at", "2026-01-09T16:00:00Z"}}),
      sessionOf(Json{{"id", 12}, {"status", "closed"}, {"opened_at", "2026-01-31T08:00:00Z"}, {"closed_at", "2026-01-31T16:00:00Z"}}),
      sessionOf(Json{{"id", 100}, {"status", "open"}, {"opened_at", "2026-02-01T08:00:00Z"}}),
      sessionOf(Json{{"id", 7}, {"status", "closed"}}),
  });
  const struct {
    const char* column;
    QStringList ascending;
  } cases[] = {
      {"session", {"7", "9", "12", "100"}},
      // A session without an opening time comes after the dated ones.
      {"opened", {"9", "12", "100", "7"}},
  };
  ManagementTable* grid = table->table();
  for (const auto& c : cases) {
    // The first toggle on a column sorts it ascending, also when another column was sorted before,
    // as in the second case.
    grid->toggleSort(QString::fromLatin1(c.column));
    ASSERT_TRUE(grid->sortState().isAscending(QString::fromLatin1(c.column)));
    EXPECT_EQ(grid->visibleKeys(), c.ascending) << c.column;
  }
}

}  // namespace
}  // namespace orvo::test
