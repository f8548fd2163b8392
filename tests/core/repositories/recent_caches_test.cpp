/*
 * Checks two caches that hold only recent entries, invoices and cashier sessions, each limited to
 * twenty per scope. Every upsert may trim, so the order in which a test writes decides what is
 * left. Both caches store a raw JSON record next to columns drawn from it: sorting and trimming
 * show in the columns, the contents in the record, and an entry whose record no longer decodes
 * still comes back from its id. The two differ on undated entries, which an invoice survives and a
 * session does not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_database_fixture.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "core/repositories/pos_recent_invoices_repository.h"

namespace orvo {
namespace {

using test::kScopeA;
using test::kScopeB;
using test::runTask;
using test::textsOf;
using Rows = std::vector<std::vector<std::string>>;

// The record id is text while the raw id is a number, as the two forms are used side by side.
// Without createdAt the key is missing altogether, not null.
InvoiceRecord invoice(int id, std::optional<std::string> createdAt, double total = 10) {
  Json raw{{"id", id}, {"ref", "R" + std::to_string(id)}, {"total", total}, {"payment_status", "open"}};
  if (createdAt) raw["created_at"] = *createdAt;
  return InvoiceRecord{QString::number(id), raw};
}

// Day `n` of January 2025 at noon, UTC.
std::string day(int n) { return QStringLiteral("2025-01-%1T12:00:00Z").arg(n, 2, 10, QLatin1Char('0')).toStdString(); }

class RecentCachesTest : public ::testing::Test {
protected:
  // Twenty invoices, 1 to 20, created on days 1 to 20.
  void fillTwenty(PosRecentInvoicesRepository& repo) {
    // Reaches the limit exactly, so nothing is trimmed yet and the next new invoice in this scope
    // forces a choice.
    for (int i = 1; i <= 20; ++i) runTask(repo.upsertInvoice(kScopeA, invoice(i, day(i))));
  }

  test::CatalogDatabaseFixture db_;
};

// Trimming goes by creation time and not by order of arrival, so the invoice just written can be
// the one to go. Replacing a cached id adds no row and removes none.
TEST_F(RecentCachesTest, TheTwentyFirstInvoiceTrimsTheOldest) {
  PosRecentInvoicesRepository repo(db_.database());
  struct Case {
    const char* name;
    InvoiceRecord added;
    QString removed;  // the invoice no longer cached
  };
  const Case cases[] = {
      {"a newer invoice pushes out the oldest", invoice(21, day(25)), QStringLiteral("1")},
      {"an older invoice goes itself", invoice(21, std::string("2024-12-01T12:00:00Z")), QStringLiteral("21")},
      {"an invoice without a creation time counts as just cached", invoice(21, std::nullopt), QStringLiteral("1")},
      {"an invoice already cached replaces its row", invoice(7, day(7), 99), QString()},
  };
  for (const Case& c : cases) {
    db_.exec({"DELETE FROM pos_recent_invoices"});
    fillTwenty(repo);
    // Company '21' is the one of kScopeB. Its invoice is as old as the oldest in kScopeA, so a
    // trim that ignored the scope could take it.
    runTask(repo.upsertInvoice(kScopeB, invoice(50, day(1))));
    runTask(repo.upsertInvoice(kScopeA, c.added));

    QStringList cached;
    for (const auto& row : db_.rows("SELECT id FROM pos_recent_invoices WHERE company_id = '1'")) {
      cached << QString::fromStdString(row[0]);
    }
    EXPECT_EQ(cached.size(), 20) << c.name;
    if (!c.removed.isEmpty()) {
      EXPECT_FALSE(cached.contains(c.removed)) << c.name;
    }
    // The added invoice must be cached unless it is itself the one removed. Where nothing is
    // removed the expected id is empty, so this asks for invoice 7 to be there.
    EXPECT_EQ(cached.contains(c.added.id), c.added.id != c.removed) << c.name;
    EXPECT_EQ(db_.value("SELECT COUNT(*) FROM pos_recent_invoices WHERE company_id = '21'"), "1") << c.name;
  }
}

// An undated invoice is listed last, although it counts as just cached when the oldest is trimmed.
TEST_F(RecentCachesTest, InvoicesReadBackNewestFirstWithTheirTotalWrittenOut) {
  PosRecentInvoicesRepository repo(db_.database());
  runTask(repo.upsertInvoice(kScopeA, invoice(1, day(3), 52)));
  runTask(repo.upsertInvoice(kScopeA, invoice(2, std::nullopt, 12.5)));
  runTask(repo.upsertInvoice(kScopeA, invoice(3, day(9), 7)));
  runTask(repo.upsertInvoice(kScopeA, InvoiceRecord{QString(), Json{{"total", 1}}}));  // no id: nothing

  const std::vector<InvoiceRecord> read = runTask(repo.getInvoices(kScopeA));
  EXPECT_EQ(textsOf(read, &InvoiceRecord::id), (QStringList{"3", "1", "2"}));
  EXPECT_EQ(read[1].raw["total_incl_vat"], "52.00");
  EXPECT_EQ(read[2].raw["total_incl_vat"], "12.50");
  EXPECT_EQ(read[1].raw["ref"], "R1");
  // The time is stored in one fixed form with milliseconds, whatever form it arrived in. That
  // makes text order match time order.
  EXPECT_EQ(db_.rows("SELECT irn, ref, created_at, total_amount, payment_status FROM pos_recent_invoices WHERE id = '1'"),
            (Rows{{"NULL", "R1", "2025-01-03T12:00:00.000Z", "52.0", "open"}}));

  // A stored record that does not decode still gives the invoice, from its id.
  db_.exec({"UPDATE pos_recent_invoices SET raw_json = 'oops' WHERE id = '3'"});
  // The creation time sits in its own column, so the damaged invoice keeps its place at the top.
  // Its total is lost with the record and reads as 0.00.
  EXPECT_EQ(runTask(repo.getInvoices(kScopeA))[0].raw, (Json{{"id", "3"}, {"total_incl_vat", "0.00"}}));
}

// Cancelling changes the payment_status column and the raw record together and leaves the record's
// other keys alone. An id that is not cached, or is cached in another scope, changes and adds
// nothing.
TEST_F(RecentCachesTest, CancellingMarksTheCachedInvoiceOnly) {
  PosRecentInvoicesRepository repo(db_.database());
  InvoiceRecord paid = invoice(4, day(4), 30);
  paid.raw["customer_name"] = "Khalid";
  runTask(repo.upsertInvoice(kScopeA, paid));
  runTask(repo.patchInvoiceRaw(kScopeA, QStringLiteral("99")));
  runTask(repo.patchInvoiceRaw(kScopeB, QStringLiteral("4")));
  EXPECT_EQ(db_.value("SELECT COUNT(*) FROM pos_recent_invoices"), "1");
  EXPECT_EQ(db_.value("SELECT payment_status FROM pos_recent_invoices"), "open");

  runTask(repo.patchInvoiceRaw(kScopeA, QStringLiteral("4")));
  EXPECT_EQ(db_.value("SELECT payment_status FROM pos_recent_invoices"), "cancelled");
  const InvoiceRecord cancelled = runTask(repo.getInvoices(kScopeA)).at(0);
  EXPECT_EQ(cancelled.raw["status"], "cancelled");
  EXPECT_EQ(cancelled.raw["payment_status"], "cancelled");
  EXPECT_EQ(cancelled.raw["customer_name"], "Khalid");
  EXPECT_EQ(cancelled.raw["total_incl_vat"], "30.00");
}

// A blank payment status counts as none, so the record gains only its written total. With 50 paid
// on 46 the amount due is 0, not -4, and the total stays that of the invoice.
TEST(EnrichInvoiceTest, ACheckoutPaymentIsMergedBeforeTheTotalIsWritten) {
  const InvoiceRecord record{QStringLiteral("5"), Json{{"id", 5}, {"total", 46}, {"amount_due", 46}}};
  const InvoiceRecord plain = enrichInvoiceForLocalCache(record);
  EXPECT_EQ(plain.raw["total_incl_vat"], "46.00");
  EXPECT_FALSE(plain.raw.contains("payment_status"));
  EXPECT_EQ(enrichInvoiceForLocalCache(record, QStringLiteral("  ")).raw, plain.raw);

  const InvoiceRecord paid = enrichInvoiceForLocalCache(record, QStringLiteral("close"), QStringLiteral("cash"), 50.0);
  EXPECT_EQ(paid.id, QStringLiteral("5"));
  EXPECT_EQ(paid.raw["payment_status"], "close");
  EXPECT_EQ(paid.raw["payment_method"], "cash");
  EXPECT_EQ(paid.raw["amount_due"], 0);
  EXPECT_EQ(paid.raw["total_incl_vat"], "46.00");
}

TEST_F(RecentCachesTest, SessionsKeepTheTwentyNewestByOpeningWithUndatedOnesLast) {
  PosCashierSessionsRepository repo(db_.database());
  const auto session = [](int id, std::optional<std::string> openedAt, Json extra = Json::object()) {
    Json raw = extra;
    raw["id"] = id;
    if (openedAt) raw["opened_at"] = *openedAt;
    return CashierSession::fromApi(raw);
  };
  // Written first and without an opening time, so it is the entry to go when the twentieth dated
  // session makes twenty-one.
  runTask(repo.upsertSession(kScopeA, session(100, std::nullopt, {{"status", "active"}})));
  for (int i = 1; i <= 20; ++i) runTask(repo.upsertSession(kScopeA, session(i, day(i), {{"is_open", 0}})));
  runTask(repo.upsertSession(kScopeA, CashierSession{}));  // no id: nothing

  const std::vector<CashierSession> read = runTask(repo.getSessions(kScopeA));
  ASSERT_EQ(read.size(), 20u);
  EXPECT_EQ(read.front().id, QStringLiteral("20"));
  EXPECT_EQ(read.back().id, QStringLiteral("1"));
  EXPECT_EQ(db_.value("SELECT COUNT(*) FROM pos_cashier_sessions"), "20");  // the undated one went first

  // Pushes out session 1. The API's "active" is stored as "open", and is_open 0, as on session 5
  // below, as "closed".
  runTask(repo.upsertSession(kScopeA, session(21, day(21), {{"status", "active"}, {"pos_terminal_id", 3}})));
  EXPECT_EQ(db_.rows("SELECT status, opened_at, terminal_id FROM pos_cashier_sessions WHERE id = '21'"),
            (Rows{{"open", "2025-01-21T12:00:00.000Z", "3"}}));
  EXPECT_EQ(db_.value("SELECT status FROM pos_cashier_sessions WHERE id = '5'"), "closed");
  EXPECT_EQ(textsOf(runTask(repo.getSessions(kScopeA)), &CashierSession::id).first(2), (QStringList{"21", "20"}));
  EXPECT_TRUE(runTask(repo.getSessions(kScopeB)).empty());

  db_.exec({"UPDATE pos_cashier_sessions SET raw_json = 'not json' WHERE id = '21'"});
  const CashierSession fromId = runTask(repo.getSessions(kScopeA)).at(0);
  EXPECT_EQ(fromId.id, QStringLiteral("21"));
}

}  // namespace
}  // namespace orvo
