/*
 * Tests order types kept as database rows per scope, together with two flags per type, table
 * selection optional and show unpaid bill, that live as JSON in preferences. Each flag has its own
 * preference key, holding an object by scope and, inside that, by order type id; the flags are
 * laid over the rows when a list is read with them. Older table flags sit in a database table and
 * move into the preference the first time a scope's table flags are read or changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_database_fixture.h"
#include "core/database/pos_catalog_database.h"
#include "core/repositories/order_type_local_prefs_store.h"
#include "core/repositories/pos_order_types_repository.h"
#include "core/repositories/preference_write_error.h"
#include "platform/prefs/preference_store.h"
#include "preference_fixtures.h"

namespace orvo {
namespace {

using test::kScopeA;
using test::kScopeB;
using test::runTask;
using test::textsOf;

OrderType orderType(const char* id, const char* name, qint64 sortOrder) {
  OrderType t;
  t.id = QLatin1String(id);
  t.name = QLatin1String(name);
  t.code = QString::fromLatin1(name).toLower();
  t.sortOrder = sortOrder;
  return t;
}

// An absent key gives a null Json, which is not equal to {}, so a comparison can tell a stored
// empty object from nothing stored.
Json stored(const PreferenceStore& prefs, const QString& key) {
  const std::optional<QString> text = prefs.getString(key);
  return text ? Json::parse(text->toStdString()) : Json();
}

class OrderTypesRepositoryTest : public ::testing::Test {
protected:
  test::CatalogDatabaseFixture db_;
  test::SwitchablePreferences prefs_;
  PosOrderTypesRepository repo_{db_.database(), prefs_.store()};
};

TEST_F(OrderTypesRepositoryTest, OrderTypesAreReplacedPerScopeAndReadBySortOrderThenName) {
  OrderType delivery = orderType("3", "Delivery", 2);
  delivery.requiresCustomer = true;
  delivery.requiresDeliveryAddress = true;
  delivery.isPrimary = true;
  // Delivery and Takeaway share sort order 2, so the name decides between them, although Takeaway
  // is handed in first.
  runTask(repo_.replaceOrderTypes(kScopeA, {orderType("1", "Takeaway", 2), delivery, orderType("2", "Dine In", 1)}));
  runTask(repo_.replaceOrderTypes(kScopeB, {orderType("9", "Other", 1)}));
  // Inserted directly to leave the sort order out. The row reads as 1, ties with Dine In and comes
  // before it by name.
  db_.exec({"INSERT INTO pos_order_types (id, company_id, branch_id, name, code) VALUES ('4', '1', '1', 'Bulk', 'b')"});

  const std::vector<OrderType> read = runTask(repo_.getOrderTypes(kScopeA));
  EXPECT_EQ(textsOf(read, &OrderType::name), (QStringList{"Bulk", "Dine In", "Delivery", "Takeaway"}));
  EXPECT_EQ(read[0].sortOrder, 1);  // stored without one
  // Compares the whole record, so the three booleans set above must survive the database as well.
  EXPECT_EQ(read[2], delivery);

  // Replaces all four rows of scope A, the directly inserted one included, and must not touch
  // scope B.
  runTask(repo_.replaceOrderTypes(kScopeA, {orderType("5", "Catering", 1)}));
  EXPECT_EQ(textsOf(runTask(repo_.getOrderTypes(kScopeA)), &OrderType::name), (QStringList{"Catering"}));
  EXPECT_EQ(textsOf(runTask(repo_.getOrderTypes(kScopeB)), &OrderType::name), (QStringList{"Other"}));
}

TEST_F(OrderTypesRepositoryTest, FlagsAreStoredPerScopeOnlyWhereTheyDifferFromTheDefault) {
  const QString unpaid = OrderTypeLocalPrefsStore::showUnpaidBillKey();
  // The id is trimmed before it is used as a key, so " 3 " is stored as 3. The scope's key is its
  // two ids joined by an underscore, here 1_1.
  runTask(repo_.setShowUnpaidBill(kScopeA, QStringLiteral(" 3 "), false));
  EXPECT_EQ(stored(*prefs_.store(), unpaid), (Json{{"1_1", {{"3", false}}}}));
  EXPECT_FALSE(runTask(repo_.isShowUnpaidBill(kScopeA, QStringLiteral("3"))));
  EXPECT_TRUE(runTask(repo_.isShowUnpaidBill(kScopeB, QStringLiteral("3"))));

  // The default is true, so this removes the entry, and the scope goes with it once it is empty:
  // {} is left, not {"1_1":{}}.
  runTask(repo_.setShowUnpaidBill(kScopeA, QStringLiteral("3"), true));
  EXPECT_EQ(stored(*prefs_.store(), unpaid), Json::object());

  // This flag has the opposite default, so true is the value that gets stored. Scope ids are
  // trimmed too: " 4 " and 9 give 4_9.
  runTask(repo_.setTableSelectionOptional(CatalogScope{QStringLiteral(" 4 "), QStringLiteral("9")},
                                          QStringLiteral("2"), true));
  runTask(repo_.setTableSelectionOptional(kScopeB, QStringLiteral("7"), true));
  EXPECT_EQ(stored(*prefs_.store(), OrderTypeLocalPrefsStore::tableOptionalKey()),
            (Json{{"4_9", {{"2", true}}}, {"21_22", {{"7", true}}}}));

  // The flag of type 7 was set before the type had a row. It survives the replacement and is found
  // again by id.
  runTask(repo_.replaceOrderTypes(kScopeB, {orderType("7", "Dine In", 1), orderType("8", "Takeaway", 2)}));
  runTask(repo_.setShowUnpaidBill(kScopeB, QStringLiteral("8"), false));
  const std::vector<OrderType> merged = runTask(repo_.getOrderTypesWithLocalPrefs(kScopeB));
  EXPECT_TRUE(merged[0].tableSelectionOptional);
  EXPECT_TRUE(merged[0].showUnpaidBill);
  EXPECT_FALSE(merged[1].tableSelectionOptional);
  EXPECT_FALSE(merged[1].showUnpaidBill);
  // Fresh order types get the same flags by their trimmed ids.
  const std::vector<OrderType> fresh =
      runTask(repo_.mergeLocalPrefs(kScopeB, {orderType(" 7 ", "Dine In", 1), orderType("8", "Takeaway", 2)}));
  EXPECT_TRUE(fresh[0].tableSelectionOptional);
  EXPECT_FALSE(fresh[1].showUnpaidBill);
}

TEST_F(OrderTypesRepositoryTest, StoredValuesReadTolerantly) {
  // The values true, 1 and "1" count as set, but the text "true" does not. Stored ids are trimmed
  // when matched, as " 5 " shows, and content of the wrong shape reads as the default instead of
  // throwing.
  const struct {
    const char* name;
    QString text;
    bool optional;
  } cases[] = {
      {"true", QStringLiteral(R"({"1_1": {"5": true}})"), true},
      {"the number 1", QStringLiteral(R"({"1_1": {"5": 1}})"), true},
      {"the text 1", QStringLiteral(R"({"1_1": {" 5 ": "1"}})"), true},
      {"the text true", QStringLiteral(R"({"1_1": {"5": "true"}})"), false},
      {"not JSON", QStringLiteral("{oops"), false},
      {"not an object", QStringLiteral("[1]"), false},
      {"the scope is no object", QStringLiteral(R"({"1_1": true})"), false},
  };
  for (const auto& c : cases) {
    prefs_.store()->setString(OrderTypeLocalPrefsStore::tableOptionalKey(), c.text);
    EXPECT_EQ(runTask(repo_.isTableSelectionOptional(kScopeA, QStringLiteral("5"))), c.optional) << c.name;
  }
  // The next change replaces unreadable content with a valid object.
  prefs_.store()->setString(OrderTypeLocalPrefsStore::showUnpaidBillKey(), QStringLiteral("{oops"));
  // False differs from this flag's default, so the change has to leave an entry that can be
  // checked.
  runTask(repo_.setShowUnpaidBill(kScopeA, QStringLiteral("2"), false));
  EXPECT_EQ(stored(*prefs_.store(), OrderTypeLocalPrefsStore::showUnpaidBillKey()), (Json{{"1_1", {{"2", false}}}}));
}

TEST_F(OrderTypesRepositoryTest, OldTableFlagsAreImportedOncePerScope) {
  // Types 2, 3 and 4 belong to scope A, with blanks around the 3, and type 9 to scope B. The last
  // column is the flag, which is off for 4.
  db_.exec({"INSERT INTO pos_order_type_local_prefs VALUES ('2', '1', '1', 1), (' 3 ', '1', '1', 1), "
            "('4', '1', '1', 0), ('9', '21', '22', 1)"});
  const QString key = OrderTypeLocalPrefsStore::tableOptionalKey();

  EXPECT_TRUE(runTask(repo_.isTableSelectionOptional(kScopeA, QStringLiteral("3"))));
  // Asking for type 3 imported the whole scope: 2 and 3 came over, 3 with its id trimmed. Type 4
  // is left out because off is the default, and scope B is not imported until its own first use.
  EXPECT_EQ(stored(*prefs_.store(), key), (Json{{"1_1", {{"2", true}, {"3", true}}}}));

  // Clearing every imported flag does not bring them back at the next read.
  runTask(repo_.setTableSelectionOptional(kScopeA, QStringLiteral("2"), false));
  // Clears the scope's last flag while the old rows still say 1 for both types, so having no flags
  // left must not be taken as a sign that the import has yet to run.
  runTask(repo_.setTableSelectionOptional(kScopeA, QStringLiteral("3"), false));
  EXPECT_FALSE(runTask(repo_.isTableSelectionOptional(kScopeA, QStringLiteral("2"))));
  EXPECT_FALSE(runTask(repo_.isTableSelectionOptional(kScopeA, QStringLiteral("3"))));

  // A change made before any read applies on top of the imported flags.
  runTask(repo_.setTableSelectionOptional(kScopeB, QStringLiteral("8"), true));
  // Type 9 comes from the old rows and type 8 from the change just made; storing 8 without
  // importing first would lose 9.
  EXPECT_EQ(stored(*prefs_.store(), key)["21_22"], (Json{{"9", true}, {"8", true}}));

  // The whole-cache clear of a sign-out keeps the old rows and the preference.
  runTask(db_.database()->clearAllData());
  EXPECT_EQ(db_.value("SELECT COUNT(*) FROM pos_order_type_local_prefs"), "4");
  EXPECT_TRUE(runTask(repo_.isTableSelectionOptional(kScopeB, QStringLiteral("9"))));
}

TEST_F(OrderTypesRepositoryTest, AFlagThatCannotBeWrittenFailsTheChange) {
  prefs_.failWrites(true);
  // The store's refusal reaches the caller, who would otherwise take the flag as saved.
  EXPECT_THROW(runTask(repo_.setShowUnpaidBill(kScopeA, QStringLiteral("2"), false)), PreferenceWriteError);
  prefs_.failWrites(false);
}

}  // namespace
}  // namespace orvo
