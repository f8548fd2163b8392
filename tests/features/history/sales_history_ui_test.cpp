// The sales history page over the local back end: today's period and its one first-page request, paging
// near the end of the list, the local document number filter, the user switch, a chosen invoice's lines,
// the period dialog, sorting, column grips and the split.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include "features/history/widgets/sales_history_data_table.h"
#include "features/history/widgets/sales_history_footer.h"
#include "features/history/widgets/sales_history_period_dialog.h"
#include "features/history/widgets/sales_history_section.h"
#include "features/history/widgets/sales_history_toolbar.h"
#include "features/history/widgets/sales_history_vertical_split.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/settings/widgets/settings_controls.h"
#include "history_ui_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// The fixture seeds a local back end, opens the real page on it and drives it with mouse and key
// events. Tests then compare what the widgets show with the notifier's state and with the number
// of requests made. Loads run asynchronously, so a test waits for a request or a state change
// before it checks the rows. Seeding comes first, then the request log is cleared, then the page
// is opened, so that counts start with the page's own first load. The split test at the end needs
// none of this and works on a bare widget.
class SalesHistoryUiTest : public HistoryUiFixture {
protected:
  SalesHistoryDataTable* documents() const { return page_->documentsSection()->table(); }
  SalesHistoryDataTable* items() const { return page_->itemsSection()->table(); }
  QStringList documentKeys() const { return documents()->table()->visibleKeys(); }
  SalesHistoryState state() { return container().read(salesHistoryProvider); }

  // Waits for page 1 as well as for the end of loading, since the loading flag alone could also be
  // down before the first load has begun. A test that needs other data repeats these steps itself.
  void open(int cashierInvoicesToday = 3) {
    addInvoices(cashierInvoicesToday);
    backend().clearRequests();
    page_ = openSalesHistory();
    ORVO_WAIT_TRUE(!state().loadingInvoices && state().page == 1);
    settle();
  }

