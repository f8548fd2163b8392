// What the back end keeps of sales, over real HTTP: a sale sent twice under one idempotency key is stored
// once, stored lines add up to the invoice's figures, and a cashier session counts its cash refunds and
// refuses to close over invoices still open.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "http_test_client.h"
#include "support/local_backend_fixture.h"

namespace orvo::test {
namespace {

using backend::Json;

// Runs sale requests over HTTP against a local back end and compares the answers with the records
// it holds. Each test starts with a token issued in SetUp, posts through send(), and reads either
// the JSON answer or the stored list that invoices() hands out. The later fixture builds on this
// one by opening a cashier session first, so its sales and refunds can name that session. Tables
// of cases run against one store, so most rows depend on what the rows before them left behind.
class SaleRecordsTest : public LocalBackendFixture {
 protected:
  // The base SetUp has to come first, because backend() is asked for a token right after it. That
  // token is what send() falls back on when a test passes none.
  void SetUp() override {
    LocalBackendFixture::SetUp();
    token_ = backend().issueToken(QStringLiteral("1")).toUtf8();
  }

  static QString branch(const QString& company = QStringLiteral("1"), const QString& branchId = QStringLiteral("1")) {
    return QStringLiteral("/api/pos/v1/companies/%1/branches/%2").arg(company, branchId);
  }

  // An empty token means the fixture's own token_. A null body sends no bytes at all, while
  // Json::object() sends "{}", which is what the cancel request uses.
  HttpResult send(const QByteArray& method, const QString& path, const Json& body = Json(),
                  const QByteArray& key = {}, const QByteArray& token = {}) {
    HeaderList headers{{"Authorization", "Bearer " + (token.isEmpty() ? token_ : token)},
                       {"Content-Type", "application/json"},
                       {"Accept", "application/json"}};
    // The test is isNull, not isEmpty: only a key left out drops the header. A key of two blanks
    // still goes out, and the blank-key case needs that to get its 400.
    if (!key.isNull()) headers.append({"Idempotency-Key", key});
    const QByteArray bytes = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    return call(manager_, method, QUrl(backend().origin() + path), bytes, headers);
  }

  // Returns a reference into the back end's own data, not a copy, so calling size() again after a
  // request shows what that request stored.
  Json& invoices(const QString& company = QStringLiteral("1"), const QString& branchId = QStringLiteral("1")) {
    return backend().data().records(company, branchId, QStringLiteral("invoices"));
  }

  // One tea at 10 with 15 percent VAT, paid in cash. Only the quantity can vary, so teaSale() and
  // teaSale(2) differ in a single value, which is enough to make them different requests under one
  // key.
  static Json teaSale(double quantity = 1) {
    return Json{{"type", "simplified-tax-invoice"},
                {"draft", false},
                {"items", Json::array({{{"id", 101}, {"product_name", "Tea"}, {"quantity", quantity}, {"price", "10"},
                                        {"discount", "0"}, {"vat", "15"}}})},
                {"payment_status", "close"},
                {"payment_method", "cash"}};
  }

  // The same request written with every object's members in reverse order.
  static Json reordered(const Json& value) {
    if (value.is_array()) {
      Json list = Json::array();
      // List entries keep their places and only the objects inside them are turned round, since
      // another order of items would be another request.
      for (const Json& item : value) list.push_back(reordered(item));
      return list;
    }
    // Strings, numbers, booleans and null come back as they are, which ends the recursion.
    if (!value.is_object()) return value;
    Json object = Json::object();
    std::vector<std::string> keys;
    for (const auto& [key, member] : value.items()) keys.push_back(key);
    // The names are gathered first so that they can be walked backwards: for teaSale(),
    // payment_method is inserted first and type last.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) object[*it] = reordered(value.at(*it));
    return object;
  }

