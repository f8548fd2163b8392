/*
 * Covers the daily sales receipt from the report's JSON body to the tagged text sent for printing.
 * A body is first read into a payload with defaults for what it lacks, and the payload is then
 * laid out for a number of columns, with labels cut and titles wrapped to fit. The tests check the
 * reading, the layout of a single line, the width limit over whole reports, one complete report,
 * and the small text and amount helpers these rest on.
 */
#include <gtest/gtest.h>

#include "core/models/daily_sales_summary_payload.h"
#include "core/printing/daily_sales_summary_receipt.h"
#include "core/printing/esc_pos_tagged_text.h"
#include "printing_test_helpers.h"

namespace orvo {
namespace {

using namespace daily_summary;
using test::json;

// Starts from what an empty body yields, so the headings hold their defaults and a test has to
// state only the sections it is about.
DailySalesSummaryPayload payloadOf(QList<DailySalesSummarySection> sections) {
  DailySalesSummaryPayload payload = pickDailySalesSummaryPayload(Json::object());
  payload.sections = std::move(sections);
  return payload;
}

// The names, date and shift given here are fallbacks. The whole report below prints "Olive Court"
// because its branch is empty, but keeps its own cashier "Sara" instead of "Amal".
QString build(const DailySalesSummaryPayload& payload, int width) {
  return buildDailySalesSummaryTaggedText(payload, width, QStringLiteral("Olive Court"), QStringLiteral("Amal"),
                                          QStringLiteral("2025-03-05"), QStringLiteral("Morning"));
}

// Texts are trimmed, and a blank or null one gives way to the default. The sections come from the
// first candidate that is a list with something in it, so an empty "sections" or an object under
// "summary" is passed over. Entries that are not objects are dropped, as are a line with neither
// label nor value and a section with neither title nor lines; "Due" stays, with an empty value.
// For a line's label, title is preferred to label.
TEST(DailySummaryPayloadTest, ReadingTheReportBody) {
  struct Case {
    const char* name;
    Json body;
    DailySalesSummaryPayload payload;
  };
  const Case cases[] = {
      {"no section list: the defaults", json(R"({"branch": " Olive ", "title": "  ", "cashier": null})"),
       {QStringLiteral("SALES REPORT"), QStringLiteral("Olive"), QString(), QStringLiteral("Full Day"), QStringLiteral("Cashier"), {}}},
      {"not an object", json(R"([{"title": "Sales", "lines": []}])"),
       {QStringLiteral("SALES REPORT"), QString(), QString(), QStringLiteral("Full Day"), QStringLiteral("Cashier"), {}}},
      {"an empty sections list gives way to report",
       json(R"({"title": "Daily", "shift": 2, "sections": [], "report": [
                 {"title": " Payments ", "lines": [{"label": "Cash", "value": " 100.00 SAR "}, {"name": "Card", "value": 50},
                                                  {"title": "", "value": ""}, "text", {"label": "Due"}]},
                 {"title": "", "lines": []}, 7]})"),
       {QStringLiteral("Daily"), QString(), QString(), QStringLiteral("2"), QStringLiteral("Cashier"),
        {{QStringLiteral("Payments"),
          {{QStringLiteral("Cash"), QStringLiteral("100.00 SAR")}, {QStringLiteral("Card"), QStringLiteral("50")},
           {QStringLiteral("Due"), QString()}}}}}},
      {"a section without a title keeps its lines; data is the last candidate",
       json(R"({"summary": {"title": "x"}, "data": [{"lines": [{"title": "Net", "label": "ignored", "value": "5"}]}]})"),
       {QStringLiteral("SALES REPORT"), QString(), QString(), QStringLiteral("Full Day"), QStringLiteral("Cashier"),
        {{QString(), {{QStringLiteral("Net"), QStringLiteral("5")}}}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pickDailySalesSummaryPayload(c.body), c.payload) << c.name;
}

// The currency is stripped first and a missing amount prints as 0.00. The label then gets the
// width less the amount and a gap of two: for 32 columns and "1,250.00" that is 32 - 8 - 2 = 22,
// filled by 19 letters and three dots. With 4 columns left the label still shares the line as
// "G...", with 2 it moves to a line of its own. An amount wider than the paper is printed whole,
// without padding.
TEST(DailySummaryLayoutTest, ALabelAndItsAmount) {
  struct Case {
    QString label;
    QString value;
    int width;
    QStringList lines;
  };
  const Case cases[] = {
      {QStringLiteral("Cash"), QStringLiteral("1,250.00 SAR"), 32, {QStringLiteral("Cash") + QString(20, u' ') + QStringLiteral("1,250.00")}},
      {QStringLiteral("Card"), QString(), 32, {QStringLiteral("Card") + QString(24, u' ') + QStringLiteral("0.00")}},
      {QStringLiteral("Card"), QStringLiteral("  12.5   sar "), 24, {QStringLiteral("Card") + QString(16, u' ') + QStringLiteral("12.5")}},
      // Cut to the room the amount and a gap of two leave: exactly the paper's columns.
      {QStringLiteral("Cash sales of the whole branch today"), QStringLiteral("1,250.00"), 32,
       {QStringLiteral("Cash sales of the w...  1,250.00")}},
      {QStringLiteral("Cash sales of the whole branch today"), QStringLiteral("99.00"), 24,
       {QStringLiteral("Cash sales of ...  99.00")}},
      // An amount too long to share its line: the label above, the amount right-aligned below.
      {QStringLiteral("Grand total"), QStringLiteral("123,456,789,012,345,678.00"), 24,
       {QStringLiteral("Grand total"), QStringLiteral("123,456,789,012,345,678.00")}},
      {QStringLiteral("Grand total"), QStringLiteral("1,123,456,789,012.00"), 24,
       {QStringLiteral("Grand total"), QStringLiteral("    1,123,456,789,012.00")}},
      {QStringLiteral("Grand total"), QStringLiteral("123,456,789,012.00"), 24, {QStringLiteral("G...  123,456,789,012.00")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lineLeftRight(c.label, c.value, c.width), c.lines) << c.label.toStdString() << " " << c.value.toStdString();
  }
}

// Uses a title and labels longer than the narrow papers, so that both the wrapping and the cutting
// are exercised at every width.
TEST(DailySummaryLayoutTest, EveryLineFitsThePaper) {
  const DailySalesSummaryPayload payload = payloadOf(
      {{QStringLiteral("Sales summary of the whole branch on this very long day"),
        {{QStringLiteral("Gross sales including value added tax"), QStringLiteral("12,345.67 SAR")},
         {QStringLiteral("Discounts granted to loyal customers"), QStringLiteral("0.50")},
         {QStringLiteral("Invoices"), QStringLiteral("3")}}},
       {QStringLiteral("Payments"),
        {{QStringLiteral("Cash received at the counter"), QStringLiteral("1,000.00 SAR")},
         {QStringLiteral("Card"), QStringLiteral("345.67 SAR")}}}});
  for (const int width : {24, 32, 40, 48}) {
    // The tags are removed before measuring, because they take up no columns on paper.
    for (const QString& line : EscPosTaggedText::toPlainLines(build(payload, width))) {
      EXPECT_LE(line.size(), width) << width << ": " << line.toStdString();
    }
  }
}

// Fixes the complete text, so any change to the order of blocks, rules or blank lines shows here.
// The total adds the lines of "Payments" alone: 100 + 50 = 150. The 999 under "Other payments" is
// printed but left out of it, so containing the word is not enough for a section to count.
TEST(DailySummaryLayoutTest, TheWholeReport) {
  const DailySalesSummaryPayload payload = pickDailySalesSummaryPayload(json(R"({
    "title": "Daily sales", "branch": "", "date": "2025-03-05", "shift": "Full Day", "cashier": "Sara",
    "sections": [
      {"title": "Sales", "lines": [{"label": "Invoices", "value": "2"}]},
      {"title": "Payments", "lines": [{"label": "Cash", "value": "100.00 SAR"}, {"label": "Card", "value": "50"}]},
      {"title": "Other payments", "lines": [{"label": "Voucher", "value": "999"}]}
    ]})"));
  const QString rule = QStringLiteral("[L]") + QString(32, u'-');
  // The tags lie outside the count of columns: 14 letters, 12 spaces and 6 characters of amount
  // make up the 32.
  const QString total = QStringLiteral("[L]<b>TOTAL RECEIVED") + QString(12, u' ') + QStringLiteral("150.00</b>");
  const QStringList expected = {
      QStringLiteral("[L]<b>DAILY SALES</b>"), rule,
      QStringLiteral("[L]<b>Branch Name</b>"), QStringLiteral("[L]: Olive Court"),
      QStringLiteral("[L]<b>Date</b>"), QStringLiteral("[L]: 2025-03-05"),
      QStringLiteral("[L]<b>Shift</b>"), QStringLiteral("[L]: Full Day"),
      QStringLiteral("[L]<b>Cashier</b>"), QStringLiteral("[L]: Sara"), rule,
      QStringLiteral("[L]<b>SALES</b>"), rule, QStringLiteral("[L]Invoices") + QString(23, u' ') + QStringLiteral("2"), rule,
      QStringLiteral("[L]<b>PAYMENTS</b>"), rule,
      QStringLiteral("[L]Cash") + QString(22, u' ') + QStringLiteral("100.00"),
      QStringLiteral("[L]Card") + QString(26, u' ') + QStringLiteral("50"), rule,
      QStringLiteral("[L]<b>OTHER PAYMENTS</b>"), rule, QStringLiteral("[L]Voucher") + QString(22, u' ') + QStringLiteral("999"), rule,
      rule, total, rule, total, rule,
      QStringLiteral("[L] "), QStringLiteral("[L] "),
  };
  // The last line ends in a newline too, which join does not add.
  EXPECT_EQ(build(payload, 32), expected.join(u'\n') + u'\n');
}

// Widths outside the supported range are pulled to its ends, so 10 is laid out as 24 columns and
// 60 as 48, while 40 is used as given.
TEST(DailySummaryLayoutTest, WidthsTitlesAndPaymentSections) {
  struct Case {
    const char* name;
    int width;
    int rule;
  };
  const Case widths[] = {{"narrow", 10, 24}, {"wide", 60, 48}, {"80 mm", 40, 40}};
  for (const Case& c : widths) {
    EXPECT_TRUE(build(payloadOf({}), c.width).contains(QStringLiteral("[L]") + QString(c.rule, u'-') + u'\n')) << c.name;
    // Together with the line above this fixes the exact length: a rule of that many dashes exists
    // and no longer one does.
    EXPECT_FALSE(build(payloadOf({}), c.width).contains(QString(c.rule + 1, u'-'))) << c.name;
  }
  // Paper sizes fall into steps rather than scaling evenly: 58 and 70 share 32 columns.
  EXPECT_EQ(columnsForPaper(52), 24);
  EXPECT_EQ(columnsForPaper(58), 32);
  EXPECT_EQ(columnsForPaper(70), 32);
  EXPECT_EQ(columnsForPaper(80), 40);

  // A long title wraps onto bold lines; an empty one prints as a blank line.
  const QString text = build(payloadOf({{QStringLiteral("Payments by method and by terminal of the branch"), {}},
                                        {QString(), {{QStringLiteral("x"), QStringLiteral("1")}}}}),
                             24);
  EXPECT_TRUE(text.contains(QStringLiteral("[L]<b>PAYMENTS BY METHOD AND</b>\n[L]<b>BY TERMINAL OF THE</b>\n[L]<b>BRANCH</b>\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\n[L]<b></b>\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("TOTAL RECEIVED")));  // a payment section without lines adds nothing
  // A word longer than the width is split into full pieces, and its remainder shares a line with
  // the next word: "QRST xy" takes 7 of the 8 columns.
  EXPECT_EQ(wrapPlainToWidth(QStringLiteral("ABCDEFGHIJKLMNOPQRST xy"), 8),
            (QStringList{QStringLiteral("ABCDEFGH"), QStringLiteral("IJKLMNOP"), QStringLiteral("QRST xy")}));
  EXPECT_EQ(wrapPlainToWidth(QStringLiteral("ABCDEFGHIJ"), 6), QStringList{QStringLiteral("ABCDEF")});
  // Blank text still yields one empty line, which is why a section without a title prints an empty
  // bold line instead of nothing.
  EXPECT_EQ(wrapPlainToWidth(QStringLiteral("  "), 30), QStringList{QString()});
}

// Only a currency word at the end is removed, in whatever case; "SAR 12" keeps its prefix, and the
// number is still read as 12. Thousands commas stay in the printed form and are ignored when the
// amount is added up. A text without digits counts as 0 but is printed unchanged.
TEST(DailySummaryLayoutTest, AmountsAsTheBackEndWritesThem) {
  struct Case {
    QString text;
    QString normalised;
    double amount;
  };
  const Case cases[] = {
      {QStringLiteral(" 1,250.00  SAR"), QStringLiteral("1,250.00"), 1250},
      {QStringLiteral("SAR 12"), QStringLiteral("SAR 12"), 12},
      {QStringLiteral("  "), QStringLiteral("0.00"), 0},
      {QStringLiteral("-5.5 sar"), QStringLiteral("-5.5"), -5.5},
      {QStringLiteral("free"), QStringLiteral("free"), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalizeAmount(c.text), c.normalised) << c.text.toStdString();
    EXPECT_DOUBLE_EQ(parseAmount(normalizeAmount(c.text)), c.amount) << c.text.toStdString();
  }
  // Three columns leave no room for letters beside the dots, so the text is simply cut. Five
  // columns hold two letters and the dots, and a text that already fits is left alone.
  EXPECT_EQ(fitText(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
  EXPECT_EQ(fitText(QStringLiteral("abcdef"), 5), QStringLiteral("ab..."));
  EXPECT_EQ(fitText(QStringLiteral("abc"), 5), QStringLiteral("abc"));
}

}  // namespace
}  // namespace orvo