  // Clicks the visible row of the documents table with this key.
  void clickDocument(const QString& key) {
    ManagementTable* table = documents()->table();
    // The row is looked up by key in display order, so the click finds the invoice after sorting
    // or filtering too; a key that is not shown fails here.
    const int row = table->model()->displayRowOf(key);
    ASSERT_GE(row, 0) << key.toStdString();
    QTableView* view = table->view();
    // Scrolling comes first because visualRect is relative to the viewport: a row out of view
    // would give a point outside it, and the click would miss.
    view->scrollTo(table->model()->index(row, 0));
    const QRect cell = view->visualRect(table->model()->index(row, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }

  void clickHeader(const QString& columnId) {
    ManagementTable* table = documents()->table();
    // Stays -1 when no column has this id, which the assertion below turns into a failure.
    int index = -1;
    for (int i = 0; i < table->columns().size(); ++i) {
      if (table->columns()[i].id == columnId) index = i;
    }
    ASSERT_GE(index, 0);
    QHeaderView* header = table->header();
    // The viewport position takes sideways scrolling into account, and the middle of the section
    // keeps the click away from the resize grips.
    const int x = header->sectionViewportPosition(index) + header->sectionSize(index) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }

  // Null while no such dialog is shown, which the tests use to wait for it to open and close.
  SalesHistoryPeriodDialog* periodDialog() const { return shown<SalesHistoryPeriodDialog>(); }

  // Set when a test opens the page. The helpers above dereference it, so they can be used only
  // after that.
  SalesHistoryScreen* page_ = nullptr;
};

TEST_F(SalesHistoryUiTest, OpensOnTodayWithOnePageRequestAndTheCashiersAndOwnersInvoices) {
  open();
  EXPECT_EQ(page_->toolbar()->periodButton()->text(), "05-03-2024 - 05-03-2024");
  ORVO_WAIT_EQ(listRequests(), 1);
  const backend::HttpRequest request = requestsTo(QString::fromLatin1(kInvoices)).front();
  EXPECT_EQ(request.queryValue(QStringLiteral("page")), QStringLiteral("1"));
  EXPECT_EQ(request.queryValue(QStringLiteral("per_page")), QStringLiteral("100"));
  EXPECT_EQ(request.queryValue(QStringLiteral("from_date")), QStringLiteral("2024-03-05"));
  EXPECT_EQ(request.queryValue(QStringLiteral("to_date")), QStringLiteral("2024-03-05"));
  // Newest first; the 4 March invoices are not asked for.
  EXPECT_EQ(documentKeys(), (QStringList{"1002", "1001", "1000", "2002", "2001", "2000"}));
  EXPECT_EQ(page_->footer()->countText(), "Documents: 6");
  // The cashier's three are 20, 21 and 22, the owner's three 100 each: 63 + 300 = 363.
  EXPECT_EQ(page_->footer()->totalText(), "Total: 363.00");
  EXPECT_EQ(documents()->trailerText(), "All documents loaded");
  EXPECT_EQ(items()->shownEmptyText(), "Select a document to see its items");
  EXPECT_FALSE(page_->isModern());
  EXPECT_EQ(documents()->table()->headerFontSize(), 11);  // classic look; the modern one keeps 12
}

// Cancelled invoices stay in the list, marked, and the footer's total counts only what was sold.
TEST_F(SalesHistoryUiTest, TheTotalLeavesOutCancelledInvoicesWhichStayListed) {
  addInvoices(3);
  // The loop takes references, so the stored records themselves change, and this must happen
  // before the page loads them.
  for (backend::Json& invoice : records("invoices")) {
    // The two invoices are cancelled through different fields and with different spellings; both
    // have to count as cancelled.
    if (invoice["id"] == 2001) invoice["status"] = "cancelled";
    if (invoice["id"] == 1002) invoice["payment_status"] = "canceled";
  }
  backend().clearRequests();
  page_ = openSalesHistory();
  ORVO_WAIT_TRUE(!state().loadingInvoices && state().page == 1);
  ORVO_WAIT_EQ(documentKeys(), (QStringList{"1002", "1001", "1000", "2002", "2001", "2000"}));
  EXPECT_EQ(page_->footer()->countText(), "Documents: 6");
  EXPECT_EQ(page_->footer()->totalText(), "Total: 241.00");  // 363.00 less 100.00 and 22.00
  EXPECT_DOUBLE_EQ(state().invoicesTotal(), 241.0);
  const QList<HistoryRow>& rows = documents()->inputs().rows;
  QStringList marked;
  for (const HistoryRow& row : rows) {
    if (row.value(QStringLiteral("cancelled")) == u"1") marked << row.value(QStringLiteral("rowId"));
  }
  // The marks follow the list's order, so 1002 comes before 2001.
  EXPECT_EQ(marked, (QStringList{"1002", "2001"}));
  for (const HistoryRow& row : rows) {
    if (row.value(QStringLiteral("rowId")) == u"2001") {
      EXPECT_EQ(row.value(QStringLiteral("docType")), QStringLiteral("Cancelled · simplified-tax-invoice"));
    }
  }

  // The document number filter keeps leaving them out of the total.
  QLineEdit* field = page_->toolbar()->documentNumberField();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("r100"));
  ORVO_WAIT_EQ(documentKeys(), (QStringList{"1002", "1001", "1000"}));
  // 1002 matches and stays listed, but only 1000 and 1001 are added: 20 + 21 = 41.
  EXPECT_EQ(page_->footer()->totalText(), "Total: 41.00");
}

TEST_F(SalesHistoryUiTest, NearTheEndThePageAfterLoadsOnceThenAllIsLoaded) {
  // 130 of the cashier's and the owner's 3 make 133 for today, so the first page is full at 100
  // and 33 are left for the second.
  open(130);
  EXPECT_TRUE(state().hasMore);
  EXPECT_EQ(documentKeys().size(), 100);
  // The closing line is held back while another page may follow.
  EXPECT_FALSE(documents()->showsTrailer());
  QScrollBar* bar = documents()->table()->view()->verticalScrollBar();
  // The scroll bar has no range until the rows are laid out, and without one the moves below would
  // do nothing.
  ORVO_WAIT_TRUE(bar->maximum() > 0);
  bar->setValue(bar->maximum() / 2);
  // Halfway down is not near enough to the end to ask for more.
  EXPECT_EQ(listRequests(), 1);
  bar->setValue(bar->maximum());
  ORVO_WAIT_TRUE(state().page == 2 && !state().loadingMore);
  settle();
  // The 33 added rows lengthened the range, so this scrolls to the new end. No third request may
  // follow, because a page of 33 is shorter than 100 and ended the paging.
  bar->setValue(bar->maximum());
  settle();
  EXPECT_EQ(listRequests(), 2);
  EXPECT_EQ(requestsTo(QString::fromLatin1(kInvoices)).back().queryValue(QStringLiteral("page")), QStringLiteral("2"));
  EXPECT_FALSE(state().hasMore);
  EXPECT_EQ(documentKeys().size(), 133);
  ORVO_WAIT_EQ(documents()->trailerText(), QStringLiteral("All documents loaded"));
  EXPECT_EQ(page_->footer()->countText(), "Documents: 133");
}

// A back end that ignores the page size and answers far more rows than asked: the history takes the first
// page's worth of each answer, newest first as sent, and asks for the next page as usual.
TEST_F(SalesHistoryUiTest, AnAnswerLongerThanThePageIsCutToThePageSize) {
  // Queues one ready answer for the next invoice request, so it has to be called again before each
  // page that should be oversized.
  const auto oversized = [this](int firstId, int count) {
    backend::Json rows = backend::Json::array();
    for (int i = 0; i < count; ++i) {
      // Each higher id is one second older: 5000 is at the base time, 5249 is 249 seconds before
      // it and 6000 is 1000 seconds before it. The second batch therefore continues below the
      // first.
      const QDateTime at = instant(5, 9).addSecs(-(firstId + i - 5000));  // newest first
      rows.push_back(backend::Json{{"id", firstId + i},
                                   {"ref", "R" + std::to_string(firstId + i)},
                                   {"status", "issued"},
                                   {"created_at", at.toString(Qt::ISODate).toStdString()},
                                   {"user_id", 1},
                                   {"total", 1.0}});
    }
    backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices"),
                       backend::HttpResponse::json(backend::Json{{"data", rows}}));
  };
  addInvoices(0);
  // Queued before the page opens, because opening it starts the first load.
  oversized(5000, 250);
  backend().clearRequests();
  page_ = openSalesHistory();
  ORVO_WAIT_TRUE(!state().loadingInvoices && state().page == 1);
  EXPECT_EQ(state().invoices.size(), 100);
  EXPECT_EQ(state().invoices.front().id, QStringLiteral("5000"));
  // Of 250 rows, 5000 to 5249, the first 100 are kept, so the last one is 5099.
  EXPECT_EQ(state().invoices.back().id, QStringLiteral("5099"));
  // The cut page still counts as a full one, so paging goes on.
  EXPECT_TRUE(state().hasMore);
  ORVO_WAIT_EQ(documentKeys().size(), 100);
  EXPECT_EQ(page_->footer()->countText(), "Documents: 100");
  EXPECT_EQ(page_->footer()->totalText(), "Total: 100.00");

