// The record of a sale in flight and how it is recognised among the branch's invoices: only the sale
// itself (its user, terminal, session, lines and total) is taken for it, whatever the back end's clock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "core/models/api_exception.h"
#include "core/repositories/preference_write_error.h"
#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "platform/prefs/preference_store.h"
#include "support/event_loop.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

const QDateTime kSent = QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0), Qt::UTC);

SaleInFlight teaAndCake() {
  SaleInFlight sale;
  sale.environment = QStringLiteral("https://one.example/api/pos/v1");
  sale.companyId = QStringLiteral("1");
  sale.branchId = QStringLiteral("2");
  sale.userId = QStringLiteral("7");
  sale.startedAt = kSent;
  sale.previousInvoiceId = QStringLiteral("40");
  sale.body = Json::parse(R"({"items": [
      {"id": 101, "product_name": "Tea", "quantity": 2, "price": "10", "discount": "0", "vat": "15"},
      {"id": 102, "product_name": "Cake", "quantity": 1, "price": "7.826087", "discount": "10", "vat": "15",
       "addons": [{"options": [{"name": "Cream", "price": "2"}]}]}],
      "pos_terminal_id": 3, "cashier_session_id": 9, "payment_method": "cash"})");
  sale.bodiesSent = {sale.body};
  return sale;
}

// The invoice the back end stored for it: lines in another order, totals worked out from the lines.
Json storedInvoice() {
  return Json::parse(R"({"id": 41, "draft": false, "status": "issued", "created_at": "2026-03-05T12:00:01Z",
      "user_id": 7, "pos_terminal_id": 3, "cashier_session_id": 9, "total": 33.17,
      "items": [{"id": 1, "product_id": 102, "product_name": "Cake", "quantity": 1, "price": 7.83, "discount": 10, "vat": 15},
                {"id": 2, "product_id": 101, "product_name": "Tea", "quantity": 2, "price": 10, "discount": 0, "vat": 15}]})");
}

TEST(SaleInFlight, OnlyTheSaleItselfIsTakenForIt) {
  ASSERT_NEAR(invoiceBodyLinesTotal(teaAndCake().items()), 33.17, 1e-9);
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"the stored sale", [](Json&) {}, true},
      // Its time is the back end's clock, which says nothing of the till's: the lookup places it by the back
      // end's own order instead.
      {"stamped ten minutes before it was sent", [](Json& i) { i["created_at"] = "2026-03-05T11:50:00Z"; }, true},
      {"without a creation time", [](Json& i) { i.erase("created_at"); }, true},
      {"the invoice completed before it", [](Json& i) { i["id"] = 40; }, false},
      {"still a draft", [](Json& i) { i["draft"] = true; i["status"] = "draft"; }, false},
      {"cancelled", [](Json& i) { i["status"] = "cancelled"; }, false},
      {"another user's", [](Json& i) { i["user_id"] = 8; }, false},
      {"another user's, named in a user object", [](Json& i) { i.erase("user_id"); i["user"] = {{"id", "8"}}; }, false},
      {"naming no user", [](Json& i) { i.erase("user_id"); }, true},
      {"another terminal's", [](Json& i) { i["pos_terminal_id"] = 4; }, false},
      {"another session's", [](Json& i) { i["cashier_session_id"] = 10; }, false},
      {"one tea fewer", [](Json& i) { i["items"][1]["quantity"] = 1; i["total"] = 21.67; }, false},
      {"another price", [](Json& i) { i["items"][1]["price"] = 11; i["total"] = 35.47; }, false},
      {"a line more", [](Json& i) { i["items"].push_back(i["items"][1]); i["total"] = 56.17; }, false},
      {"another total", [](Json& i) { i["total"] = 33.5; }, false},
      {"a total a cent apart", [](Json& i) { i["total"] = 33.18; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json invoice = storedInvoice();
    c.change(invoice);
    EXPECT_EQ(invoiceIsSaleInFlight(teaAndCake(), invoice), c.taken);
  }
}

// That the back end keeps keys is written soon, after the answer that said so: a crash losing it costs only a
// look-up. That it stopped keeping them is on disk before the call returns, or a request sent again after a
// crash would be stored twice.
TEST(SaleInFlight, KeysHeardIsWrittenSoonAndKeysNoLongerHeardAtOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("preferences.json"));
  SaleInFlightStore store(PreferenceStore::open(file));
  const SaleScope scope = teaAndCake().scope();
  const auto onDisk = [&] { return SaleInFlightStore(PreferenceStore::open(file)).keysHeard(scope); };

  store.rememberKeysHeard(scope, true);
  EXPECT_TRUE(store.keysHeard(scope));
  EXPECT_FALSE(onDisk()) << "written before the caller's turn ended";
  EXPECT_TRUE(test::waitUntil(onDisk));

  store.rememberKeysHeard(scope, false);
  EXPECT_FALSE(store.keysHeard(scope));
  EXPECT_FALSE(onDisk());
}

