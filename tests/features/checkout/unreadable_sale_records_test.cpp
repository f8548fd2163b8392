// A record of a sale in flight that the till cannot read, or the preference file it lived in kept aside
// unread: never deleted nor written over, kept aside with its text and told until the cashier says they
// checked Transactions.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/repositories/sale_in_flight_store.h"
#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

// Damages sale records on purpose and checks that the store moves their text to a place of its own
// instead of losing it. The helpers build a sale of one tea, work out the key its record lives
// under and read back what was set aside. The tests plant damaged text straight in the
// preferences, go through the store, then look at the preferences again. What unreadable() reports
// it goes on reporting until markTold() is called. The last test works on a real file, since there
// it is the file itself that cannot be read.
SaleInFlight oneTea(const char* user = "7") {
  SaleInFlight sale;
  sale.environment = QStringLiteral("https://one.example/api/pos/v1");
  sale.companyId = QStringLiteral("1");
  sale.branchId = QStringLiteral("2");
  sale.userId = QString::fromLatin1(user);
  sale.startedAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0), Qt::UTC);
  sale.idempotencyKey = QStringLiteral("0b6c2a4e-7f61-4a55-9d0e-3c2f1b8e9a10");
  sale.body = Json::parse(R"({"items": [{"id": 101, "product_name": "Tea", "quantity": 1, "price": "10", "vat": "15"}]})");
  sale.bodiesSent = {sale.body};
  return sale;
}

// Follows the store's own key layout (prefix, scope, a bar, user id), so planted text lies exactly
// where the store looks; for the default sale the key ends in "|7".
QString recordKey(const SaleInFlight& sale) {
  return QString::fromLatin1(SaleInFlightStore::kPreferencePrefix) + sale.scope().text() + QLatin1Char('|') +
         sale.userId;
}

QStringList asideKeys(const PreferenceStore& preferences) {
  QStringList keys;
  for (const QString& key : preferences.keys()) {
    if (key.startsWith(QString::fromLatin1(SaleInFlightStore::kUnreadablePreferencePrefix))) keys << key;
  }
  return keys;
}

// An entry set aside is a JSON object with the damaged text as a string under "text", which lets
// text that is not JSON itself be kept unchanged. The key has to exist, as the result is used
// unchecked.
QString asideText(const PreferenceStore& preferences, const QString& key) {
  return QString::fromStdString(Json::parse(preferences.getString(key)->toStdString()).value("text", std::string()));
}