  // The next page is cut the same way.
  oversized(6000, 250);
  // Asks for the next page directly, without depending on the scroll position.
  runTask(container().notifier(salesHistoryProvider).loadMore());
  ORVO_WAIT_TRUE(state().page == 2 && !state().loadingMore);
  // 100 kept from each of the two answers.
  EXPECT_EQ(state().invoices.size(), 200);
  EXPECT_EQ(listRequests(), 2);
  EXPECT_EQ(requestsTo(QString::fromLatin1(kInvoices)).back().queryValue(QStringLiteral("per_page")),
            QStringLiteral("100"));
}

TEST_F(SalesHistoryUiTest, TypingADocumentNumberFiltersHereWithoutARequest) {
  open();
  QLineEdit* field = page_->toolbar()->documentNumberField();
  field->setFocus();
  // Typed in lower case, it still matches the references R1000 to R1002, and none of the owner's
  // R2000 to R2002.
  QTest::keyClicks(field, QStringLiteral("r100"));
  ORVO_WAIT_EQ(documentKeys(), (QStringList{"1002", "1001", "1000"}));
  EXPECT_EQ(page_->footer()->countText(), "Documents: 3");
  EXPECT_EQ(page_->footer()->totalText(), "Total: 63.00");
  // This adds to the text already there, making r1001, which leaves one invoice of 21.00.
  QTest::keyClicks(field, QStringLiteral("1"));
  ORVO_WAIT_EQ(documentKeys(), (QStringList{"1001"}));
  EXPECT_EQ(page_->footer()->totalText(), "Total: 21.00");
  EXPECT_EQ(listRequests(), 1);
}

