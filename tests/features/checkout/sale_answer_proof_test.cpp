// What the till takes as proof about a sale whose answer it waits for: an answer under the sale's own key
// that says less than the invoice holds is taken, one that says otherwise is not; and what it keeps of the
// invoices whose sale it knows, so that none of them is shown again as a candidate for another sale.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <QTimeZone>

#include <string>
#include <vector>

#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

SaleInFlight saleOfTeaAndCake() {
  SaleInFlight sale;
  sale.environment = QStringLiteral("https://one.example/api/pos/v1");
  sale.companyId = QStringLiteral("1");
  sale.branchId = QStringLiteral("2");
  sale.userId = QStringLiteral("7");
  sale.startedAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0), QTimeZone::utc());
  sale.previousInvoiceId = QStringLiteral("40");
  sale.body = Json::parse(R"({"items": [
      {"id": 101, "product_name": "Tea", "quantity": 2, "price": "10", "discount": "0", "vat": "15"},
      {"id": 102, "product_name": "Cake", "quantity": 1, "price": "7.826087", "discount": "10", "vat": "15",
       "addons": [{"options": [{"name": "Cream", "price": "2"}]}]}],
      "pos_terminal_id": 3, "cashier_session_id": 9, "payment_method": "cash"})");
  sale.bodiesSent = {sale.body};
  return sale;
}

const char* kSaleLines = R"([
    {"product_id": 102, "product_name": "Cake", "quantity": 1, "price": 7.83},
    {"product_id": 101, "product_name": "Tea", "quantity": 2, "price": 10}])";

// Answers under the sale's key: what the back end's contract promises (the invoice's id and its record) is
// enough; what it says must not contradict the sale. Among the branch's invoices (a look) only the whole sale
// is a candidate.
TEST(SaleAnswerProof, AnAnswerThatSaysLessIsTakenOneThatSaysOtherwiseIsNot) {
  struct Case {
    const char* name;
    std::string raw;
    bool keyedAnswerTaken;
  };
  const std::vector<Case> cases = {
      {"the whole invoice", std::string(R"({"id": 41, "total": 33.17, "user_id": 7, "items": )") + kSaleLines + "}", true},
      {"its id alone", R"({"id": 41})", true},
      {"its id under invoice_id", R"({"id": 41, "invoice_id": 41})", true},
      {"its record without lines", R"({"id": 41, "total": 33.17, "user_id": 7, "draft": false})", true},
      {"its lines without a total", std::string(R"({"id": 41, "items": )") + kSaleLines + "}", true},
      {"another total", R"({"id": 41, "total": 12.00})", false},
      {"a total of nothing", R"({"id": 41, "total": 0})", false},
      {"other lines", R"({"id": 41, "items": [{"product_id": 101, "quantity": 1, "price": 10}]})", false},
      {"an empty list of lines", R"({"id": 41, "items": []})", false},
      {"another user's", R"({"id": 41, "user_id": 8})", false},
      {"another terminal's", R"({"id": 41, "pos_terminal_id": 4})", false},
      {"a draft", R"({"id": 41, "draft": true})", false},
      {"cancelled", R"({"id": 41, "status": "cancelled"})", false},
      {"the invoice completed before it", R"({"id": 40})", false},
  };
  const SaleInFlight sale = saleOfTeaAndCake();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json raw = Json::parse(c.raw);
    const InvoiceRecord answer{QString::number(raw.value("id", 0)), raw};
    EXPECT_EQ(replayIsSaleInFlight(sale, sale.body, answer), c.keyedAnswerTaken);
    // A look stays strict: an invoice that does not show the sale's lines and total is no candidate.
    EXPECT_EQ(invoiceIsSaleInFlight(sale, raw), std::string(c.name) == "the whole invoice");
  }
}

class KnownSaleInvoicesTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
  QString file() const { return folder_.filePath(QStringLiteral("preferences.json")); }
  static SaleScope scope() { return SaleScope{QStringLiteral("https://one.example/api/pos/v1"), QStringLiteral("1"), QStringLiteral("2")}; }
  static SaleScope otherBranch() { return SaleScope{QStringLiteral("https://one.example/api/pos/v1"), QStringLiteral("1"), QStringLiteral("3")}; }

  QTemporaryDir folder_;
};

// Kept per back end, company and branch, the newest kKnownInvoicesKept, across a restart; written off the
// caller's thread, and held in memory while the disk refuses it, to go with the next write it takes.
TEST_F(KnownSaleInvoicesTest, KnownInvoicesAreKeptPerScopeBoundedAndSurviveARestart) {
  const QList<KnownSaleInvoice> first = {{QStringLiteral("1125"), QStringLiteral("2026-03-05T09:39:00Z")},
                                         {QStringLiteral("1126"), QString()}};
  {
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::open(file());
    SaleInFlightStore store(preferences);
    store.rememberKnownInvoices(scope(), first);
    EXPECT_EQ(store.knownInvoices(scope()), first);
    EXPECT_TRUE(store.knownInvoices(otherBranch()).isEmpty());
  }
  {
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::open(file());
    SaleInFlightStore store(preferences);
    EXPECT_EQ(store.knownInvoices(scope()), first) << "forgotten at a restart";

    // The disk refuses: known for the run, and on the disk with the next write it takes.
    const QString lock = file() + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkpath(lock));
    const KnownSaleInvoice refused{QStringLiteral("1127"), QString()};
    store.rememberKnownInvoices(scope(), {refused});
    EXPECT_EQ(store.knownInvoices(scope()).size(), 3);
    ASSERT_TRUE(QDir().rmdir(lock));
    ASSERT_TRUE(preferences->setString(QStringLiteral("another"), QStringLiteral("value")));
  }
  {
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::open(file());
    SaleInFlightStore store(preferences);
    ASSERT_EQ(store.knownInvoices(scope()).size(), 3);
    EXPECT_EQ(store.knownInvoices(scope()).last().id, QStringLiteral("1127"));

    QList<KnownSaleInvoice> many;
    for (int i = 0; i < SaleInFlightStore::kKnownInvoicesKept; ++i) many.append({QString::number(5000 + i), QString()});
    store.rememberKnownInvoices(scope(), many);
    const QList<KnownSaleInvoice> kept = store.knownInvoices(scope());
    EXPECT_EQ(kept.size(), SaleInFlightStore::kKnownInvoicesKept);
    EXPECT_EQ(kept.first().id, QStringLiteral("5000")) << "the oldest are the ones that go";
  }
}

// The record names the till that wrote it and the back end's clock as the answers before it told it.
TEST_F(KnownSaleInvoicesTest, TheRecordKeepsItsTillAndTheBackEndsClock) {
  const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::inMemory();
  SaleInFlightStore store(preferences);
  SaleInFlight sale = saleOfTeaAndCake();
  sale.idempotencyKey = QStringLiteral("0b6c2a4e-7f61-4a55-9d0e-3c2f1b8e9a10");
  sale.device = QStringLiteral("till-a");
  sale.clockOffsetSecs = -1200;
  store.write(sale);
  EXPECT_EQ(store.read(sale.scope(), sale.userId), sale);
  sale.clockOffsetSecs.reset();
  store.write(sale);
  EXPECT_EQ(store.read(sale.scope(), sale.userId), sale);
}

}  // namespace
}  // namespace orvo
