/*
 * Checks the text the history pages show and the rules that decide which records they show. The
 * mapper tests build raw invoices, sessions and ledger entries, turn them into rows keyed by
 * column id, and compare the formatted cells; the same raw invoices feed the filters and the sold
 * total. The period tests pass a chosen day to the presets, or override the clock and read today
 * from it. The last test runs the prepared index and the state's own filter over one list and
 * expects equal results. Where a cell or a day depends on the time zone, the test pins the zone
 * before anything is converted.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "core/models/cashier_session.h"
#include "core/models/cashier_session_transaction.h"
#include "features/history/models/history_period.h"
#include "features/history/models/sales_history_columns.h"
#include "features/history/models/sales_history_mapper.h"
#include "features/history/providers/sales_history_index.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/program_setup.h"
#include "support/qt_print.h"
#include "support/scoped_time_zone.h"

namespace orvo {
namespace {

// Writes the id into both the record and its Json, so the two cannot disagree. `raw` is taken by
// value, so a caller can go on using its own Json, as the cancelled-invoice test does for
// soldTotal.
InvoiceRecord invoice(const QString& id, Json raw) {
  raw["id"] = id.toStdString();
  return InvoiceRecord{id, std::move(raw)};
}

TEST(HistoryRowsTest, DocumentRowReadsTheInvoice) {
  // The expected date and time are UTC wall time, so the zone is fixed instead of being taken from
  // the machine.
  test::ScopedTimeZone zone("UTC");
  const HistoryRow row = SalesHistoryMapper::invoiceRow(invoice(
      QStringLiteral("17"), Json{{"type", "simplified-tax-invoice"},
                                 {"user_name", "  "},
                                 {"created_by_name", "Mona"},
                                 {"ref", " R17 "},
                                 {"customer", {{"name_en", "Sara"}}},
                                 {"created_at", "2024-03-05T09:07:00Z"},
                                 {"order_number", 31},
                                 {"payment_method", "cash"},
                                 {"total_discount", -2},
                                 {"net_amount", 0},
                                 {"gross_amount", "115"},
                                 {"total_vat", 15},
                                 {"total", 130}}));
  EXPECT_EQ(row.value("rowId"), "17");
  EXPECT_EQ(row.value("docType"), "simplified-tax-invoice");
  // The user name holds only blanks, which counts as missing, so the creator's name is used.
  EXPECT_EQ(row.value("user"), "Mona");
  EXPECT_EQ(row.value("number"), "R17");
  EXPECT_EQ(row.value("external"), kHistoryDash);
  EXPECT_EQ(row.value("customer"), "Sara");
  EXPECT_EQ(row.value("date"), "05-03-2024");
  EXPECT_EQ(row.value("created"), "5 Mar 2024, 09:07");
  // No field says outright that this is a till sale; the answer comes from the "simplified" type.
  EXPECT_EQ(row.value("pos"), "POS");
  EXPECT_EQ(row.value("order"), "31");
  // A negative discount of -2 is shown as zero, not as a minus amount.
  EXPECT_EQ(row.value("discount"), "0.00");
  // A net amount of 0 is passed over for the gross amount, which is read although it is a text:
  // "115" becomes 115.00.
  EXPECT_EQ(row.value("totalBeforeTax"), "115.00");
  EXPECT_EQ(row.value("tax"), "15.00");
  EXPECT_EQ(row.value("total"), "130.00");

  // With nothing but an id, the number falls back to that id while the other cells checked here
  // show the dash. The pos cell is a dash too, as there is no type to judge by.
  const HistoryRow bare = SalesHistoryMapper::invoiceRow(invoice(QStringLiteral("9"), Json::object()));
  EXPECT_EQ(bare.value("date"), kHistoryDash);
  EXPECT_EQ(bare.value("created"), kHistoryDash);
  EXPECT_EQ(bare.value("number"), "9");
  EXPECT_EQ(bare.value("customer"), kHistoryDash);
  EXPECT_EQ(bare.value("pos"), kHistoryDash);
}

// A cancelled invoice still shows, marked and in red, but adds nothing to the total: it was not sold.
TEST(HistoryRowsTest, ACancelledInvoiceShowsMarkedAndAddsNothing) {
  struct Case {
    const char* name;
    Json raw;
    bool cancelled;
  };
  // Either status field can cancel an invoice. The comparison ignores case and surrounding blanks
  // and takes both spellings, with one l or two; a missing status does not cancel.
  const Case cases[] = {
      {"issued", Json{{"status", "issued"}, {"payment_status", "paid"}}, false},
      {"status cancelled", Json{{"status", "cancelled"}}, true},
      {"status Canceled", Json{{"status", " Canceled "}}, true},
      {"payment status cancelled", Json{{"status", "issued"}, {"payment_status", "cancelled"}}, true},
      {"no status", Json::object(), false},
  };
  test::useShippedTranslations();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json raw = c.raw;
    raw["type"] = "simplified-tax-invoice";
    raw["total"] = 15.0;
    const HistoryRow row = SalesHistoryMapper::invoiceRow(invoice(QStringLiteral("9"), raw));
    EXPECT_EQ(row.value(QStringLiteral("total")), QStringLiteral("15.00"));
    // The row keeps showing 15.00 while the sum gets 0, so totals have to be added from soldTotal
    // and not from the shown cell.
    EXPECT_DOUBLE_EQ(SalesHistoryMapper::soldTotal(raw), c.cancelled ? 0.0 : 15.0);
    // QString() compares equal to a null and to an empty text, so a row that isn't cancelled may
    // leave the key out or set it empty.
    EXPECT_EQ(row.value(QStringLiteral("cancelled")), c.cancelled ? QStringLiteral("1") : QString());
    EXPECT_EQ(row.value(QStringLiteral("docType")), c.cancelled ? QStringLiteral("Cancelled · simplified-tax-invoice")
                                                                 : QStringLiteral("simplified-tax-invoice"));
    for (const char* column : {"docTypeTone", "numberTone", "totalTone"}) {
      EXPECT_EQ(row.value(QString::fromLatin1(column)), c.cancelled ? QStringLiteral("negative") : QString()) << column;
    }
  }
}

TEST(HistoryRowsTest, PosFlagTakesTheFirstClearAnswer) {
  struct Case {
    Json raw;
    bool pos;
  };
  // In the first case "maybe" is no clear answer and is skipped; the 0 in `pos` then decides,
  // before `source` is asked. Without such flags the channel is searched for "pos" in any case,
  // and the type comes after that.
  const Case cases[] = {
      {Json{{"is_pos", "maybe"}, {"pos", 0}, {"source", "pos"}}, false},
      {Json{{"from_pos", true}}, true},
      {Json{{"channel", "Web-POS"}}, true},
      {Json{{"type", "Standard"}}, false},
      {Json{{"type", "SIMPLIFIED"}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SalesHistoryMapper::isPos(c.raw), c.pos) << c.raw.dump();
}

TEST(HistoryRowsTest, LineRowsCountPiecesAndFallBackToQuantityTimesPrice) {
  // Three lines with different gaps. The first has no quantity and a zero total, so it counts as
  // one piece: 1 x 2 = 2.00. The second uses the other field names and keeps its own total of 10.
  // The third has no total, and its amount before discount uses the price before tax: 3 x 1.3 =
  // 3.90, not 3 x 1.5 = 4.50.
  const QList<HistoryRow> rows = SalesHistoryMapper::invoiceItemRows(invoice(
      QStringLiteral("1"), Json{{"items",
                                 {{{"id", 4}, {"product_name", "Tea"}, {"price", 2}, {"total", 0}},
                                  {{"product_id", 8}, {"qty", 2.5}, {"unit_price", "4"}, {"line_total", 10}},
                                  {{"quantity", 3}, {"price", 1.5}, {"price_before_tax", 1.3}}}}}));
  // Stops the test here if a line is lost, since the checks below index the list.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].value("id"), "4");
  EXPECT_EQ(rows[0].value("quantity"), "1");
  EXPECT_EQ(rows[0].value("total"), "2.00");
  EXPECT_EQ(rows[1].value("id"), "8");
  // A whole quantity prints without decimals, a broken one with two.
  EXPECT_EQ(rows[1].value("quantity"), "2.50");
  EXPECT_EQ(rows[1].value("total"), "10.00");
  EXPECT_EQ(rows[2].value("quantity"), "3");
  EXPECT_EQ(rows[2].value("totalBeforeDiscount"), "3.90");
  // A missing id stays empty, whereas a missing name becomes the dash.
  EXPECT_EQ(rows[2].value("id"), "");
  EXPECT_EQ(rows[2].value("name"), kHistoryDash);
}

TEST(HistoryRowsTest, FiltersByDocumentNumberUserAndDay) {
  // The zone matters for the day filter: midnight of 6 March in Riyadh is still 21:00 on 5 March
  // in UTC, so counting in UTC days would let the `next` invoice below into 5 March.
  test::ScopedTimeZone zone("Asia/Riyadh");
  const InvoiceRecord a = invoice(QStringLiteral("5"), Json{{"ref", "INV-7001"},
                                                            {"order_number", 777},
                                                            {"created_by", 12},
                                                            {"created_at", "2024-03-05T23:59:00+03:00"}});
  EXPECT_TRUE(SalesHistoryMapper::invoiceMatchesDocumentNumber(a, QStringLiteral("  inv-7 ")));
  // 777 stands only in order_number, and this invoice has a ref, so the search does not find it.
  EXPECT_FALSE(SalesHistoryMapper::invoiceMatchesDocumentNumber(a, QStringLiteral("777")));
  EXPECT_TRUE(SalesHistoryMapper::invoiceMatchesUser(a, QStringLiteral("12")));
  EXPECT_TRUE(SalesHistoryMapper::invoiceMatchesUser(a, QString()));
  // User ids are compared whole: "1" does not match 12, though 12 starts with it.
  EXPECT_FALSE(SalesHistoryMapper::invoiceMatchesUser(a, QStringLiteral("1")));
  EXPECT_TRUE(SalesHistoryMapper::invoiceMatchesUser(invoice(QStringLiteral("6"), Json{{"user", {{"id", "12"}}}}),
                                                     QStringLiteral("12")));
  const QDate day(2024, 3, 5);
  EXPECT_TRUE(SalesHistoryMapper::invoiceInDateRange(a, day, day));
  const InvoiceRecord next = invoice(QStringLiteral("7"), Json{{"created_at", "2024-03-06T00:00:00+03:00"}});
  EXPECT_FALSE(SalesHistoryMapper::invoiceInDateRange(next, day, day));
  // An invoice without a date passes the range instead of disappearing from the list.
  EXPECT_TRUE(SalesHistoryMapper::invoiceInDateRange(invoice(QStringLiteral("8"), Json::object()), day, day));
}

TEST(HistoryRowsTest, SessionAndLedgerRows) {
  test::ScopedTimeZone zone("UTC");
  struct Case {
    const char* id;
    const char* label;
  };
  // An id that reads as a number is printed as that number, so 007 loses its zeros; other ids keep
  // their text after the #.
  for (const Case& c : {Case{"0", "#0"}, Case{"abc", "#abc"}, Case{"007", "#7"}}) {
    EXPECT_EQ(SalesHistoryMapper::sessionLabel(QString::fromLatin1(c.id)), QString::fromLatin1(c.label));
  }
  const CashierSession open = CashierSession::fromApi(
      Json{{"id", 3}, {"status", "open"}, {"opening_cash", 200}, {"opened_at", "2024-03-05T08:00:00Z"}});
  const HistoryRow session = SalesHistoryMapper::sessionRow(open);
  EXPECT_EQ(session.value("session"), "#3");
  EXPECT_EQ(session.value("closed"), kHistoryDash);
  EXPECT_EQ(session.value("opened"), "5 Mar 2024, 08:00");
  EXPECT_EQ(session.value("openingCash"), "200.00");

  CashierSessionTransaction sale;
  sale.type = QStringLiteral("sale");
  sale.label = QStringLiteral("Sale");
  sale.amount = 1234.5;
  // So small an effect counts as none. A sale then shows the dash, but the opening entry below
  // shows 0.00 for the same value, because its row always states an amount here.
  sale.cashEffect = 0.00005;
  sale.runningCash = 1434.5;
  // The second argument is the entry's place in the list; it makes the row id, "txn-3".
  const HistoryRow saleRow = CashierViewMapper::transactionRow(sale, 3);
  EXPECT_EQ(saleRow.value("rowId"), "txn-3");
  EXPECT_EQ(saleRow.value("cashEffect"), kHistoryDash);
  EXPECT_EQ(saleRow.value("amount"), "1,234.50");
  EXPECT_EQ(saleRow.value("amountTone"), "emphasis");
  EXPECT_EQ(saleRow.value("runningCashTone"), "emphasis");
  CashierSessionTransaction opening;
  opening.type = QStringLiteral("opening");
  opening.cashEffect = 0.00005;
  EXPECT_EQ(CashierViewMapper::transactionRow(opening, 0).value("cashEffect"), "0.00");
  EXPECT_EQ(CashierViewMapper::transactionRow(opening, 0).value("transactionTone"), "emphasis");
  CashierSessionTransaction payOut;
  payOut.cashEffect = -5;
  EXPECT_EQ(CashierViewMapper::transactionRow(payOut, 1).value("cashEffectTone"), "negative");
  EXPECT_EQ(historyQueryDate(QDate(2024, 3, 5)), "2024-03-05");
  // A range of one day still writes both ends.
  EXPECT_EQ(historyRangeLabel({QDate(2024, 3, 5), QDate(2024, 3, 5)}), "05-03-2024 - 05-03-2024");
}

TEST(HistoryRowsTest, ColumnSetsAreTheFixedOnes) {
  EXPECT_EQ(SalesHistoryColumns::documents().size(), 15);
  EXPECT_EQ(SalesHistoryColumns::documentItems().size(), 11);
  EXPECT_EQ(CashierViewColumns::sessions().size(), 8);
  EXPECT_EQ(CashierViewColumns::transactions().size(), 9);
  EXPECT_TRUE(SalesHistoryColumns::documents().first().centered);
  EXPECT_TRUE(SalesHistoryColumns::documents().last().numeric);
}

// Presets are counted in calendar days from today.
TEST(HistoryPeriodTest, PresetsOnASundayTheFirstOfMarchAndNewYear) {
  using P = HistoryPredefinedPeriod;
  struct Case {
    QDate today;
    P period;
    QDate start;
    QDate end;
  };
  // Weeks start on Sunday, so on Sunday 10 March this week is a single day and last week runs from
  // the 3rd to the 9th. The "this" presets end today, not at the end of the period; the "last"
  // ones cover whole periods. The first of March tries a leap and a common February, and New
  // Year's Day has to step back into 2023.
  const Case cases[] = {
      {QDate(2024, 3, 10), P::thisWeek, QDate(2024, 3, 10), QDate(2024, 3, 10)},  // a Sunday
      {QDate(2024, 3, 10), P::lastWeek, QDate(2024, 3, 3), QDate(2024, 3, 9)},
      {QDate(2024, 3, 13), P::thisWeek, QDate(2024, 3, 10), QDate(2024, 3, 13)},  // a Wednesday
      {QDate(2024, 3, 1), P::lastMonth, QDate(2024, 2, 1), QDate(2024, 2, 29)},
      {QDate(2023, 3, 1), P::lastMonth, QDate(2023, 2, 1), QDate(2023, 2, 28)},
      {QDate(2024, 1, 1), P::lastMonth, QDate(2023, 12, 1), QDate(2023, 12, 31)},
      {QDate(2024, 1, 1), P::yesterday, QDate(2023, 12, 31), QDate(2023, 12, 31)},
      {QDate(2024, 1, 1), P::lastYear, QDate(2023, 1, 1), QDate(2023, 12, 31)},
      {QDate(2024, 5, 7), P::thisYear, QDate(2024, 1, 1), QDate(2024, 5, 7)},
      {QDate(2024, 5, 7), P::thisMonth, QDate(2024, 5, 1), QDate(2024, 5, 7)},
  };
  for (const Case& c : cases) {
    const HistoryDateRange range = historyPredefinedRange(c.period, c.today);
    EXPECT_EQ(range.start, c.start) << c.today.toString(Qt::ISODate).toStdString() << " " << int(c.period);
    EXPECT_EQ(range.end, c.end) << c.today.toString(Qt::ISODate).toStdString() << " " << int(c.period);
  }
}

// The night the clocks go forward has 23 hours: midnight minus 24 hours lands on the day before yesterday.
TEST(HistoryPeriodTest, YesterdayAfterTheClockChangeIsTheDayBefore) {
  test::ScopedTimeZone zone("Europe/Berlin");
  // Half past midnight in Berlin is 22:30 UTC on 31 March. The zone has to be set first, since
  // Qt::LocalTime is converted with it. Taking 24 hours off this instant would give 23:30 on 30
  // March.
  FakeClock clock(QDateTime(QDate(2024, 4, 1), QTime(0, 30), Qt::LocalTime).toUTC());
  ScopedClockOverride override(clock);
  const QDate today = historyToday();
  ASSERT_EQ(today, QDate(2024, 4, 1));
  const HistoryDateRange range = historyPredefinedRange(HistoryPredefinedPeriod::yesterday, today);
  EXPECT_EQ(range.start, QDate(2024, 3, 31));
  EXPECT_EQ(range.end, QDate(2024, 3, 31));
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// The page filters through prepared rows; they must pass exactly the invoices the state's filter passes.
TEST(SalesHistoryIndexTest, FiltersAsTheState) {
  test::ScopedTimeZone zone("UTC");
  SalesHistoryState state;
  // The steps of 3 and 4 mix owners, days and gaps: every third invoice is user 21's, every fourth
  // has no date, and the others fall on 3, 4 or 5 March. The refs run from R100 to R111, so " r10
  // " fits the first ten only.
  for (int i = 0; i < 12; ++i) {
    Json raw{{"ref", (std::string("R").append(std::to_string(100 + i)))}, {"user_id", i % 3 == 0 ? 21 : 1}, {"total", 10 + i}};
    if (i % 4 != 0) raw["created_at"] = QStringLiteral("2024-03-0%1T10:00:00Z").arg(3 + i % 3).toStdString();
    if (i == 5) raw["order_number"] = "ORD-9";
    state.invoices.append(InvoiceRecord{QString::number(i + 1), raw});
  }
  state.currentUserId = QStringLiteral("1");
  SalesHistoryIndex index;
  index.update(state.invoices);
  const QDate day(2024, 3, 4);
  const SalesHistoryFilters cases[] = {
      {},
      {.documentNumber = QStringLiteral(" r10 ")},
      {.documentNumber = QStringLiteral("ord-9")},
      {.dateRange = HistoryDateRange{day, day}},
      {.dateRange = HistoryDateRange{day, day}, .showAllUsers = false},
      {.documentNumber = QStringLiteral("1"), .showAllUsers = false},
  };
  for (const SalesHistoryFilters& filters : cases) {
    // The state reads its own filters and user id, while the index is handed both, so the same
    // values have to reach each side.
    state.filters = filters;
    QStringList expected;
    double expectedTotal = 0;
    for (const InvoiceRecord& invoice : state.filteredInvoices()) expected << invoice.id;
    expectedTotal = state.invoicesTotal();
    QStringList actual;
    double total = 0;
    // The numbers returned are positions in the list given to update(); row() and total() take the
    // same positions.
    for (int i : index.matching(filters, state.currentUserId)) {
      actual << index.row(i).value(QStringLiteral("rowId"));
      total += index.total(i);
    }
    // Lists compare by order as well, so the index must also keep the state's order.
    EXPECT_EQ(actual, expected) << filters.documentNumber.toStdString();
    EXPECT_DOUBLE_EQ(total, expectedTotal);
  }
}

}  // namespace
}  // namespace orvo