TEST_F(SalesHistoryUiTest, ShowAllUsersOffReloadsAndHidesTheOtherUser) {
  open();
  click(page_->toolbar()->showAllUsersToggle());
  // The second request is awaited before the loading flag; the other way round, the flag could
  // pass before the reload had started.
  ORVO_WAIT_EQ(listRequests(), 2);
  ORVO_WAIT_TRUE(!state().loadingInvoices);
  ORVO_WAIT_EQ(documentKeys(), (QStringList{"1002", "1001", "1000"}));
  EXPECT_FALSE(page_->toolbar()->showAllUsersToggle()->value());
  EXPECT_EQ(page_->footer()->countText(), "Documents: 3");
}

TEST_F(SalesHistoryUiTest, AChosenInvoiceShowsItsLinesAndReference) {
  open();
  clickDocument(QStringLiteral("2001"));
  ORVO_WAIT_TRUE(state().selectedInvoiceDetail.has_value() && !state().loadingItems);
  settle();
  EXPECT_EQ(countRequests(QString::fromLatin1(kInvoices) + QStringLiteral("/2001")), 1);
  EXPECT_EQ(page_->itemsSection()->trailingNote(), "#R2001");
  // The lines' keys are their own ids, here the two lines of invoice 2001.
  EXPECT_EQ(items()->table()->visibleKeys(), (QStringList{"20011", "20012"}));
  EXPECT_EQ(documents()->table()->selectedKey(), "2001");
  // The same invoice again asks nothing.
  clickDocument(QStringLiteral("2001"));
  // Gives an unwanted second request time to show up before the count is checked.
  settle();
  EXPECT_EQ(countRequests(QString::fromLatin1(kInvoices) + QStringLiteral("/2001")), 1);
}

TEST_F(SalesHistoryUiTest, CancelChangesNothingAndTheSamePeriodClearsTheChoiceWithoutAReload) {
  open();
  clickDocument(QStringLiteral("1000"));
  ORVO_WAIT_TRUE(state().selectedInvoiceDetail.has_value());

  click(page_->toolbar()->periodButton());
  ORVO_WAIT_TRUE(periodDialog() != nullptr);
  EXPECT_EQ(periodDialog()->rangeLabel(), "05-03-2024 - 05-03-2024");
  click(shown<QToolButton>(QStringLiteral("salesHistoryPeriodCancel")));
  ORVO_WAIT_TRUE(periodDialog() == nullptr);
  settle();
  // Cancelling keeps the chosen invoice as well as the period.
  EXPECT_EQ(state().selectedInvoiceId, QStringLiteral("1000"));
  EXPECT_EQ(listRequests(), 1);

  click(page_->toolbar()->periodButton());
  ORVO_WAIT_TRUE(periodDialog() != nullptr);
  click(shown<QToolButton>(QStringLiteral("salesHistoryPeriodOk")));
  // Confirming the unchanged period still drops the chosen invoice, and that is the sign to wait
  // for, as no request will come.
  ORVO_WAIT_TRUE(!state().selectedInvoiceId.has_value());
  settle();
  EXPECT_EQ(listRequests(), 1);
  EXPECT_EQ(items()->shownEmptyText(), "Select a document to see its items");

  // Yesterday is another period: it reloads and shows the 4 March invoices.
  click(page_->toolbar()->periodButton());
  ORVO_WAIT_TRUE(periodDialog() != nullptr);
  click(shown<QPushButton>(QStringLiteral("salesHistoryPreset_period_yesterday")));
  // A preset changes only the dialog's own range; the page reloads after OK, which brings the
  // count to 2.
  EXPECT_EQ(periodDialog()->rangeLabel(), "04-03-2024 - 04-03-2024");
  click(shown<QToolButton>(QStringLiteral("salesHistoryPeriodOk")));
  ORVO_WAIT_EQ(listRequests(), 2);
  ORVO_WAIT_EQ(documentKeys(), (QStringList{"3001", "3000"}));
  EXPECT_EQ(page_->toolbar()->periodButton()->text(), "04-03-2024 - 04-03-2024");
}

TEST_F(SalesHistoryUiTest, HeadersSortUpDownUpAndDatesSortByTime) {
  open();
  clickHeader(QStringLiteral("total"));
  // The first click sorts upwards. The owner's invoices tie at 100 and keep the order they were
  // listed in, 2002 before 2001 before 2000.
  EXPECT_EQ(documentKeys(), (QStringList{"1000", "1001", "1002", "2002", "2001", "2000"}));
  clickHeader(QStringLiteral("total"));
  // Downwards the tied invoices keep that same order, so 2002 leads here too.
  EXPECT_EQ(documentKeys().first(), "2002");
  EXPECT_EQ(documentKeys().last(), "1000");
  clickHeader(QStringLiteral("total"));
  // A third click goes back to ascending; there is no unsorted step in between.
  EXPECT_EQ(documents()->table()->sortState().direction, SortDirection::ascending);
  EXPECT_EQ(documentKeys().first(), "1000");
  // "Created" sorts by the time, oldest first: the owner's 08:00 invoices before the cashier's 09:00 ones.
  clickHeader(QStringLiteral("created"));
  EXPECT_EQ(documentKeys(), (QStringList{"2000", "2001", "2002", "1000", "1001", "1002"}));
}

