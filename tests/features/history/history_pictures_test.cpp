// Pictures of both history pages for a person to look at: English and Arabic, classic and modern, a
// desktop window and a 600-pixel one, with a document and a session chosen and a cancelled invoice listed.
#include "features/history/widgets/sales_history_data_table.h"
#include "features/history/widgets/sales_history_period_dialog.h"
#include "features/history/widgets/sales_history_section.h"
#include "features/history/widgets/sales_history_toolbar.h"
#include "features/management/widgets/shared/management_table.h"
#include "history_ui_fixture.h"

namespace orvo::test {
namespace {

class HistoryPicturesTest : public HistoryUiFixture {};

TEST_F(HistoryPicturesTest, BothPagesInBothLanguagesLooksAndSizes) {
  addInvoices(12);
  // The stored records are changed by reference before any page opens, so every case below lists
  // invoice 1009 as cancelled. With 12 cashier invoices the ids run from 1000 to 1011, which takes
  // in 1009 and the 1003 selected later.
  for (backend::Json& invoice : records("invoices")) {
    if (invoice["id"] == 1009) invoice["status"] = "cancelled";  // shown marked
  }
  addSessions();
  struct Case {
    const char* language;
    bool modern;
    QSize size;
  };
  const Case cases[] = {
      {"en", false, {1280, 800}}, {"ar", false, {1280, 800}}, {"en", true, {1280, 800}}, {"ar", true, {1280, 800}},
      {"en", false, {600, 800}},  {"ar", false, {600, 800}},  {"en", true, {600, 800}},  {"ar", true, {600, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.language)).arg(c.modern).arg(c.size.width()).toStdString());
    // The previous case's window goes first, so that the pages open in a new one with this case's
    // look, language and size.
    closeWindow();
    useLook(c.modern);
    // The name holds language, look and width, for example history/ar_modern_600, and each picture
    // adds its own suffix, so the eight cases write 24 separate pictures.
    const QString name = QStringLiteral("history/%1_%2_%3")
                             .arg(QLatin1String(c.language), c.modern ? QStringLiteral("modern") : QStringLiteral("classic"))
                             .arg(c.size.width());

    // The count is taken before the page opens. The loading flag alone could still read false
    // before the load has begun, so the wait also needs one more list request than before.
    const int lists = listRequests();
    SalesHistoryScreen* history = openSalesHistory(QString::fromLatin1(c.language), c.size);
    ORVO_WAIT_TRUE(listRequests() == lists + 1 && !container().read(salesHistoryProvider).loadingInvoices);
    EXPECT_EQ(history->isModern(), c.modern);
    spawn(Lifetime::unowned(), [&] { return container().notifier(salesHistoryProvider).selectInvoice(QStringLiteral("1003")); },
          "picture select");
    ORVO_WAIT_TRUE(container().read(salesHistoryProvider).selectedInvoiceDetail.has_value());
    // A picture taken while something still moves would differ from run to run.
    ASSERT_TRUE(waitUntilStill(window_.get()));
    saveWindowPicture(name + QStringLiteral("_sales"));
    // Below 768 pixels the footer's close button spans the width under the summary.
    QWidget* close = history->findChild<QWidget*>(QStringLiteral("salesHistoryFooterClose"));
    ASSERT_NE(close, nullptr);
    if (c.size.width() < 768) {
      // At 600 pixels the button must be wider than 520, which leaves 80 for margins; at 1280 it
      // must stay under 300.
      EXPECT_GT(close->width(), c.size.width() - 80);
    } else {
      EXPECT_LT(close->width(), 300);
    }

    click(history->toolbar()->periodButton());
    ORVO_WAIT_TRUE(shown<SalesHistoryPeriodDialog>() != nullptr);
    ASSERT_TRUE(waitUntilStill(window_.get()));
    // The dialog changes its layout at 800 pixels, not at the footer's 768. The widths here, 600
    // and 1280, lie on either side of both limits.
    EXPECT_EQ(shown<SalesHistoryPeriodDialog>()->predefinedBelow(), c.size.width() < 800);
    saveWindowPicture(name + QStringLiteral("_period"));
    click(shown<QWidget>(QStringLiteral("salesHistoryPeriodCancel")));
    // The dialog must be gone before the cashier view opens, or it could end up in that page's
    // picture.
    ORVO_WAIT_TRUE(shown<SalesHistoryPeriodDialog>() == nullptr);

    // Same baseline as for the invoices: the wait below needs this opening's own session request,
    // not one from an earlier case.
    const int sessionLists = countRequests(QString::fromLatin1(kSessions));
    CashierViewScreen* cashier = openCashierView(QString::fromLatin1(c.language), c.size);
    ORVO_WAIT_TRUE(countRequests(QString::fromLatin1(kSessions)) == sessionLists + 1 &&
                   !container().read(cashierViewProvider).loadingSessions);
    EXPECT_EQ(cashier->isModern(), c.modern);
    spawn(Lifetime::unowned(), [&] { return container().notifier(cashierViewProvider).selectSession(QStringLiteral("7"), true); },
          "picture session");
    ORVO_WAIT_TRUE(container().read(cashierViewProvider).detailLoaded);
    ASSERT_TRUE(waitUntilStill(window_.get()));
    saveWindowPicture(name + QStringLiteral("_cashier"));
  }
}

}  // namespace
}  // namespace orvo::test
