// Table actions against the local back end and fake printers: releasing a table, its kitchen order again
// and its unpaid bill; and the readers the table tiles use.
#include <gtest/gtest.h>

#include "existing_orders_fixture.h"
#include "features/pos/orders/pos_table_actions.h"
#include "platform/async/fake_clock.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;

// Runs the table actions service against the fixture's back end and fake printers, then checks the
// result message, the stored invoices and the jobs that arrived. An action works from a PosTable
// read beforehand, so the drafts have to exist before the table is read.
// getDraftInvoiceIdsToRelease lists the drafts in such a snapshot, and the tests use it to tell
// what an action should touch. The TableTilesTest cases need neither back end nor printers: they
// feed hand-made tables, invoices and a fixed clock to the readers.
class TableActionsTest : public ExistingOrdersFixture {
protected:
  void SetUp() override {
    ExistingOrdersFixture::SetUp();
    // A fatal assertion in the base SetUp merely returns from that function, so without this check
    // the sign-in would run on a half-built fixture.
    if (HasFatalFailure()) return;
    signInAtRestaurant();
  }
  PosTableActionsService& actions() { return *container().read(posTableActionsProvider); }
};

TEST_F(TableActionsTest, ReleasingATableWithTwoDraftsKeepsThemAsDraftsWithoutTheTable) {
  const QString first = createDraft(threeItems(), 3);
  const QString second = createDraft(threeItems(), 3);
  // Read after both drafts are saved, because this value is a snapshot and does not follow later
  // changes on the back end.
  const PosTable occupied = table(QStringLiteral("3"));
  EXPECT_EQ(getDraftInvoiceIdsToRelease(occupied).size(), 2);

  const PosTableActionResult result = runTask(actions().releaseTable(occupied));
  EXPECT_EQ(result, (PosTableActionResult{QStringLiteral("Table released. Open bill cleared (2 drafts)."), true}));
  for (const QString& id : {first, second}) {
    ASSERT_NE(storedInvoice(id), nullptr);
    // The null default makes a removed tag_id and a null one count alike as "no table".
    EXPECT_TRUE(storedInvoice(id)->value("tag_id", backend::Json()).is_null()) << id.toStdString();
    EXPECT_EQ(storedInvoice(id)->value("draft", false), true);
  }
  // The table is read again here, since occupied still holds the two old draft ids.
  EXPECT_TRUE(getDraftInvoiceIdsToRelease(table(QStringLiteral("3"))).isEmpty());

  createDraft(threeItems(), 8);
  EXPECT_EQ(runTask(actions().releaseTable(table(QStringLiteral("8")))).message,
            QStringLiteral("Table released. Open bill cleared (1 draft)."));
  // The first release left the table without drafts, so repeating it is a failure with its own
  // message, not a silent success.
  EXPECT_EQ(runTask(actions().releaseTable(table(QStringLiteral("8")))),
            (PosTableActionResult{QStringLiteral("No open draft bill on this table to release."), false}));
}

TEST_F(TableActionsTest, AFailedReleaseStopsAndSaysWhy) {
  // The draft is saved whole and then emptied in the back end's store, so that the release meets a
  // stored draft without lines.
  const QString id = createDraft(threeItems(), 4);
  (*storedInvoice(id))["items"] = backend::Json::array();
  const PosTableActionResult result = runTask(actions().releaseTable(table(QStringLiteral("4"))));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message,
            QStringLiteral("Draft has no line items to release. Open the bill on POS or Tables and try again."));
}

TEST_F(TableActionsTest, TheKitchenOrderOfATableWithTwoDraftsPrintsEach) {
  createDraft(threeItems(), 6);
  createDraft(threeItems(), 6);
  const PosTableActionResult result = runTask(actions().printKitchenOrder(table(QStringLiteral("6"))));
  EXPECT_EQ(result, (PosTableActionResult{QStringLiteral("Printed kitchen order for 2 drafts on 2 printers."), true}));
  // Jobs arrive over the network after the task has ended, so the count is awaited before the
  // other printer and the first job are looked at.
  ORVO_WAIT_EQ(kitchen_.jobs().size(), 2);
  EXPECT_TRUE(counter_.jobs().isEmpty());
  saveEscPosPreview(kitchen_.jobs().first(), 576, QStringLiteral("table-kitchen-order"));

  EXPECT_EQ(runTask(actions().printKitchenOrder(table(QStringLiteral("10")))),
            (PosTableActionResult{QStringLiteral("No open draft bill found for this table."), false}));
}

