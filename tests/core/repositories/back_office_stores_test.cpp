/*
 * Exercises the back-office repositories that keep whole JSON documents under preference keys. The
 * tests put raw text under a key, build a repository over the shared LocalDataSource, and look at
 * what it returns, what it throws and what is left in the store. Several build a new repository
 * for the second look, so that the answer comes from the store and not from a list already in
 * memory.
 */
#include <gtest/gtest.h>

#include "core/repositories/customer_repository.h"
#include "core/repositories/local_data_source.h"
#include "core/repositories/mgmt_local_stores.h"
#include "core/repositories/mgmt_samples.h"
#include "core/repositories/preference_fixtures.h"
#include "core/repositories/preference_write_error.h"
#include "core/repositories/stored_json_error.h"

namespace orvo {
namespace {

class BackOfficeStoresTest : public ::testing::Test {
protected:
  // ASSERT_TRUE returns from this helper only: a refused write is recorded as a failure, but the
  // calling test goes on.
  void put(const char* key, const QString& text) { ASSERT_TRUE(prefs_.store()->setString(QLatin1String(key), text)); }
  std::optional<QString> stored(const char* key) { return prefs_.store()->getString(QLatin1String(key)); }

  test::SwitchablePreferences prefs_;
  std::shared_ptr<LocalDataSource> source_ = std::make_shared<LocalDataSource>(prefs_.store());
};

// Starter records go only into a key never written; a list the user emptied ("[]") stays empty, in every store.
TEST_F(BackOfficeStoresTest, StartersGoOnlyIntoAKeyNeverWritten) {
  {
    VoidReasonRepository fresh(source_);
    // The first read of an absent key also writes, so it can fail the way a write does.
    EXPECT_EQ(fresh.getReasons(), SampleVoidReasons::reasons());
    EXPECT_TRUE(stored("void_reasons_v1").has_value());
  }
  struct Case {
    const char* key;
    std::function<qsizetype()> count;
  };
  // Each count builds its repository when it is called, after the loop has put "[]" under the key;
  // one that had read earlier could answer from memory.
  const Case cases[] = {
      {"void_reasons_v1", [this] { return VoidReasonRepository(source_).getReasons().size(); }},
      {"mgmt_addon_groups_v1", [this] { return MgmtAddonGroupRepository(source_).getGroups().size(); }},
      {"mgmt_promotions_v1", [this] { return MgmtPromotionRepository(source_).getPromotions().size(); }},
      {"floor_plans_v1", [this] { return FloorPlanRepository(source_).getPlans().size(); }},
      {"customers_v1", [this] { return CustomerRepository(source_).getCustomers().size(); }},
  };
  for (const Case& c : cases) {
    put(c.key, QStringLiteral("[]"));
    EXPECT_EQ(c.count(), 0) << c.key;
    EXPECT_EQ(stored(c.key), QStringLiteral("[]")) << c.key;
  }
}

TEST_F(BackOfficeStoresTest, DeletingEveryVoidReasonSurvivesAReload) {
  VoidReasonRepository reasons(source_);
  // This read stores the three starters, so the empty list saved next has something to replace.
  ASSERT_EQ(reasons.getReasons().size(), 3);
  reasons.saveReasons({});
  EXPECT_TRUE(reasons.reload().isEmpty());
  // A new repository must find a stored empty list here; an absent key would bring the starters
  // back.
  EXPECT_TRUE(VoidReasonRepository(source_).getReasons().isEmpty());
}

// A stored list that does not read fails the load and is left as it was: no starter records, no later write over it.
TEST_F(BackOfficeStoresTest, AListThatDoesNotReadIsNeverOverwritten) {
  // In order: an object, a text, a list of numbers, text that is not JSON, and a list whose second
  // item is a number. One item that is not an object fails the whole list.
  const char* damaged[] = {"{\"a\":1}", "\"text\"", "[1,2]", "not json", R"([{"id":"a","name":"b","createdAt":5}, 3])"};
  for (const char* text : damaged) {
    put("void_reasons_v1", QString::fromLatin1(text));
    VoidReasonRepository reasons(source_);
    EXPECT_THROW(reasons.getReasons(), StoredJsonError) << text;
    // Refused although it brings a complete list of its own: after the failed read the repository
    // must not count as loaded.
    EXPECT_THROW(reasons.saveReasons(SampleVoidReasons::reasons()), StoredJsonError) << text;
    EXPECT_EQ(stored("void_reasons_v1"), QString::fromLatin1(text));
  }
  // 1e40 is valid JSON but far outside the range of a 64-bit integer, about 9.2e18, so it cannot
  // become an hour.
  put("mgmt_promotions_v1", QStringLiteral(R"([{"id":"1","name":"n","startHour":1e40}])"));
  EXPECT_THROW(MgmtPromotionRepository(source_).getPromotions(), StoredJsonError);
  // The wrong type sits two levels down, in the x of one table, and still fails the whole list of
  // plans.
  put("floor_plans_v1", QStringLiteral(R"([{"id":"p","tables":[{"x":"12"}]}])"));
  EXPECT_THROW(FloorPlanRepository(source_).getPlans(), StoredJsonError);
  put("mgmt_addon_groups_v1", QStringLiteral("{}"));
  MgmtAddonGroupRepository groups(source_);
  // No read comes before this save, so it has to read the stored text itself; otherwise it would
  // replace {} with a list of one group.
  EXPECT_THROW(groups.saveGroup(SampleMgmtAddonGroups::groups().first()), StoredJsonError);
  EXPECT_EQ(stored("mgmt_addon_groups_v1"), QStringLiteral("{}"));
}

// The list in memory follows the store: a refused write leaves it as it was.
TEST_F(BackOfficeStoresTest, MemoryChangesOnlyAfterASuccessfulWrite) {
  MgmtAddonGroupRepository groups(source_);
  // Loads the list and stores its two starters while writes still work, so the refusals below meet
  // a list already in memory.
  ASSERT_EQ(groups.getGroups().size(), 2);
  prefs_.failWrites(true);
  AddonGroup added;
  added.id = 9;
  added.name = QStringLiteral("Sauces");
  EXPECT_THROW(groups.saveGroup(added), PreferenceWriteError);
  EXPECT_EQ(groups.getGroups().size(), 2);
  EXPECT_THROW(groups.deleteGroup(1), PreferenceWriteError);
  EXPECT_EQ(groups.getGroups().size(), 2);

  CustomerRepository customers(source_);
  EXPECT_THROW(customers.getCustomers(), PreferenceWriteError);  // the starter records cannot be written
  // The same repository recovers: its failed first read left no list behind, so the next one tries
  // again and gets the two starters.
  prefs_.failWrites(false);
  EXPECT_EQ(customers.getCustomers().size(), 2);
}

TEST_F(BackOfficeStoresTest, AddonGroupRules) {
  // The groups with ids 0 and -2 are dropped on reading, which leaves 4 and 5, whose names differ
  // only in case.
  put("mgmt_addon_groups_v1",
      QStringLiteral(R"([{"id":0,"name":"Zero"},{"id":-2,"name":"Neg"},{"id":4,"name":"Extras"},{"id":5,"name":"extras"}])"));
  MgmtAddonGroupRepository groups(source_);
  ASSERT_EQ(groups.getGroups().size(), 2);
  EXPECT_TRUE(groups.nameExists(QStringLiteral("  extras ")));
  // The second argument leaves out one name in its exact spelling: Extras (4) is skipped, but
  // extras (5) still matches, because the comparison itself ignores case.
  EXPECT_TRUE(groups.nameExists(QStringLiteral("Extras"), QStringLiteral("Extras")));  // still "extras"
  AddonGroup sauces;
  sauces.id = 77;
  sauces.name = QStringLiteral("Sauces");
  // No group has the id 77 yet, so this save appends, and 2 groups become 3.
  groups.saveGroup(sauces);
  EXPECT_EQ(groups.getGroups().last().name, QStringLiteral("Sauces"));
  sauces.name = QStringLiteral("Dips");
  // The same id with a new name replaces the group, so the count stays at 3.
  groups.saveGroup(sauces);
  EXPECT_EQ(groups.getGroups().size(), 3);
  EXPECT_EQ(groups.getGroups().last().name, QStringLiteral("Dips"));
  // Parsing and dumping gives the compact form, so the search cannot miss an id written with a
  // space after the colon.
  EXPECT_EQ(QString::fromStdString(Json::parse(stored("mgmt_addon_groups_v1")->toStdString()).dump()).count("\"id\":0"),
            0);  // dropped ids are not written back
  QList<AddonGroup> copy = groups.getGroups();
  copy.clear();
  EXPECT_EQ(groups.getGroups().size(), 3);
}

TEST_F(BackOfficeStoresTest, AddCustomerPutsTheNewOneFirstEvenWithADuplicateId) {
  CustomerRepository customers(source_);
  // The copy keeps the first starter's id. Nothing is replaced by id here, unlike in saveGroup():
  // 2 customers become 3, and the first two share an id.
  MgmtCustomer again = customers.getCustomers().first();
  again.name = QStringLiteral("Again");
  customers.addCustomer(again);
  const QList<MgmtCustomer> list = CustomerRepository(source_).getCustomers();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].name, QStringLiteral("Again"));
  EXPECT_EQ(list[1].id, list[0].id);
}

