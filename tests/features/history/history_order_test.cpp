// How the two history lists order what arrives: the sales history keeps invoices unique by id (a later
// copy takes the earlier one's place), drops those without an id and puts the newest first and the undated
// last; the cashier view keeps its sessions unique the same way (dropping none) and merges the terminal's own
// session in, newest first.
#include <gtest/gtest.h>

#include <QStringList>

#include "features/history/providers/cashier_view_provider.h"
#include "features/history/providers/sales_history_provider.h"

namespace orvo::test {
namespace {

// "id:tag" of each record, in list order.
template <typename Record>
QStringList idsAndTags(const QList<Record>& records) {
  QStringList shown;
  for (const Record& record : records) {
    // A record without a tag shows as its id and a bare colon, and one without an id as ":a", so a
    // kept record with an empty id still shows in the expected lists.
    shown << record.id + QLatin1Char(':') + QString::fromStdString(record.raw.value("tag", std::string()));
  }
  return shown;
}

// The date goes only into the raw JSON, so the order under test has to come from "created_at"
// there. A null date leaves the key out altogether, which makes the invoice undated.
InvoiceRecord invoice(const QString& id, const char* date, const char* tag) {
  Json raw = Json{{"tag", tag}};
  if (date) raw["created_at"] = date;
  return InvoiceRecord{.id = id, .raw = raw};
}

TEST(HistoryOrderTest, InvoicesAreUniqueNewestFirstAndUndatedLast) {
  struct Case {
    const char* name;
    QList<InvoiceRecord> arrived;
    QStringList expected;
  };
  // The replacement case uses undated invoices so that sorting by date cannot hide the position:
  // 1:old, 2:a, 1:new must give 1:new, 2:a, while appending the later copy would give 2:a, 1:new.
  const QList<Case> cases{
      {"newest first",
       {invoice("1", "2024-03-05T08:00:00", "a"), invoice("2", "2024-03-05T10:00:00", "a"),
        invoice("3", "2024-03-04T23:00:00", "a")},
       {"2:a", "1:a", "3:a"}},
      {"undated last, in arrival order",
       {invoice("u1", nullptr, "a"), invoice("1", "2024-03-05T08:00:00", "a"), invoice("u2", nullptr, "a")},
       {"1:a", "u1:a", "u2:a"}},
      {"a later copy replaces the earlier one in its place",
       {invoice("1", nullptr, "old"), invoice("2", nullptr, "a"), invoice("1", nullptr, "new")},
       {"1:new", "2:a"}},
      {"no id, left out",
       {invoice("", "2024-03-05T12:00:00", "a"), invoice("1", "2024-03-05T08:00:00", "a"),
        invoice("", nullptr, "b")},
       {"1:a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsAndTags(SalesHistoryNotifier::sortedUnique(c.arrived)), c.expected) << c.name;
  }
}

// Unlike an invoice, a session carries its date in the typed openedAt field, which stays invalid
// when no date is given. The ledger is an empty array: having the "cash_movements" key is what
// sets the two copies apart, not any movement in it.
CashierSession session(const QString& id, const char* openedAt, const char* tag, bool ledger = false) {
  Json raw = Json{{"tag", tag}};
  if (ledger) raw["cash_movements"] = Json::array();
  CashierSession made;
  made.id = id;
  // The strings carry no offset, so Qt reads them as local time and the day stays the one written,
  // whatever zone the machine is in.
  if (openedAt) made.openedAt = QDateTime::fromString(QString::fromLatin1(openedAt), Qt::ISODate);
  made.raw = raw;
  return made;
}

TEST(HistoryOrderTest, TheTerminalsSessionIsMergedIntoTheListed) {
  // Both ends are the same day, so the range covers 5 March alone. The local session of 4 March
  // falls outside it, while undated listed sessions stay in the result.
  const HistoryDateRange march5{QDate(2024, 3, 5), QDate(2024, 3, 5)};
  struct Case {
    const char* name;
    QList<CashierSession> listed;
    std::optional<CashierSession> local;
    QStringList expected;
  };
  // The last two cases show that uniqueness and sorting belong to the merge itself: with no local
  // session to add, 6:a and 6:b both stay, and 5 from 06:00 stays ahead of 6 from 09:00.
  const QList<Case> cases{
      {"added and sorted newest first, undated last",
       {session("5", "2024-03-05T06:00:00", "a"), session("u", nullptr, "a"),
        session("6", "2024-03-05T09:00:00", "a")},
       session("7", "2024-03-05T07:00:00", "local"),
       {"6:a", "7:local", "5:a", "u:a"}},
      {"listed copies made unique, the later in the earlier's place",
       {session("5", nullptr, "old"), session("6", nullptr, "a"), session("5", nullptr, "new")},
       session("7", "2024-03-05T07:00:00", "local"),
       {"7:local", "5:new", "6:a"}},
      {"listed sessions without an id are kept",
       {session("", nullptr, "a"), session("5", "2024-03-05T06:00:00", "a")},
       session("7", "2024-03-05T07:00:00", "local"),
       {"7:local", "5:a", ":a"}},
      {"the local copy with its ledger replaces the listed one",
       {session("7", "2024-03-05T07:00:00", "listed")},
       session("7", "2024-03-05T07:00:00", "local", true),
       {"7:local"}},
      {"a listed copy with its ledger stays over a local one without",
       {session("7", "2024-03-05T07:00:00", "listed", true)},
       session("7", "2024-03-05T07:00:00", "local"),
       {"7:listed"}},
      {"a local session outside the period leaves the list as it came",
       {session("6", nullptr, "a"), session("6", nullptr, "b")},
       session("7", "2024-03-04T07:00:00", "local"),
       {"6:a", "6:b"}},
      {"no local session leaves the list as it came",
       {session("5", "2024-03-05T06:00:00", "a"), session("6", "2024-03-05T09:00:00", "a")},
       std::nullopt,
       {"5:a", "6:a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsAndTags(CashierViewNotifier::mergeActiveSession(c.listed, c.local, march5)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvo::test
