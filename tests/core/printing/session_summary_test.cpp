/*
 * Checks the tagged receipt text built for a cashier session. A session that carries a usable
 * print block from the back end is rendered from that block, and otherwise from its own figures
 * and cash movements. The fixture pins the time zone and the clock, which the local layout depends
 * on for its dates and durations. Most cases are table rows whose name is printed on failure. The
 * last test covers finding the block inside the reply to closing a session and needs neither zone
 * nor clock.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/models/cashier_session.h"
#include "core/printing/session_summary_receipt.h"
#include "platform/async/fake_clock.h"
#include "printing_test_helpers.h"
#include "support/scoped_time_zone.h"
#include "support/test_paths.h"

namespace orvo {
namespace {

using namespace session_summary;
using test::json;

// Every movement gets id 1, so the cases here cannot tell movements apart by id. Leaving out the
// note keeps it as nullopt, which differs from an empty note.
CashMovement movementOf(const char* type, double amount, std::optional<QString> note = std::nullopt) {
  CashMovement movement;
  movement.id = 1;
  movement.type = QString::fromLatin1(type);
  movement.amount = amount;
  movement.note = std::move(note);
  return movement;
}

QString golden(const char* name) {
  QFile file(test::sourcePath(QStringLiteral("tests/core/printing/golden/") + QString::fromLatin1(name)));
  // An unreadable file yields a text that names it, so the comparison fails showing which golden
  // is missing instead of a difference against an empty string.
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing golden %1>").arg(QString::fromLatin1(name));
  return QString::fromUtf8(file.readAll());
}

class SessionSummaryTest : public ::testing::Test {
protected:
  // The expected texts are in Riyadh time, three hours ahead of UTC, so without this they would
  // depend on the zone of the machine running the tests.
  test::ScopedTimeZone zone_{"Asia/Riyadh"};
  FakeClock clock_{QDateTime(QDate(2025, 3, 5), QTime(11, 7), Qt::UTC)};  // 2:07 PM in Riyadh
};

TEST_F(SessionSummaryTest, TheLocalLayoutOfASession) {
  // Amounts come as numbers, as strings with or without a thousands comma, and as null. The
  // expected cash agrees with the drawer: 200 + 1250.50 + 50 - 40 = 1460.50, with the card sales
  // left out. With no closing time, the session has been open 3h 5m at the fixture's clock.
  const CashierSession session = CashierSession::fromApi(json(R"({
    "id": 42, "opened_at": "2025-03-05T08:02:00Z", "cash_sales": "1,250.50", "card_sales": 300, "cash_in": 50,
    "opening_cash": 200, "cash_refunds": null, "cash_out": "40", "expected_cash": 1460.5})"));
  // Covers a note padded with spaces, an amount that is already negative, and a type that is
  // neither pay in nor pay out and has no note.
  const QList<CashMovement> movements = {movementOf("pay_in", 50, QStringLiteral(" Float top-up ")),
                                         movementOf("pay_out", -40, QStringLiteral("Ice")), movementOf("adjust", 5)};
  EXPECT_EQ(buildSessionSummaryTaggedTextForPrint(movements, session, clock_), golden("session_summary.txt"));
}

TEST_F(SessionSummaryTest, LocalLayoutLines) {
  struct Case {
    const char* name;
    Json record;
    QList<CashMovement> movements;
    QStringList present;
    QStringList absent;
  };
  // The closing time is taken from closed_at or ends_at: 20:50 to 22:15 UTC gives 1h 25m, though
  // in Riyadh it crosses midnight. An ended_at before the opening is passed over for the clock, so
  // 09:00 to 11:07 gives 2h 7m. An opening in the future stops at 0h 0m and never goes negative.
  const Case cases[] = {
      {"no movement, no card sales, no opening time, an id that is not a number",
       json(R"({"id": "S-1", "card_sales": 0})"),
       {},
       {QStringLiteral("[C]<b>DRAWER MOVEMENTS</b>\n[L]<b>No pay in / pay out yet.</b>\n"),
        QStringLiteral("[L]<b>Session ID: 0</b>"), QStringLiteral("[L]<b>Session started: —</b>"),
        QStringLiteral("[L]<b>Active duration: —</b>")},
       {QStringLiteral("Card sales")}},
      {"closed across midnight", json(R"({"id": 7, "opened_at": "2025-03-04T20:50:00Z", "closed_at": "2025-03-04T22:15:00Z"})"),
       {},
       {QStringLiteral("[L]<b>Active duration: 1h 25m</b>"), QStringLiteral("[L]<b>Session started: Mar 4, 2025 11:50 PM</b>")},
       {}},
      {"a closing time before the opening: the time open so far", json(R"({"id": 7, "opened_at": "2025-03-05T09:00:00Z", "ended_at": "2025-03-05T08:00:00Z"})"),
       {},
       {QStringLiteral("[L]<b>Active duration: 2h 7m</b>")},
       {}},
      {"opened in the future", json(R"({"id": 7, "opened_at": "2025-03-06T09:00:00Z"})"),
       {},
       {QStringLiteral("[L]<b>Active duration: 0h 0m</b>")},
       {}},
      {"midnight and noon", json(R"({"id": 7, "opened_at": "2025-03-04T21:00:00Z", "ends_at": "2025-03-05T09:00:00Z"})"),
       {},
       {QStringLiteral("Session started: Mar 5, 2025 12:00 AM"), QStringLiteral("Active duration: 12h 0m")},
       {}},
  };
  for (const Case& c : cases) {
    const QString text = buildSessionSummaryTaggedTextForPrint(c.movements, CashierSession::fromApi(c.record), clock_);
    for (const QString& line : c.present) EXPECT_TRUE(text.contains(line)) << c.name << "\n" << text.toStdString();
    for (const QString& line : c.absent) EXPECT_FALSE(text.contains(line)) << c.name << "\n" << text.toStdString();
  }
  // Noon is the edge of the 12-hour clock: it must read 12 PM, not 0 PM or 12 AM.
  EXPECT_EQ(formatPrintDateTime(QDateTime(QDate(2025, 3, 5), QTime(12, 0))), QStringLiteral("Mar 5, 2025 12:00 PM"));
}

TEST_F(SessionSummaryTest, TheBackEndsPrintBlock) {
  // A line's label may be under title, label or name, and its value may be a number or absent. The
  // blank label, the entry that is not an object, the empty started_at and the null duration must
  // leave no line behind, and the section with neither title nor lines must not add a rule.
  const Json block = json(R"({
    "title": " Shift report ", "printed_at": "2025-03-05 14:07", "started_at": "", "shift": "Morning", "duration": null,
    "sections": [
      {"title": "Sales", "lines": [{"title": "Cash sales", "value": "SAR 1,250.50"}, {"label": "Invoices", "value": 12},
                                   {"name": "Returns"}, {"label": " ", "value": "9"}, "bad"]},
      {"title": "", "lines": []},
      {"title": "", "lines": [{"label": "Expected cash", "value": "SAR 1,460.50"}]}
    ]})");
  const QString rule = QStringLiteral("[C]") + QString(32, u'-');
  const QStringList expected = {
      QStringLiteral("[C]<b>Shift report</b>"), rule,
      QStringLiteral("[L]<b>Session ID: 42</b>"), QStringLiteral("[L]<b>Printed: 2025-03-05 14:07</b>"),
      QStringLiteral("[L]<b>Shift: Morning</b>"), rule,
      QStringLiteral("[C]<b>Sales</b>"), QStringLiteral("[L]<b>Cash sales: SAR 1,250.50</b>"),
      QStringLiteral("[L]<b>Invoices: 12</b>"), QStringLiteral("[L]<b>Returns</b>"), rule,
      QStringLiteral("[L]<b>Expected cash: SAR 1,460.50</b>"), rule,
      QStringLiteral("[C]End of summary"),
  };
  // The session id is passed in separately because the block has none. join puts line breaks only
  // between lines, so the three at the end are added here.
  EXPECT_EQ(buildSessionSummaryTaggedTextFromApiPrint(block, 42), expected.join(u'\n') + QStringLiteral("\n\n\n"));

  // The session's card sales go in after its cash sales line, unless the block names card sales itself.
  Json record = json(R"({"id": 42, "card_sales": 80.5})");
  record["print"] = block;
  const QString withCard = buildSessionSummaryTaggedTextForPrint({}, CashierSession::fromApi(record), clock_);
  EXPECT_TRUE(withCard.contains(QStringLiteral("[L]<b>Cash sales: SAR 1,250.50</b>\n[L]<b>Card sales: SAR 80.50</b>\n"
                                               "[L]<b>Invoices: 12</b>")))
      << withCard.toStdString();

  struct Case {
    const char* name;
    QString text;
    double card;
    QString result;
  };
  const QString cashLine = QStringLiteral("[L]<b>Cash sales: SAR 1.00</b>\n");
  const QString card = QStringLiteral("[L]<b>Card sales: SAR 2.00</b>\n");
  const QString arabicCash = QStringLiteral("[L]<b>مبيعات نقدية: 1</b>\n");
  // The cash sales line wins over the SALES heading when both are there, and headings and labels
  // match in either case. Text with no such place, text that already names card sales in English
  // or Arabic, and a zero amount must come back unchanged.
  const Case cards[] = {
      {"after the cash sales line", QStringLiteral("[C]<b>SALES</b>\n") + cashLine + QStringLiteral("x\n"), 2,
       QStringLiteral("[C]<b>SALES</b>\n") + cashLine + card + QStringLiteral("x\n")},
      {"after an Arabic cash sales line", QStringLiteral("a\n") + arabicCash, 2, QStringLiteral("a\n") + arabicCash + card},
      {"after the SALES heading", QStringLiteral("[C]<b>sales</b>\nx\n"), 2, QStringLiteral("[C]<b>sales</b>\n") + card + QStringLiteral("x\n")},
      {"nowhere to go", QStringLiteral("x\n"), 2, QStringLiteral("x\n")},
      {"named already", QStringLiteral("[L]<b>CARD SALES: 9</b>\n") + cashLine, 2, QStringLiteral("[L]<b>CARD SALES: 9</b>\n") + cashLine},
      {"named in Arabic", QStringLiteral("مبيعات البطاقة\n") + cashLine, 2, QStringLiteral("مبيعات البطاقة\n") + cashLine},
      {"no card sales", cashLine, 0, cashLine},
  };
  for (const Case& c : cards) EXPECT_EQ(ensureCardSalesInTaggedText(c.text, c.card), c.result) << c.name;
}

TEST_F(SessionSummaryTest, BlocksThatGiveNoSummary) {
  struct Case {
    const char* name;
    Json block;
    bool printable;
  };
  // A shift alone does not make a summary, while a sections list does even when empty, and so does
  // printed_at beside a null title.
  const Case cases[] = {
      {"not an object", json(R"([1])"), false},
      {"nothing usable", json(R"({"shift": "Morning", "sections": null})"), false},
      {"only an empty sections list", json(R"({"sections": []})"), true},
      {"only a title", json(R"({"title": null, "printed_at": "today"})"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildSessionSummaryTaggedTextFromApiPrint(c.block, 0).has_value(), c.printable) << c.name;
  }
  const QString rule = QStringLiteral("[C]") + QString(32, u'-');
  // An id of 0 prints no session line here, unlike the local layout, which prints "Session ID: 0".
  // The missing title falls back to SESSION SUMMARY, and the two rules meet because nothing stands
  // between them.
  EXPECT_EQ(buildSessionSummaryTaggedTextFromApiPrint(json(R"({"sections": []})"), 0),
            QStringLiteral("[C]<b>SESSION SUMMARY</b>\n") + rule + u'\n' + rule + QStringLiteral("\n[C]End of summary\n\n\n"));

  // A session whose block gives nothing prints the local layout.
  const QString local = buildSessionSummaryTaggedTextForPrint(
      {}, CashierSession::fromApi(json(R"({"id": 3, "print": {"shift": "x"}})")), clock_);
  // This heading belongs to the local layout, so finding it shows that the block was not used.
  EXPECT_TRUE(local.contains(QStringLiteral("[C]<b>DRAWER MOVEMENTS</b>")));
}

TEST(ClosePrintPayloadTest, WhereTheBlockIs) {
  struct Case {
    const char* name;
    Json body;
    std::optional<Json> block;
  };
  // The outermost print object wins, and a print that is only text is skipped in favour of the one
  // under data. Without any print, data itself counts as the block when its title is a string or
  // it has lines, even empty ones. A title of 5 does not qualify, so a plain session is not taken
  // for a block.
  const Case cases[] = {
      {"print", json(R"({"print": {"title": "A"}, "data": {"print": {"title": "B"}}})"), json(R"({"title": "A"})")},
      {"data print", json(R"({"print": "text", "data": {"print": {"title": "B"}}})"), json(R"({"title": "B"})")},
      {"data data print", json(R"({"data": {"data": {"print": {"title": "C"}}}})"), json(R"({"title": "C"})")},
      {"data with a title", json(R"({"data": {"title": "D", "id": 1}})"), json(R"({"title": "D", "id": 1})")},
      {"data with lines", json(R"({"data": {"lines": []}})"), json(R"({"lines": []})")},
      {"data of a session", json(R"({"data": {"id": 1, "title": 5}})"), std::nullopt},
      {"nothing", json(R"({"message": "Closed."})"), std::nullopt},
      {"not an object", json(R"("closed")"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(extractCloseSessionPrintPayload(c.body), c.block) << c.name;
}

}  // namespace
}  // namespace orvo