  QNetworkAccessManager manager_;
  QByteArray token_;
};

// One sale is stored first, then the table repeats it with the same key, a new key, no key and a
// blank key. A replay shows in three places: status 200 instead of 201, the Idempotent-Replayed
// header, and a store that did not grow.
TEST_F(SaleRecordsTest, ASaleSentAgainUnderItsKeyIsStoredOnce) {
  const QString path = branch() + QStringLiteral("/invoices");
  // Counts are taken relative to this figure, so the test does not depend on how many invoices the
  // store begins with.
  const size_t before = invoices().size();
  const HttpResult first = send("POST", path, teaSale(), "sale-attempt-1");
  ASSERT_EQ(first.status, 201) << first.body.toStdString();
  EXPECT_EQ(first.header("Idempotency-Key"), "sale-attempt-1") << "the key is named back";
  EXPECT_TRUE(first.header("Idempotent-Replayed").isEmpty());
  ASSERT_EQ(invoices().size(), before + 1);

  struct Case {
    const char* name;
    QByteArray key;  // null: no header
    Json body;
    int status;
    size_t stored;  // invoices stored since the first
    bool replayed;
  };
  // The rows run in order against one store, so `stored` is a running total: 1 while the first key
  // is repeated or refused, 2 after the new key, 3 after the sale without a key, and still 3 after
  // the blank one. Moving a row changes the figures of those around it.
  const Case cases[] = {
      {"the same request again", "sale-attempt-1", teaSale(), 200, 1, true},
      {"the same request with its members in another order", "sale-attempt-1", reordered(teaSale()), 200, 1, true},
      {"and once more", "sale-attempt-1", teaSale(), 200, 1, true},
      {"the key with another order", "sale-attempt-1", teaSale(2), 422, 1, false},
      {"a new key", "sale-attempt-2", teaSale(), 201, 2, false},
      {"no key: nothing to tell it apart", QByteArray(), teaSale(), 201, 3, false},
      {"a blank key", "  ", teaSale(), 400, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult answer = send("POST", path, c.body, c.key);
    EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
    EXPECT_EQ(invoices().size(), before + c.stored);
    // A header that is absent does not equal "true", so this one comparison covers both the
    // replayed and the fresh answers.
    EXPECT_EQ(answer.header("Idempotent-Replayed") == "true", c.replayed);
    // The whole body is compared, so a replay has to repeat the first invoice's id and times too,
    // not just describe an equal sale.
    if (c.replayed) {
      EXPECT_EQ(answer.body, first.body) << "the first answer, as it was";
    }
    if (c.status == 422) {
      // The empty object stands in when the answer has no "errors", so the check then fails
      // instead of throwing.
      EXPECT_TRUE(answer.json().value("errors", Json::object()).contains("idempotency_key"));
    }
  }
}

// The same key text and the same body are used throughout; only the user or the branch changes. A
// replay is expected only where both match the first request, so a lookup by key alone would fail
// the first two rows.
TEST_F(SaleRecordsTest, KeysBelongToTheirUserAndBranch) {
  const QByteArray owner = backend().issueToken(QStringLiteral("21")).toUtf8();
  const QByteArray clerk = backend().issueToken(QStringLiteral("22")).toUtf8();
  const HttpResult here = send("POST", branch("21", "21") + "/invoices", teaSale(), "shared-key", owner);
  ASSERT_EQ(here.status, 201) << here.body.toStdString();
  // Json() is null, so this asks that the answer really carries an id.
  EXPECT_NE(here.json()["data"]["invoice"]["id"], Json());
  struct Case {
    const char* name;
    QString branchId;
    QByteArray token;
    bool replayed;
  };
  const Case cases[] = {
      {"another branch's key is not this one's", QStringLiteral("22"), owner, false},
      {"another user's identical key is not this one's", QStringLiteral("21"), clerk, false},
      {"the same user at the same branch", QStringLiteral("21"), owner, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted afresh for each row, because the rows write to two different branches.
    const size_t before = invoices(QStringLiteral("21"), c.branchId).size();
    const HttpResult answer = send("POST", branch("21", c.branchId) + "/invoices", teaSale(), "shared-key", c.token);
    EXPECT_EQ(answer.status, c.replayed ? 200 : 201) << answer.body.toStdString();
    EXPECT_EQ(answer.header("Idempotent-Replayed") == "true", c.replayed);
    EXPECT_EQ(invoices(QStringLiteral("21"), c.branchId).size(), before + (c.replayed ? 0 : 1));
  }
}

TEST_F(SaleRecordsTest, InvoicesAreStampedOnTheBackEndsOwnClock) {
  // The back end's clock is set 150 seconds behind, so a stamp taken from this machine's clock
  // would stand out.
  backend().setClockOffset(std::chrono::seconds(-150));
  const QDateTime before = QDateTime::currentDateTimeUtc();
  const HttpResult created = send("POST", branch() + QStringLiteral("/invoices"), teaSale());
  ASSERT_EQ(created.status, 201) << created.body.toStdString();
  const Json invoice = created.json()["data"]["invoice"];
  for (const char* stamp : {"created_at", "issued_at"}) {
    SCOPED_TRACE(stamp);
    const QDateTime at = QDateTime::fromString(QString::fromStdString(invoice.value(stamp, std::string())), Qt::ISODate);
    ASSERT_TRUE(at.isValid());
    // secsTo gives about -150 for a right stamp, and adding 150 brings it near 0. A stamp 148
    // seconds behind gives 2 and passes; one from the unshifted clock gives about 150 and fails.
    // The 5 seconds leave room for the request itself and for rounding to whole seconds.
    EXPECT_LE(std::abs(before.secsTo(at) + 150), 5) << "150 s behind this machine's clock";
  }
}

// Issuing changes a draft's state, so a plain second attempt is refused. The repeat under the old
// key still gets 200 and the first body, which means the key has to be looked up before the
// draft's state is judged.
TEST_F(SaleRecordsTest, AnIssueSentAgainUnderItsKeyAnswersTheIssuedDraft) {
  Json draft = teaSale();
  draft["draft"] = true;
  const HttpResult saved = send("POST", branch() + "/invoices", draft);
  ASSERT_EQ(saved.status, 201);
  const std::string id = std::to_string(saved.json()["data"]["invoice"]["id"].get<qint64>());
  const QString issuePath = branch() + "/invoices/" + QString::fromStdString(id) + "/issue";
  // The same body serves all three requests, so the last one differs from the others by its key
  // alone.
  const Json payment{{"payment_status", "close"}, {"payment_method", "cash"}};

  const HttpResult issued = send("POST", issuePath, payment, "issue-attempt");
  ASSERT_EQ(issued.status, 200);
  const HttpResult again = send("POST", issuePath, payment, "issue-attempt");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.header("Idempotent-Replayed"), "true");
  EXPECT_EQ(again.body, issued.body);
  EXPECT_EQ(send("POST", issuePath, payment, "another-attempt").status, 422) << "issued already";
}

// For the first row, 1.895652 x 45.871564 is about 86.9565, stored as 86.96; with 13.04 VAT that
// makes 100.00. Had the price been cut to 1.90, the net would be about 87.16 and the total would
// miss the amount typed.
TEST_F(SaleRecordsTest, StoredLinesAddUpToTheInvoice) {
  // Fuel sold by the amount: the litres come from the amount over a price of six decimals.
  struct Case {
    const char* price;
    double quantity;
    const char* vat;
    double total;  // the amount typed
  };
  const Case cases[] = {
      {"1.895652", 45.871564, "15", 100.00},
      {"1.895652", 26.376149, "15", 57.50},
      {"2.030435", 21.413274, "15", 50.00},
      {"2.33", 42.918455, "0", 100.00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    Json sale = teaSale();
    sale["items"] = Json::array({{{"id", 7}, {"product_name", "Diesel"}, {"quantity", c.quantity}, {"price", c.price},
                                  {"discount", "0"}, {"vat", c.vat}}});
    const HttpResult answer = send("POST", branch() + "/invoices", sale);
    ASSERT_EQ(answer.status, 201) << answer.body.toStdString();
    const Json invoice = answer.json()["data"]["invoice"];
    const Json& line = invoice["items"][0];
    // Worked out from the stored line, not from the case, so it shows whether the record adds up
    // by itself.
    const double net = line["price"].get<double>() * line["quantity"].get<double>();
    EXPECT_NEAR(line["price"].get<double>(), QString::fromLatin1(c.price).toDouble(), 1e-9) << "kept as sent";
    // The product is rounded to cents only here, after multiplying. The tolerance of 1e-9 forgives
    // binary noise but not a cent.
    EXPECT_NEAR(std::round(net * 100) / 100, invoice["subtotal"].get<double>(), 1e-9);
    // Holds because the sale has a single line, so the line's total with VAT is the whole invoice.
    EXPECT_NEAR(line["total"].get<double>(), invoice["total"].get<double>(), 1e-9);
    EXPECT_NEAR(invoice["total"].get<double>(), c.total, 1e-9);
    EXPECT_NEAR(invoice["subtotal"].get<double>() + invoice["total_vat"].get<double>(), invoice["total"].get<double>(),
                1e-9);
  }
}

// A total the till prints as a half cent rounds up here as there, whatever the double holds: three at 0.575
// is 1.7249999999999999 in binary, 1.725 to every till, and 1.73 on both sides; a split of 1.73 is taken.
TEST_F(SaleRecordsTest, TotalsRoundTheHalfCentTheTillShows) {
  Json sale = teaSale();
  sale["items"] = Json::array({{{"id", 7}, {"product_name", "Gum"}, {"quantity", 3}, {"price", "0.575"},
                                {"discount", "0"}, {"vat", "0"}}});
  sale["payments"] = Json::array({{{"payment_method", "cash"}, {"amount", 1.00}}, {{"payment_method", "debit"}, {"amount", 0.73}}});
  const HttpResult answer = send("POST", branch() + "/invoices", sale);
  ASSERT_EQ(answer.status, 201) << answer.body.toStdString();
  EXPECT_NEAR(answer.json()["data"]["invoice"]["total"].get<double>(), 1.73, 1e-9);
}

// Adds an open cashier session with 100 in the drawer to every test. Expected cash figures below
// therefore start from 100.
class SessionRecordsTest : public SaleRecordsTest {
 protected:
  // The base SetUp supplies the token that opening needs. If opening fails, the ASSERT ends SetUp
  // and GoogleTest skips the test body, so no test runs with a session id of 0.
  void SetUp() override {
    SaleRecordsTest::SetUp();
    const HttpResult opened = send("POST", sessions() + "/open", Json{{"pos_terminal_id", 1}, {"opening_cash", 100}});
    ASSERT_EQ(opened.status, 201) << opened.body.toStdString();
    sessionId_ = opened.json()["data"]["id"].get<qint64>();
  }

  static QString sessions() { return branch() + "/cashier-sessions"; }
  // `rest` brings its own slash: session("/close") addresses the close action and session() the
  // session itself.
  QString session(const char* rest = "") const { return sessions() + "/" + QString::number(sessionId_) + rest; }

  // A sale of `price` (no VAT) in this session; its id.
  qint64 sell(double price, const char* method, const char* status = "close", bool draft = false, int table = 0) {
    // With quantity 1, no VAT and no discount the total equals `price`, so tests can use the price
    // directly in their cash sums.
    Json body{{"draft", draft},
              {"items", Json::array({{{"id", 101}, {"product_name", "Tea"}, {"quantity", 1}, {"price", price}, {"vat", 0}}})},
              {"payment_status", status},
              {"payment_method", method},
              {"cashier_session_id", sessionId_}};
    if (table > 0) body["tag_id"] = table;
    const HttpResult answer = send("POST", branch() + "/invoices", body);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(answer.status, 201) << answer.body.toStdString();
    return answer.json()["data"]["invoice"]["id"].get<qint64>();
  }

  HttpResult returnLine(qint64 invoiceId, double quantity, const char* method, std::optional<qint64> inSession) {
    Json body{{"items", Json::array({{{"line_id", 1}, {"quantity", quantity}, {"inventory_treatment", "restock"}}})},
              {"payment_method", method},
              {"payment_date", "2024-05-01"}};
    if (inSession) body["cashier_session_id"] = *inSession;
    return send("POST", branch() + "/invoices/" + QString::number(invoiceId) + "/return", body);
  }

  qint64 sessionId_ = 0;
};

// Expected cash is the opening 100 plus the cash sale of 40, less cash refunds. The card sale of
// 30 never enters the drawer, yet refunding it in cash takes 30 out: the refund's method counts,
// not the sale's.
TEST_F(SessionRecordsTest, CashRefundsLeaveTheSessionsDrawer) {
  const qint64 cash = sell(40, "cash");
  const qint64 card = sell(30, "card");
  struct Case {
    const char* name;
    qint64 invoice;
    double quantity;
    const char* method;
    std::optional<qint64> session;
    double refunds;  // the session's cash refunds after it
  };
  // `refunds` is a running total: 20 for half of 40, then 50 with the card sale's 30, and
  // unchanged when the rest goes back to the card.
  const Case cases[] = {
      {"half a cash sale back in cash", cash, 0.5, "cash", sessionId_, 20},
      {"a card sale back in cash", card, 1, "cash", sessionId_, 50},
      {"the rest of the cash sale back to the card", cash, 0.5, "card", sessionId_, 50},
      {"a refund no session paid out", cash, 0, "cash", std::nullopt, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.quantity > 0) {
      ASSERT_EQ(returnLine(c.invoice, c.quantity, c.method, c.session).status, 200);
    }
    const Json shown = send("GET", session()).json()["data"];
    // A missing field reads as null here and fails against the number.
    EXPECT_EQ(shown.value("cash_refunds", Json()), c.refunds);
    EXPECT_EQ(shown["expected_cash"], 100 + 40 - c.refunds);
  }
  // 90 is 100 + 40 - 50, the expected cash exactly, so the difference has to be 0.
  const HttpResult closed = send("POST", session("/close"), Json{{"counted_cash", 90}});
  ASSERT_EQ(closed.status, 200) << closed.body.toStdString();
  EXPECT_EQ(closed.json()["data"].value("cash_refunds", Json()), 50.0);
  EXPECT_EQ(closed.json()["data"]["expected_cash"], 90.0);
  EXPECT_EQ(closed.json()["data"]["difference"], 0.0);
}

// Five sales are made but only three may block the close: the paid one and the cancelled one must
// not be listed.
TEST_F(SessionRecordsTest, ACloseIsRefusedWhileInvoicesOfTheSessionAreOpen) {
  sell(25, "cash");                                    // paid: no blocker
  const qint64 keptOpen = sell(18, "cash", "open");    // "Keep open"
  const qint64 tableDraft = sell(42.5, "cash", "open", true, 4);
  const qint64 parked = sell(7, "cash", "open", true);
  const qint64 cancelled = sell(9, "cash", "open");
  ASSERT_EQ(send("POST", branch() + "/invoices/" + QString::number(cancelled) + "/cancel", Json::object()).status, 200);

  // 125 is the opening 100 plus the one paid sale of 25. The count is right, so the refusal can
  // only come from the open invoices.
  const HttpResult refused = send("POST", session("/close"), Json{{"counted_cash", 125}});
  ASSERT_EQ(refused.status, 422);
  const Json rows = refused.json()["open_invoices"];
  // Asserted before the loop, which indexes exactly three rows.
  ASSERT_EQ(rows.size(), 3u) << rows.dump();
  struct Row {
    qint64 id;
    bool draft;
    const char* status;
    double amount;
  };
  // Compared by position, so the rows must come in the order the sales were made. Both drafts were
  // sent with payment status "open" but are listed as "draft".
  const Row expected[] = {{keptOpen, false, "open", 18}, {tableDraft, true, "draft", 42.5}, {parked, true, "draft", 7}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]["invoice_id"], expected[i].id);
    EXPECT_EQ(rows[i]["is_draft"], expected[i].draft);
    EXPECT_EQ(rows[i]["status"], expected[i].status);
    EXPECT_EQ(rows[i]["amount"], expected[i].amount);
    if (expected[i].draft) {
      EXPECT_EQ(rows[i]["irn"], "draft");
      EXPECT_EQ(rows[i]["draft_invoice_id"], expected[i].id);
    } else {
      EXPECT_NE(rows[i]["irn"], Json()) << "an issued invoice is named by its number";
    }
  }
  // A refused close must leave the session as it was.
  EXPECT_EQ(send("GET", session()).json()["data"]["status"], "open");

  // Paid, it blocks no more; the drafts still do, until the cashier closes anyway.
  ASSERT_EQ(send("POST", branch() + "/invoices/" + QString::number(keptOpen) + "/pay",
                 Json{{"payment_status", "close"}, {"payment_method", "cash"}, {"cashier_session_id", sessionId_}})
                .status,
            200);
  // Paying the kept invoice adds 18, so the right count is now 143.
  const HttpResult stillRefused = send("POST", session("/close"), Json{{"counted_cash", 143}});
  ASSERT_EQ(stillRefused.status, 422);
  EXPECT_EQ(stillRefused.json()["open_invoices"].size(), 2u);
  // Only "confirm" is new in this request. The drafts' 42.5 and 7 stay out of the expected cash,
  // as nobody has paid them.
  const HttpResult closed = send("POST", session("/close"), Json{{"counted_cash", 143}, {"confirm", true}});
  ASSERT_EQ(closed.status, 200) << closed.body.toStdString();
  EXPECT_EQ(closed.json()["data"]["status"], "closed");
  EXPECT_EQ(closed.json()["data"]["expected_cash"], 143.0);
}

}  // namespace
}  // namespace orvo::test