TEST_F(SalesHistoryUiTest, GripsStopAt36And480) {
  open();
  ManagementTable* table = documents()->table();
  ManagementTableHeader* header = table->header();
  const QPoint grip = header->gripRect(2).center();  // the "user" column
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, grip);
  // One drag tests both limits. The pointer goes 300 pixels left of the press point, which would
  // take the width below the minimum, so it stops at 36.
  QTest::mouseMove(header->viewport(), grip - QPoint(300, 0));
  EXPECT_EQ(table->resizingColumn(), "user");
  EXPECT_EQ(table->ownWidth(QStringLiteral("user")), 36);
  // Still the same drag, now 600 pixels right of the press point, which runs into the upper limit
  // of 480.
  QTest::mouseMove(header->viewport(), grip + QPoint(600, 0));
  EXPECT_EQ(table->ownWidth(QStringLiteral("user")), 480);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, grip + QPoint(600, 0));
  EXPECT_TRUE(table->resizingColumn().isEmpty());
  // New rows keep the widths.
  QTest::keyClicks(page_->toolbar()->documentNumberField(), QStringLiteral("r"));
  settle();
  EXPECT_EQ(table->ownWidth(QStringLiteral("user")), 480);
}

TEST_F(SalesHistoryUiTest, WhileALoadRunsRefreshIsBusyAndThePeriodButtonStaysUsable) {
  open();
  // Holding the answer back keeps the refresh running long enough to see the busy state.
  backend().delayNext("GET", QString::fromLatin1(kInvoices), 800);
  click(page_->toolbar()->refreshButton());
  ORVO_WAIT_TRUE(state().isRefreshing);
  ORVO_WAIT_TRUE(page_->toolbar()->refreshButton()->isBusy());
  EXPECT_FALSE(page_->toolbar()->refreshButton()->isEnabled());
  EXPECT_TRUE(page_->toolbar()->periodButton()->isEnabled());
  ORVO_WAIT_TRUE(!state().isRefreshing);
  ORVO_WAIT_TRUE(page_->toolbar()->refreshButton()->isEnabled());
  EXPECT_FALSE(page_->toolbar()->refreshButton()->isBusy());
  // The opening load and the refresh; the busy button started no further one.
  EXPECT_EQ(listRequests(), 2);
}

TEST(SalesHistorySplitTest, StopsAt100AndAt494In600Pixels) {
  auto* top = new QWidget;
  auto* bottom = new QWidget;
  // The top part starts at 220, and neither part may go below 100.
  SalesHistoryVerticalSplit split(top, bottom, 220, 100, 100);
  split.resize(800, 600);
  split.show();
  // The split must be on screen and laid out before its heights can be read or its handle dragged.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&split));
  EXPECT_EQ(split.shownTopHeight(), 220);
  QWidget* handle = split.handle();
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 3));
  // 200 pixels up from 220 would leave 20, so the top stops at its minimum of 100.
  QTest::mouseMove(handle, QPoint(10, 3 - 200));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 3 - 200));
  EXPECT_EQ(split.shownTopHeight(), 100);
  split.beginDrag();
  // 100 + 500 would fill all 600 pixels. The bottom keeps 100 and 6 stay between the parts, which
  // leaves 494 for the top.
  split.dragBy(500);
  split.endDrag();
  EXPECT_EQ(split.shownTopHeight(), 494);
  EXPECT_EQ(bottom->height(), 100);
  split.resize(800, 400);
  EXPECT_EQ(split.shownTopHeight(), 294);
  // At a height of 400 the top can show only 400 - 100 - 6 = 294, but the height set by the drag
  // is remembered as 494: shrinking the window limits what is shown and does not overwrite the
  // choice.
  EXPECT_EQ(split.topHeight(), 494);
}

}  // namespace
}  // namespace orvo::test