TEST(SaleInFlight, TheRecordIsKeptPerBackEndCompanyBranchAndUserAndReadsBackEqual) {
  const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::inMemory();
  SaleInFlightStore store(preferences);
  SaleInFlight sale = teaAndCake();
  sale.userName = QStringLiteral("Dana");
  sale.draftId = QStringLiteral("55");
  sale.cashPaid = 50;
  sale.paymentStatus = QStringLiteral("close");
  sale.tableName = QStringLiteral("Table 3");
  sale.kitchenWanted = true;
  sale.kitchenKey = QStringLiteral("cart-kot-12");
  sale.kitchenSent = {{QStringLiteral("p:101|n:tea|a:|d:"), 1.0}};
  sale.idempotencyKey = QStringLiteral("0b6c2a4e-7f61-4a55-9d0e-3c2f1b8e9a10");
  sale.newestKnownInvoiceId = QStringLiteral("39");
  sale.keysHeard = true;
  sale.bodiesSent.prepend(Json{{"items", Json::array()}});
  store.write(sale);
  const SaleScope scope = sale.scope();
  const auto scopeOf = [](const char* environment, const char* branch) {
    return SaleScope{QString::fromLatin1(environment), QStringLiteral("1"), QString::fromLatin1(branch)};
  };
  const SaleScope otherBackEnd = scopeOf("https://two.example/api/pos/v1", "2");
  const SaleScope otherBranch = scopeOf("https://one.example/api/pos/v1", "3");

  EXPECT_EQ(store.read(scope, QStringLiteral("7")), sale);
  EXPECT_EQ(store.read(scope, QStringLiteral("8")), std::nullopt);
  EXPECT_EQ(store.read(otherBranch, QStringLiteral("7")), std::nullopt);
  EXPECT_EQ(store.read(otherBackEnd, QStringLiteral("7")), std::nullopt) << "sent to another back end";
  EXPECT_TRUE(store.readBranch(otherBackEnd).isEmpty());

  SaleInFlight other = teaAndCake();
  other.userId = QStringLiteral("8");
  store.write(other);
  EXPECT_EQ(store.readBranch(scope).size(), 2);
  store.clear(sale);
  EXPECT_EQ(store.read(scope, QStringLiteral("7")), std::nullopt);
  EXPECT_EQ(store.read(scope, QStringLiteral("8")), other);

  // The keys-heard flag and the newest invoice seen belong to one back end, company and branch.
  EXPECT_FALSE(store.keysHeard(scope));
  store.rememberKeysHeard(scope, true);
  EXPECT_TRUE(store.keysHeard(scope));
  EXPECT_FALSE(store.keysHeard(otherBranch));
  EXPECT_FALSE(store.keysHeard(otherBackEnd));
  EXPECT_EQ(store.read(scope, QStringLiteral("8")), other);

  // The newest invoice is the one seen last, whatever its number (ids restart, databases are restored).
  EXPECT_EQ(store.newestInvoice(scope), std::nullopt);
  store.rememberNewestInvoice(scope, QStringLiteral("9005"));
  store.rememberNewestInvoice(otherBackEnd, QStringLiteral("12"));
  EXPECT_EQ(store.newestInvoice(scope), QStringLiteral("9005"));
  store.rememberNewestInvoice(scope, QStringLiteral("998"));
  EXPECT_EQ(store.newestInvoice(scope), QStringLiteral("998"));
  EXPECT_EQ(store.newestInvoice(otherBackEnd), QStringLiteral("12"));

  // A damaged entry reads as none.
  const QString key = QString::fromLatin1(SaleInFlightStore::kPreferencePrefix) + scope.text() + QStringLiteral("|8");
  for (const char* text : {"not json", "[1]", R"({"company_id": "1"})"}) {
    ASSERT_TRUE(preferences->setString(key, QString::fromLatin1(text)));
    EXPECT_EQ(store.read(scope, QStringLiteral("8")), std::nullopt) << text;
  }
}