TEST_F(BackOfficeStoresTest, SecurityLevelsDefaultWithoutWriting) {
  EXPECT_EQ(SecurityPermissionsRepository(source_).getPermissions(), SecurityPermissionsRepository::defaultPermissions());
  EXPECT_FALSE(stored("security_permissions_v1").has_value());
  // An object without levels gives all 36, while levels of the wrong type gives none. A wrong
  // value inside levels, such as true, throws.
  put("security_permissions_v1", QStringLiteral("{}"));
  EXPECT_EQ(SecurityPermissionsRepository(source_).getPermissions().levels.size(), 36);
  put("security_permissions_v1", QStringLiteral(R"({"levels":"x"})"));
  EXPECT_TRUE(SecurityPermissionsRepository(source_).getPermissions().levels.isEmpty());
  put("security_permissions_v1", QStringLiteral(R"({"levels":{"a":true}})"));
  EXPECT_THROW(SecurityPermissionsRepository(source_).getPermissions(), StoredJsonError);
}

TEST_F(BackOfficeStoresTest, FloorPlanStarterIsWrittenAndReadsBackEqual) {
  // The first call writes the starters and the second, on a new repository, reads them from the
  // store, so together they check that the plans survive being written and read.
  EXPECT_EQ(FloorPlanRepository(source_).getPlans(), FloorPlan::starterPlans());
  EXPECT_EQ(FloorPlanRepository(source_).getPlans(), FloorPlan::starterPlans());
}

}  // namespace
}  // namespace orvo