TEST_F(TableActionsTest, TheDraftBillPrintsTheFirstDraftOnly) {
  createDraft(threeItems(), 7);
  createDraft(threeItems(), 7);
  const PosTable occupied = table(QStringLiteral("7"));
  // The id order is taken before printing and decides which draft counts as the first.
  const QStringList drafts = getDraftInvoiceIdsToRelease(occupied);
  ASSERT_EQ(drafts.size(), 2);
  const PosTableActionResult result = runTask(actions().printDraftBill(occupied));
  EXPECT_EQ(result, (PosTableActionResult{QStringLiteral("Draft bill sent to printer."), true}));
  ORVO_WAIT_EQ(counter_.jobs().size(), 1);
  QStringList printed;
  for (const backend::HttpRequest& request : backend().requests()) {
    if (request.path.endsWith(QLatin1String("/print-json"))) printed << request.path;
  }
  // Comparing the whole list also fails if print data of the second draft was requested.
  EXPECT_EQ(printed, QStringList{branchPath("1", "1", "invoices") + u'/' + drafts.first() + QStringLiteral("/print-json")});
  saveEscPosPreview(counter_.jobs().first(), 576, QStringLiteral("table-draft-bill"));
}

TEST(TableTilesTest, DraftIdsOfATable) {
  PosTable table;
  table.draftInvoiceId = QStringLiteral(" 12 ");
  EXPECT_EQ(getDraftInvoiceIdsToRelease(table), QStringList{QStringLiteral("12")});
  // An id of "0" stands for no draft.
  table.draftInvoiceId = QStringLiteral("0");
  EXPECT_TRUE(getDraftInvoiceIdsToRelease(table).isEmpty());

  // The current invoice is issued: only the listed drafts count; the same id once.
  table.draftInvoiceId = QStringLiteral("99");
  table.currentInvoice = Json{{"id", 5}, {"irn", 5}};
  // The listed ids are 7, 8 (read from invoice_id), 7 again, 0 and 9. The repeat and the 0 drop
  // out, while the irn "INV-9" does not keep 9 from counting as a draft.
  table.invoices = {Json{{"id", 7}, {"irn", 0}}, Json{{"invoice_id", "8"}}, Json{{"id", 7}}, Json{{"id", "0"}},
                    Json{{"id", 9}, {"irn", "INV-9"}}};
  EXPECT_EQ(getDraftInvoiceIdsToRelease(table), (QStringList{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")}));
}

TEST(TableTilesTest, DraftTotals) {
  struct Case {
    Json invoice;
    std::optional<QString> shown;
  };
  // A blank gross_amount is passed over for total; 100 plus VAT "15" gives 115.00; unreadable text
  // gives 0.00; currency and thousands comma are stripped; a subtotal without VAT shows nothing.
  const Case cases[] = {
      {Json{{"gross_amount", " "}, {"total", 12.5}}, QStringLiteral("12.50")},
      {Json{{"subtotal", 100}, {"total_vat", "15"}}, QStringLiteral("115.00")},
      {Json{{"total", "abc"}}, QStringLiteral("0.00")},
      {Json{{"grand_total", "SAR 1,250.5"}}, QStringLiteral("1250.50")},
      {Json{{"subtotal", 100}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(draftInvoiceTotalDisplay(c.invoice), c.shown) << c.invoice.dump();
  EXPECT_EQ(draftInvoiceTotalDisplay(std::nullopt), std::nullopt);
}

TEST(TableTilesTest, OccupiedDurations) {
  struct Case {
    std::chrono::milliseconds duration;
    const char* text;
  };
  // Negative durations read like short ones, and zero parts are left out: 60 minutes is "1h", and
  // 1500 minutes is 1440 + 60, so "1d 1h".
  const Case cases[] = {{30s, "< 1 min"}, {-5min, "< 1 min"}, {59min, "59 min"}, {60min, "1h"},
                        {61min, "1h 1m"}, {1500min, "1d 1h"}, {1439min, "23h 59m"}};
  for (const Case& c : cases) EXPECT_EQ(formatOccupiedShort(c.duration), QLatin1String(c.text)) << c.text;

  FakeClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
  PosTable table;
  EXPECT_EQ(occupiedDurationLabel(table, clock), QString());
  // The unreadable created is skipped for created_at: 10:30 to 12:00 is 1h 30m.
  table.currentInvoice = Json{{"created", "nonsense"}, {"created_at", "2025-03-01T10:30:00Z"}};
  EXPECT_EQ(occupiedDurationLabel(table, clock), QStringLiteral("1h 30m"));
  // A set since wins over the invoice's times: 11:55 to 12:00 is 5 minutes.
  table.since = QDateTime(QDate(2025, 3, 1), QTime(11, 55), Qt::UTC);
  EXPECT_EQ(occupiedDurationLabel(table, clock), QStringLiteral("5 min"));
}

}  // namespace
}  // namespace orvo::test