// Written and removed with the disk's work on the preference store's writer thread: while the disk works the
// till reads the record as it will be, and the disk holds it as the till does once it is done. A write or
// a removal the disk refuses throws and is held for the run, as on the screen's thread.
TEST(SaleInFlight, ARecordWrittenAndRemovedOffTheScreenIsReadAsItWillBe) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("prefs.json"));
  const auto onDisk = [&](const SaleScope& scope) {
    return SaleInFlightStore(PreferenceStore::open(file)).read(scope, QStringLiteral("7"));
  };
  SaleInFlightStore store(PreferenceStore::open(file));
  const SaleInFlight sale = teaAndCake();
  const SaleScope scope = sale.scope();

  QCoro::Task<> writing = store.writeOffThread(sale);
  EXPECT_EQ(store.read(scope, QStringLiteral("7")), sale);
  EXPECT_EQ(store.readBranch(scope).size(), 1);
  test::runTask(std::move(writing));
  EXPECT_EQ(onDisk(scope), sale);
  EXPECT_TRUE(store.heldInMemory().isEmpty());

  QCoro::Task<> clearing = store.clearOffThread(sale);
  EXPECT_EQ(store.read(scope, QStringLiteral("7")), std::nullopt);
  EXPECT_TRUE(store.readBranch(scope).isEmpty()) << "a record being removed listed as a sale in flight";
  test::runTask(std::move(clearing));
  EXPECT_EQ(onDisk(scope), std::nullopt);

  // The disk refuses: the file's place taken by a folder.
  test::runTask(store.writeOffThread(sale));
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("prefs.json/inner")));
  EXPECT_THROW(test::runTask(store.clearOffThread(sale)), PreferenceWriteError);
  EXPECT_EQ(store.read(scope, QStringLiteral("7")), std::nullopt);
  EXPECT_EQ(store.heldInMemory(), QList<SaleInFlight>{sale}) << "the disk still holds the record";
  SaleInFlight again = sale;
  again.idempotencyKey = QStringLiteral("another key");
  EXPECT_THROW(test::runTask(store.writeOffThread(again)), PreferenceWriteError);
  EXPECT_EQ(store.read(scope, QStringLiteral("7")), again);
  EXPECT_EQ(store.heldInMemory(), QList<SaleInFlight>{again});
}

// A record of the older form names no back end: it is read as one of this branch whose back end is not
// known (never this till's own record to send), and goes when cleared.
TEST(SaleInFlight, ARecordOfTheOlderFormIsReadForItsBranchOnly) {
  const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::inMemory();
  SaleInFlightStore store(preferences);
  SaleInFlight older = teaAndCake();
  older.environment.clear();
  Json entries = Json::object();
  entries["1_2_7"] = older.toJson();
  ASSERT_TRUE(preferences->setString(QString::fromLatin1(SaleInFlightStore::kOlderPreferenceKey),
                                     QString::fromStdString(entries.dump())));
  const SaleScope scope = teaAndCake().scope();
  EXPECT_EQ(store.read(scope, QStringLiteral("7")), std::nullopt);
  const QList<SaleInFlight> waiting = store.readBranch(scope);
  ASSERT_EQ(waiting.size(), 1);
  EXPECT_TRUE(waiting.front().environment.isEmpty());
  EXPECT_TRUE(store.readBranch(SaleScope{scope.environment, QStringLiteral("1"), QStringLiteral("3")}).isEmpty());
  store.clear(waiting.front());
  EXPECT_TRUE(store.readBranch(scope).isEmpty());
}

TEST(SaleInFlight, OnlyAFailureThatSaysSoMeansNothingWasStored) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    bool notStored;
  };
  // `body`: a JSON answer; `keyNamed`: the request's key named back, as the back end's own answers do.
  const auto answered = [](int status, bool body, bool keyNamed = true) {
    return [status, body, keyNamed] {
      throw ApiException(QStringLiteral("refused"))
          .withHttpStatus(status)
          .withAnswerInOwnWords(body)
          .withKeyNamedBack(keyNamed && body);
    };
  };
  const std::vector<Case> cases = {
      {"no connection was made", [] { throw ApiException(QStringLiteral("no")).withRequestNeverLeft(true); }, true},
      {"422: the key holds another request (the earlier one was stored)",
       [] {
         throw ApiException(QStringLiteral("used"),
                            ApiFieldErrors{{QStringLiteral("idempotency_key"),
                                            {QStringLiteral("The idempotency key was already used for another request.")}}})
             .withHttpStatus(422)
             .withAnswerInOwnWords(true)
             .withKeyNamedBack(true);
       },
       false},
      {"422 refusing the key's form",
       [] {
         throw ApiException(QStringLiteral("format"),
                            ApiFieldErrors{{QStringLiteral("idempotency_key"), {QStringLiteral("The key format is invalid.")}}})
             .withHttpStatus(422)
             .withAnswerInOwnWords(true)
             .withKeyNamedBack(true);
       },
       true},
      {"422 in the back end's words", answered(422, true), true},
      {"404 in the back end's words", answered(404, true), true},
      {"a JSON 422 naming no key (a proxy's own)", answered(422, true, false), false},
      {"a JSON 404 naming no key", answered(404, true, false), false},
      {"503 in the back end's words", answered(503, true), false},
      {"429: too many requests", answered(429, true), false},
      {"a 403 page of a proxy (no JSON)", answered(403, false), false},
      {"a bare 422", answered(422, false), false},
      {"a bare 503", answered(503, false), false},
      {"408: the server gave up waiting", answered(408, true), false},
      {"409: the same request is still being handled", answered(409, true), false},
      {"500 in the back end's words", answered(500, true), false},
      {"502 from a gateway", answered(502, true), false},
      {"no answer (a time-out, a dropped connection)", [] { throw ApiException(QStringLiteral("lost")); }, false},
      {"another failure", [] { throw std::runtime_error("lost"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::exception_ptr error;
    try {
      c.fail();
    } catch (...) {
      error = std::current_exception();
    }
    EXPECT_EQ(isDefinitelyNotStored(error), c.notStored);
  }
}

}  // namespace
}  // namespace orvo