TEST(UnreadableSaleRecord, IsKeptAsideWithItsTextAndToldUntilTheCashierChecked) {
  const QString whole = QString::fromStdString(oneTea().toJson().dump());
  // Starts from a sound record and replaces only its list of requests, so nothing else can be why
  // the record is refused.
  const auto withRequests = [&](Json requests) {
    Json record = oneTea().toJson();
    record["bodies_sent"] = std::move(requests);
    return QString::fromStdString(record.dump());
  };
  struct Case {
    const char* name;
    QString text;
  };
  // The first text is not whole JSON; the others parse but lack a usable list of requests or a
  // body. In the list of a body and a 5, one bad element condemns the whole record: it is not read
  // with the bad element left out.
  const Case cases[] = {
      {"cut short", whole.left(whole.size() / 2)},
      {"requests emptied", withRequests(Json::array())},
      {"a request that is not one", withRequests(Json::array({oneTea().body, 5}))},
      {"requests not a list", withRequests(Json("lost"))},
      {"without its body", QStringLiteral(R"({"company_id": "1", "branch_id": "2"})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::inMemory();
    SaleInFlightStore store(preferences);
    const SaleInFlight sale = oneTea();
    ASSERT_TRUE(preferences->setString(recordKey(sale), c.text));

    // An unreadable record reads just like a missing one here; only unreadable() tells the two
    // apart.
    EXPECT_EQ(store.read(sale.scope(), sale.userId), std::nullopt) << "never read as a sale of no request";
    EXPECT_TRUE(store.readBranch(sale.scope()).isEmpty());
    EXPECT_TRUE(store.unreadable(SaleScope{sale.environment, QStringLiteral("1"), QStringLiteral("3")}).isEmpty())
        << "another branch's";

    const QList<UnreadableSaleRecord> found = store.unreadable(sale.scope());
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.front().file.isEmpty());
    EXPECT_FALSE(preferences->getString(recordKey(sale))) << "its place is free";
    // Exactly one entry, though several calls have met the damaged text by now.
    ASSERT_EQ(asideKeys(*preferences), QStringList{found.front().key});
    EXPECT_EQ(asideText(*preferences, found.front().key), c.text);

    // The record's own place is already empty, so this second answer cannot come from finding the
    // damaged text there again.
    EXPECT_EQ(store.unreadable(sale.scope()), found) << "told again until the cashier checked";
    store.markTold(found);
    EXPECT_TRUE(store.unreadable(sale.scope()).isEmpty());
    EXPECT_EQ(asideText(*preferences, found.front().key), c.text) << "kept, not deleted";
  }
}

// The next sale's record never writes over one the till could not read.
TEST(UnreadableSaleRecord, IsKeptAsideBeforeTheNextRecordTakesItsPlace) {
  const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::inMemory();
  SaleInFlightStore store(preferences);
  const SaleInFlight sale = oneTea();
  // Sixty characters end well before the closing brace, so the text no longer parses.
  const QString damaged = QString::fromStdString(sale.toJson().dump()).left(60);
  ASSERT_TRUE(preferences->setString(recordKey(sale), damaged));

  // Nothing has read the damaged record yet, so write() itself has to set the old text aside
  // before using the key.
  store.write(sale);
  EXPECT_EQ(store.read(sale.scope(), sale.userId), sale);
  const QList<UnreadableSaleRecord> found = store.unreadable(sale.scope());
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(asideText(*preferences, found.front().key), damaged);
  EXPECT_EQ(store.read(sale.scope(), sale.userId), sale) << "the readable record stays";
}

// A preference file that could not be read is kept aside by the preference store, and every record in it is
// out of reach: the till tells of it at this start and the next, until the cashier checked.
TEST(UnreadableSaleRecord, APreferenceFileKeptAsideUnreadIsToldUntilTheCashierChecked) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("preferences.json"));
  const SaleInFlight sale = oneTea();
  {
    // The block ends this store's life before the file is cut below.
    SaleInFlightStore store(PreferenceStore::open(file));
    store.write(sale);
    EXPECT_TRUE(store.unreadable(sale.scope()).isEmpty()) << "a file read whole";
  }
  QFile cut(file);
  // ReadWrite keeps the content; WriteOnly alone would empty the file on opening and leave nothing
  // to halve.
  ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
  ASSERT_TRUE(cut.resize(cut.size() / 2));
  cut.close();

  const std::shared_ptr<PreferenceStore> reopened = PreferenceStore::open(file);
  ASSERT_FALSE(reopened->keptAside().isEmpty());
  {
    SaleInFlightStore store(reopened);
    EXPECT_EQ(store.read(sale.scope(), sale.userId), std::nullopt);
    const QList<UnreadableSaleRecord> found = store.unreadable(sale.scope());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().file, reopened->keptAside());
    // Nobody can tell whose records an unread file held, so it is reported to any scope that asks,
    // even company 4 and branch 5 of another back end.
    EXPECT_EQ(store.unreadable(SaleScope{QStringLiteral("https://two.example"), QStringLiteral("4"), QStringLiteral("5")}),
              found)
        << "whatever branch starts first";
  }
  {
    // The next start: not told yet, so told again.
    SaleInFlightStore store(PreferenceStore::open(file));
    const QList<UnreadableSaleRecord> found = store.unreadable(sale.scope());
    ASSERT_EQ(found.size(), 1);
    store.markTold(found);
  }
  // The mark was made through an earlier store, so it has to have reached the disk to be seen
  // here.
  SaleInFlightStore store(PreferenceStore::open(file));
  EXPECT_TRUE(store.unreadable(sale.scope()).isEmpty());
}

}  // namespace
}  // namespace orvo
