/*
 * Checks how cashier sessions, cash movements and ledger rows are read from answers that vary in
 * spelling, value types and nesting. CashierSession::fromApi fills the fields and also keeps the
 * raw record; lifecycle, terminal, movements and ledger are then asked of the session.
 * PosSessionInfo is built from a session and turns missing names into a dash for display. Ledger
 * rows come from the transactions, or from the cash movements put after a row for the opening
 * cash.
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "core/models/cash_movement.h"
#include "core/models/cashier_session.h"
#include "core/models/cashier_session_transaction.h"
#include "core/models/pos_session_info.h"

namespace orvo {
namespace {

using Lifecycle = CashierSessionLifecycleStatus;

CashierSession session(const char* json) { return CashierSession::fromApi(Json::parse(json)); }

TEST(CashierSessionLifecycle, StatusWordThenFlagThenClosingTime) {
  // A known status word decides alone, so "completed" closes a session even with is_open set to 1.
  // An unknown word such as "paused" passes the decision to the flag, and a flag that cannot be
  // read, such as "yes", passes it on to the closing time. A null or unreadable closing time
  // counts as none, and a session with no evidence at all is open.
  const struct {
    const char* json;
    Lifecycle expected;
  } cases[] = {
      {R"({"status": "ACTIVE "})", Lifecycle::open},
      {R"({"status": "completed", "is_open": 1})", Lifecycle::closed},
      {R"({"status": "ended"})", Lifecycle::closed},
      {R"({"status": "paused", "is_open": 1})", Lifecycle::open},
      {R"({"status": "paused", "is_open": false})", Lifecycle::closed},
      {R"({"session_status": "close"})", Lifecycle::closed},
      {R"({"is_open": "0"})", Lifecycle::closed},
      {R"({"is_open": "yes", "closed_at": "2024-01-02T10:00:00Z"})", Lifecycle::closed},
      {R"({"closed_at": null})", Lifecycle::open},
      {R"({"ended_at": "2024-01-02T10:00:00+03:00"})", Lifecycle::closed},
      {R"({"closedAt": "not a time"})", Lifecycle::open},
      {R"({})", Lifecycle::open},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(session(c.json).lifecycleStatus(), c.expected) << c.json;
  }
}

TEST(CashierSessionDates, EpochCountsAndIsoTexts) {
  const QDateTime instant = QDateTime::fromString(QStringLiteral("2024-03-01T20:30:00Z"), Qt::ISODate);
  // Counts above 1000000000000 are milliseconds: 1709325000000 is divided by 1000 and gives
  // 1709325000 seconds, 20:30 UTC on 1 March 2024. Texts are tried as a date before they are read
  // as a count, which is why "20240309" is a day while "20241309" is seconds. 1e300 must be
  // refused before it is converted, as turning a double that large into an integer is undefined in
  // C++.
  const struct {
    Json value;
    std::optional<QDateTime> expected;
  } cases[] = {
      {1709325000, instant},                                  // ten digits: seconds
      {1709325000000LL, instant},                             // thirteen digits: milliseconds
      {"1709325000", instant},                                // a text that reads as a number
      {" 1710000112 ", QDateTime::fromSecsSinceEpoch(1710000112, Qt::UTC)},  // no date without a signed year
      {"20240309", QDateTime(QDate(2024, 3, 9), QTime(0, 0))},  // an ISO 8601 basic date, in local time
      {" 20240301T203000Z ", instant},                           // and a basic date and time
      {"20241309", QDateTime::fromSecsSinceEpoch(20241309, Qt::UTC)},  // no month 13: an epoch count
      {"1710000112000", QDateTime::fromSecsSinceEpoch(1710000112, Qt::UTC)},
      {1709325000.75, instant.addMSecs(750)},                 // seconds with a fraction
      {1000000000000LL, QDateTime::fromMSecsSinceEpoch(1000000000000LL * 1000, Qt::UTC)},  // the bound is seconds
      {"2024-03-01T23:30:00+03:00", instant},
      {"2024-03-01 20:30:00.000000Z", instant},
      {"  ", std::nullopt},
      {"yesterday", std::nullopt},
      {nullptr, std::nullopt},
      {1e300, std::nullopt},  // beyond every representable time
  };
  // QDateTime compares instants, so an expected value in UTC equals a result in local time. The
  // kind of time returned therefore needs the separate check after the loop.
  for (const auto& c : cases) {
    EXPECT_EQ(CashierSession::parseDateTime(c.value), c.expected) << c.value.dump();
  }
  // Epoch counts are local times; the instant is the same.
  EXPECT_EQ(CashierSession::parseDateTime(Json(1709325000))->timeSpec(), Qt::LocalTime);
}

TEST(CashierSessionFromApi, ResourceObjectKeepsAttributesAndOuterId) {
  // raw holds the attributes with the outer id added, and not the envelope: neither type nor
  // attributes remains as a member.
  const CashierSession onlyStatus = session(R"({"id": "17", "type": "cashier-sessions", "attributes": {"status": "open"}})");
  EXPECT_EQ(onlyStatus.id, "17");
  EXPECT_EQ(onlyStatus.raw, Json::parse(R"({"status": "open", "id": "17"})"));

  const CashierSession ownId = session(R"({"id": 17, "attributes": {"id": 99, "opening_cash": "150.5",
      "business_shift": {"id": 3, "name": " Night "}, "session_status": "closed"}})");
  // With two different ids the field takes the inner 99 while raw keeps the outer 17. Code that
  // reads the id from raw may thus get another value than code that uses the field or numericId.
  EXPECT_EQ(ownId.id, "99");
  EXPECT_EQ(ownId.raw["id"], 17);
  EXPECT_EQ(ownId.openingCash, 150.5);
  EXPECT_EQ(ownId.businessShiftId, "3");
  EXPECT_EQ(ownId.businessShiftName(), "Night");
  EXPECT_EQ(ownId.status, "closed");
  EXPECT_EQ(ownId.numericId(), 99);

  // An id that is not a number gives 0 as numericId, and an unreadable opening cash gives no value
  // rather than 0, so it cannot be mistaken for an empty drawer. Members the session does not know
  // stay in raw.
  const CashierSession plain = session(R"({"id": "abc", "opening_cash": "x", "extra": [1]})");
  EXPECT_EQ(plain.numericId(), 0);
  EXPECT_EQ(plain.openingCash, std::nullopt);
  EXPECT_EQ(plain.raw["extra"], Json::array({1}));
  EXPECT_EQ(session(R"({})").id, "");
}

TEST(CashierSessionTerminal, IdNameAndRegisterLabel) {
  // An unreadable pos_terminal_id falls through to the id of the nested terminal, but zero and
  // negative numbers are readable and stop the search: -2.9 is cut to -2 and the nested 5 is not
  // used. Such ids still get a label, yet hasTerminal needs a positive one. The register name is
  // the terminal's trimmed name, else register_name, else the number, else a dash.
  const struct {
    const char* json;
    std::optional<qint64> terminalId;
    QString registerName;
    bool hasTerminal;
  } cases[] = {
      {R"({"pos_terminal_id": "x", "pos_terminal": {"id": "4"}})", 4, "Register #4", true},
      {R"({"pos_terminal_id": 0})", 0, "Register #0", false},
      {R"({"terminal_id": 7})", 7, "Register #7", true},
      {R"({"pos_terminal_id": -2.9, "pos_terminal": {"id": 5}})", -2, "Register #-2", false},
      {R"({"pos_terminal_id": 7, "pos_terminal": {"id": 7, "name": " Front "}})", 7, "Front", true},
      {R"({"pos_terminal_id": 7, "pos_terminal": {"name": "  "}, "register_name": "Till 2"})", 7, "Till 2", true},
      {R"({"pos_terminal": "7"})", std::nullopt, "—", false},
      {R"({})", std::nullopt, "—", false},
  };
  for (const auto& c : cases) {
    const CashierSession s = session(c.json);
    EXPECT_EQ(s.terminalId(), c.terminalId) << c.json;
    const PosSessionInfo info = PosSessionInfo::fromCashierSession(s);
    EXPECT_EQ(info.registerName, c.registerName) << c.json;
    EXPECT_EQ(info.hasTerminal, c.hasTerminal) << c.json;
  }
}

TEST(PosSessionInfoTest, NamesFallBackThroughTheRawRecord) {
  // A cashier_name of spaces counts as missing, so user_name is used, trimmed. The display names
  // come from members of the record when the session has no nested object for them.
  const PosSessionInfo info = PosSessionInfo::fromCashierSession(session(
      R"({"id": "12", "status": "active", "cashier_name": " ", "user_name": " Mona ", "shift_name": "Evening",
          "opened_at": "2024-01-02T06:00:00Z"})"));
  EXPECT_EQ(info.cashier, "Mona");
  EXPECT_EQ(info.shift, "Evening");
  EXPECT_TRUE(info.isOpen);
  EXPECT_EQ(info.cashierSessionId, 12);
  EXPECT_EQ(info.openedAt, QDateTime::fromString(QStringLiteral("2024-01-02T06:00:00Z"), Qt::ISODate));

  // The closing time alone, here given as an epoch count, is enough to show the session as closed.
  // An id that is not a number becomes 0, so 0 stands for no usable id.
  const PosSessionInfo bare = PosSessionInfo::fromCashierSession(session(R"({"id": "s-1", "closed_at": 1700000000})"));
  EXPECT_EQ(bare.cashier, "—");
  EXPECT_EQ(bare.shift, "—");
  EXPECT_FALSE(bare.isOpen);
  EXPECT_EQ(bare.cashierSessionId, 0);
}

TEST(CashMovementFromApi, TypesAmountsAndSides) {
  // The type is lower-cased and its spaces become underscores, while a hyphen stays: "pay-in"
  // keeps its spelling and still counts as money in. Without a type the flags supply one. The side
  // depends on the word as a whole, so a type that merely contains pay_in and cash_out belongs to
  // neither side and is shown as it is. An amount loses its thousands commas, and an unreadable
  // one is 0.
  const struct {
    const char* json;
    QString type;
    double amount;
    bool payIn, payOut;
    QString label;
  } cases[] = {
      {R"({"type": "Cash Out", "amount": "1,250.5"})", "cash_out", 1250.5, false, true, "Cash out"},
      {R"({"movement_type": "in", "value": 5})", "in", 5, true, false, "Cash in"},
      {R"({"type": "pay-in", "amount": 3})", "pay-in", 3, true, false, "Cash in"},
      {R"({"type": "adjustment", "amount": "x"})", "adjustment", 0, false, false, "adjustment"},
      {R"({"is_pay_out": true, "amount": 9})", "pay_out", 9, false, true, "Cash out"},
      {R"({"is_deposit": true, "is_pay_out": "true"})", "pay_in", 0, true, false, "Cash in"},
      {R"({"type": "pay_in_reversal_cash_out"})", "pay_in_reversal_cash_out", 0, false, false,
       "pay_in_reversal_cash_out"},
  };
  for (const auto& c : cases) {
    const CashMovement m = CashMovement::fromApi(Json::parse(c.json));
    EXPECT_EQ(m.type, c.type) << c.json;
    EXPECT_DOUBLE_EQ(m.amount, c.amount) << c.json;
    EXPECT_EQ(m.isPayIn(), c.payIn) << c.json;
    EXPECT_EQ(m.isPayOut(), c.payOut) << c.json;
    EXPECT_EQ(m.displayLabel(), c.label) << c.json;
  }
}

TEST(CashMovementFromApi, IdUserAndNote) {
  // The id comes from outside the attributes. An empty user_name gives way to the nested user's
  // name, which is trimmed, whereas the note taken from description keeps its spaces.
  const CashMovement fromResource = CashMovement::fromApi(Json::parse(
      R"({"id": "8", "attributes": {"type": "pay_in", "user_name": "", "user": {"name": " Sara "},
          "description": " float ", "created_at": "2024-01-02T09:15:00Z"}})"));
  EXPECT_EQ(fromResource.id, 8);
  EXPECT_EQ(fromResource.userName, "Sara");
  EXPECT_EQ(fromResource.note, " float ");
  EXPECT_EQ(fromResource.createdAt, QDateTime::fromString(QStringLiteral("2024-01-02T09:15:00Z"), Qt::ISODate));

  // An id written as 3.0 is a floating-point value in JSON and is not accepted, which leaves 0. A
  // name of spaces becomes absent instead of an empty text.
  const CashMovement sparse = CashMovement::fromApi(Json::parse(R"({"id": 3.0, "created_by_name": "  "})"));
  EXPECT_EQ(sparse.id, 0);
  EXPECT_EQ(sparse.userName, std::nullopt);
  EXPECT_EQ(sparse.note, std::nullopt);
}

TEST(CashierSessionMovements, AbsentDiffersFromEmpty) {
  // No value means the record did not carry the list at all. A null, or something that is not a
  // list, counts as carried but empty, so callers can tell "not sent" from "none".
  EXPECT_EQ(session(R"({})").embeddedCashMovements(), std::nullopt);
  EXPECT_FALSE(session(R"({})").hasEmbeddedCashMovements());
  EXPECT_EQ(session(R"({"cash_movements": null})").embeddedCashMovements(), QList<CashMovement>());
  EXPECT_TRUE(session(R"({"cash_movements": null})").hasEmbeddedCashMovements());
  EXPECT_EQ(session(R"({"transactions": "none"})").embeddedTransactions(), QList<CashierSessionTransaction>());

  // An entry is dropped only when both its id and its amount are 0, or when it is not an object.
  // Of the four, the one with amount 4 and the one with id 2 remain, in their order.
  const std::optional<QList<CashMovement>> kept =
      session(R"({"cash_movements": [{"id": 0, "amount": 0}, {"id": 0, "amount": 4}, {"id": 2, "amount": 0}, 7]})")
          .embeddedCashMovements();
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 2);
  EXPECT_EQ(kept->at(0).amount, 4);
  EXPECT_EQ(kept->at(1).id, 2);
}

TEST(CashierSessionLedger, MovementsBecomeRowsAfterTheOpeningCash) {
  // The record has movements but no transactions, so the ledger is built from the movements. The
  // opening row comes first, takes the session's opening time and has no id, as no movement stands
  // behind it.
  const CashierSession s = session(R"({"opening_cash": 100, "opened_at": "2024-01-02T06:00:00Z",
      "cash_movements": [{"id": 1, "type": "pay_in", "amount": 50, "note": "float"},
                         {"id": 2, "type": "pay_out", "amount": 20}]})");
  const QList<CashierSessionTransaction> rows = s.resolveLedgerTransactions();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].type, "opening");
  EXPECT_EQ(rows[0].label, "Opening Cash");
  EXPECT_EQ(rows[0].id, std::nullopt);
  EXPECT_EQ(rows[0].occurredAt, s.openedAt);
  // The amount is always positive in these rows and the direction is in cashEffect: the pay-out of
  // 20 has the effect -20. Only the opening row carries a running total; the rows made from
  // movements leave it at 0.
  EXPECT_EQ((std::tuple{rows[0].amount, rows[0].cashEffect, rows[0].runningCash}), (std::tuple{100.0, 100.0, 100.0}));
  EXPECT_EQ(rows[1].label, "Cash in");
  EXPECT_EQ(rows[1].note, "float");
  EXPECT_EQ((std::tuple{rows[1].amount, rows[1].cashEffect, rows[1].runningCash}), (std::tuple{50.0, 50.0, 0.0}));
  EXPECT_EQ(rows[2].label, "Cash out");
  EXPECT_EQ(rows[2].id, 2);
  EXPECT_EQ((std::tuple{rows[2].amount, rows[2].cashEffect, rows[2].runningCash}), (std::tuple{20.0, -20.0, 0.0}));
}

TEST(CashierSessionLedger, OpeningRowOnlyWhenMissingAndKnown) {
  // The opening row is added only if no row is one already and the opening cash can be read. A
  // label containing "opening" in any case marks such a row even when its type is "cash", which
  // avoids a second one. A readable "0" still yields a row, while "abc" yields none.
  const struct {
    const char* json;
    int rows;
    bool firstIsOpening;
  } cases[] = {
      {R"({"opening_cash": 100, "transactions": [{"type": "cash", "label": "Float OPENING"}]})", 1, true},
      {R"({"opening_cash": 100, "transactions": [{"type": "sale", "amount": 5}]})", 2, true},
      {R"({"transactions": [{"type": "sale"}]})", 1, false},
      {R"({"opening_cash": "abc"})", 0, false},
      {R"({"opening_cash": "0"})", 1, true},
      {R"({"attributes": {"status": "open"}, "opening_cash": 40})", 1, true},
  };
  for (const auto& c : cases) {
    const QList<CashierSessionTransaction> rows = session(c.json).resolveLedgerTransactions();
    // A wrong count has to end the test here, since the check below indexes the first row and an
    // empty list would be read out of bounds.
    ASSERT_EQ(rows.size(), c.rows) << c.json;
    if (c.rows > 0) {
      EXPECT_EQ(rows[0].isOpening(), c.firstIsOpening) << c.json;
    }
  }
}

TEST(CashierSessionTransactionFromApi, RowsReadTolerantly) {
  // Zero means no id, but a negative id is kept, as the next record shows. A blank type is stored
  // as "unknown", while the label becomes a dash and does not repeat that word.
  const CashierSessionTransaction blank = CashierSessionTransaction::fromApi(Json::parse(R"({"id": "0", "type": " "})"));
  EXPECT_EQ(blank.id, std::nullopt);
  EXPECT_EQ(blank.type, "unknown");
  EXPECT_EQ(blank.label, "—");

  const CashierSessionTransaction negative = CashierSessionTransaction::fromApi(Json::parse(R"({"id": -3})"));
  EXPECT_EQ(negative.id, -3);

  // The invoice id is used as the reference ahead of ref. With no label given, the trimmed type
  // serves as one. Amounts may carry a currency code and commas, so "SAR 1,250.50" is 1250.5;
  // cashEffect is also read in camel case, and a null running total gives 0.
  const CashierSessionTransaction full = CashierSessionTransaction::fromApi(Json::parse(
      R"({"id": "41", "at": "2024-01-02T10:00:00Z", "type": " sale ", "payment_method": " mada ",
          "invoice_id": 1005, "ref": "R-1", "note": "  ", "amount": "SAR 1,250.50", "cashEffect": "-3",
          "running_cash": null})"));
  EXPECT_EQ(full.id, 41);
  EXPECT_EQ(full.occurredAt, QDateTime::fromString(QStringLiteral("2024-01-02T10:00:00Z"), Qt::ISODate));
  EXPECT_EQ(full.type, "sale");
  EXPECT_EQ(full.label, "sale");
  EXPECT_EQ(full.method, "mada");
  EXPECT_EQ(full.reference, "1005");
  EXPECT_EQ(full.note, std::nullopt);
  EXPECT_DOUBLE_EQ(full.amount, 1250.5);
  EXPECT_DOUBLE_EQ(full.cashEffect, -3);
  EXPECT_DOUBLE_EQ(full.runningCash, 0);
}

}  // namespace
}  // namespace orvo
