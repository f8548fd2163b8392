/*
 * Checks the JSON text that PosOperationalStorage and PrimaryOrderTypeStorage keep in preferences,
 * and how they read damaged or unusual text. Terminals, sessions and shift lists have a preference
 * key each, holding an object with one entry per company and branch. Tests either write through
 * the storage and compare the raw text, or plant raw text and read it back. The three records
 * differ in how far one bad entry spoils the rest.
 */
#include <gtest/gtest.h>

#include "core/device/pos_operational_storage.h"
#include "core/device/primary_order_type_storage.h"
#include "core/repositories/preference_fixtures.h"
#include "core/repositories/preference_write_error.h"

namespace orvo {
namespace {

class PosOperationalStorageTest : public ::testing::Test {
protected:
  void put(const char* key, const QString& text) { ASSERT_TRUE(prefs_.store()->setString(QString::fromLatin1(key), text)); }
  // The marker tells a missing key from one that holds an empty text.
  QString stored(const char* key) const { return prefs_.store()->getString(QString::fromLatin1(key)).value_or(QStringLiteral("(absent)")); }

  static TerminalRecord terminal(qint64 id, std::optional<QString> name = std::nullopt) {
    TerminalRecord r;
    r.id = id;
    r.name = std::move(name);
    return r;
  }

  test::SwitchablePreferences prefs_;
  PosOperationalStorage ops_{prefs_.store()};
};

TEST_F(PosOperationalStorageTest, TerminalsAreKeptPerCompanyAndBranch) {
  ops_.setTerminal(QStringLiteral("7"), QStringLiteral("3"), terminal(12, QStringLiteral("Front")));
  ops_.setTerminal(QStringLiteral("7"), QStringLiteral("4"), terminal(13));
  // A terminal without a name is written without the name field, not with null.
  EXPECT_EQ(stored("pos_ops_terminal_v1"), QStringLiteral(R"({"7_3":{"id":12,"name":"Front"},"7_4":{"id":13}})"));
  EXPECT_EQ(ops_.getTerminal(QStringLiteral("7"), QStringLiteral("3")), terminal(12, QStringLiteral("Front")));
  EXPECT_EQ(ops_.getTerminal(QStringLiteral("7"), QStringLiteral("5")), std::nullopt);

  ops_.clearTerminal(QStringLiteral("7"), QStringLiteral("3"));
  EXPECT_EQ(stored("pos_ops_terminal_v1"), QStringLiteral(R"({"7_4":{"id":13}})"));
}

TEST_F(PosOperationalStorageTest, UnusableTerminalsAreNotReturnedAndDroppedAtTheNextWrite) {
  // Branches 1 to 4 hold an id of zero, a negative id, an id that is not a number and an entry
  // that is not an object. Branch 5 has its id as text, which is still accepted.
  put("pos_ops_terminal_v1",
      QStringLiteral(R"({"1_1":{"id":0},"1_2":{"id":-4},"1_3":{"id":"x"},"1_4":"text","1_5":{"id":"9"}})"));
  for (const char* branch : {"1", "2", "3", "4"}) {
    EXPECT_EQ(ops_.getTerminal(QStringLiteral("1"), QString::fromLatin1(branch)), std::nullopt) << branch;
  }
  EXPECT_EQ(ops_.getTerminal(QStringLiteral("1"), QStringLiteral("5")), terminal(9));

  ops_.setTerminal(QStringLiteral("2"), QStringLiteral("1"), terminal(3));
  // Saving an unrelated terminal rewrites the whole record from its usable entries: four are
  // dropped, and the text id "9" becomes the number 9.
  EXPECT_EQ(stored("pos_ops_terminal_v1"), QStringLiteral(R"({"1_5":{"id":9},"2_1":{"id":3}})"));
}

TEST_F(PosOperationalStorageTest, ClearingAnAbsentTerminalLeavesTheTextUntouched) {
  // The odd spacing would be lost if the record were parsed and written again, so identical text
  // proves that no write happened.
  const QString text = QStringLiteral(R"({ "1_1" : {"id": 4} })");
  put("pos_ops_terminal_v1", text);
  ops_.clearTerminal(QStringLiteral("9"), QStringLiteral("9"));
  EXPECT_EQ(stored("pos_ops_terminal_v1"), text);
}

TEST_F(PosOperationalStorageTest, SessionIdsBelowOneRemoveTheEntryAndStillWrite) {
  ops_.setSessionId(QStringLiteral("1"), QStringLiteral("2"), 55);
  EXPECT_EQ(ops_.getSessionId(QStringLiteral("1"), QStringLiteral("2")), 55);
  for (std::optional<qint64> id : {std::optional<qint64>(0), std::optional<qint64>(-3), std::optional<qint64>()}) {
    // Stored anew in each round, so there is an entry for the next call to remove.
    ops_.setSessionId(QStringLiteral("1"), QStringLiteral("2"), 55);
    ops_.setSessionId(QStringLiteral("1"), QStringLiteral("2"), id);
    EXPECT_EQ(ops_.getSessionId(QStringLiteral("1"), QStringLiteral("2")), std::nullopt);
    // The emptied record stays as an object; the preference key itself is not removed.
    EXPECT_EQ(stored("pos_ops_session_v1"), QStringLiteral("{}"));
  }
}

TEST_F(PosOperationalStorageTest, SessionRecordWithANonNumberReadsAsEmpty) {
  put("pos_ops_session_v1", QStringLiteral(R"({"1_1": 8.9, "1_2": 4})"));
  // A fraction is cut off, not rounded: 8.9 reads as 8.
  EXPECT_EQ(ops_.getSessionId(QStringLiteral("1"), QStringLiteral("1")), 8);
  // One text value makes the whole record read as empty, so even the sound entry 1_1 is lost.
  // Terminals are judged entry by entry instead.
  put("pos_ops_session_v1", QStringLiteral(R"({"1_1": 8, "1_2": "4"})"));
  EXPECT_EQ(ops_.getSessionId(QStringLiteral("1"), QStringLiteral("1")), std::nullopt);
  put("pos_ops_session_v1", QStringLiteral("not json"));
  EXPECT_EQ(ops_.getSessionId(QStringLiteral("1"), QStringLiteral("1")), std::nullopt);
}

TEST_F(PosOperationalStorageTest, ShiftCachesKeepEmptyListsAndDropUnusableEntries) {
  // Branch 1 is a valid empty list and branch 2 is not a list. In branch 3 the number 5 and the
  // shift with a blank id are skipped, which leaves one shift.
  put("pos_ops_business_shifts_v1",
      QStringLiteral(R"({"1_1": [], "1_2": "x", "1_3": [5, {"id": ""}, {"id": 4, "start_time": "6:5"}]})"));
  EXPECT_EQ(ops_.getBusinessShifts(QStringLiteral("1"), QStringLiteral("1")), QList<BusinessShift>());
  EXPECT_EQ(ops_.getBusinessShifts(QStringLiteral("1"), QStringLiteral("2")), std::nullopt);
  const auto shifts = ops_.getBusinessShifts(QStringLiteral("1"), QStringLiteral("3"));
  // Stops the test here if the list is missing or has another size, as the next lines index into
  // it.
  ASSERT_TRUE(shifts && shifts->size() == 1);
  EXPECT_EQ((*shifts)[0].id, "4");
  // Times without leading zeros are read, so "6:5" is 06:05; the absent end time falls back to
  // 17:00.
  EXPECT_EQ((*shifts)[0].startTime, QTime(6, 5));
  EXPECT_EQ((*shifts)[0].endTime, QTime(17, 0));

  ops_.setBusinessShifts(QStringLiteral("1"), QStringLiteral("4"), *shifts);
  // Saving branch 4 also rewrites its neighbours: 1_2 disappears, the empty list 1_1 stays, and
  // the shift in 1_3 is filled out with its defaults, a text id and padded times.
  EXPECT_EQ(stored("pos_ops_business_shifts_v1"),
            QStringLiteral(R"({"1_1":[],"1_3":[{"id":"4","name":"","start_time":"06:05","end_time":"17:00",)"
                           R"("applicable_days":[]}],"1_4":[{"id":"4","name":"","start_time":"06:05",)"
                           R"("end_time":"17:00","applicable_days":[]}]})"));
  ops_.clearBusinessShiftCaches();
  // Clearing removes the key itself, for all companies and branches at once.
  EXPECT_FALSE(prefs_.store()->contains(QStringLiteral("pos_ops_business_shifts_v1")));
}

TEST_F(PosOperationalStorageTest, ARefusedWriteReachesTheCaller) {
  prefs_.failWrites(true);
  EXPECT_THROW(ops_.setTerminal(QStringLiteral("1"), QStringLiteral("1"), terminal(1)), PreferenceWriteError);
  EXPECT_THROW(ops_.setSessionId(QStringLiteral("1"), QStringLiteral("1"), 2), PreferenceWriteError);
}

TEST(PrimaryOrderTypeStorage, IdsArePerCompanyColonBranchAndOnlyPositive) {
  test::SwitchablePreferences prefs;
  PrimaryOrderTypeStorage storage(prefs.store());
  const QString key = QStringLiteral("talvexo_primary_order_type_v1");

  // Unreadable text does not block a save; it is replaced by a new record.
  ASSERT_TRUE(prefs.store()->setString(key, QStringLiteral("not json")));
  storage.setPrimaryId(QStringLiteral("7"), QStringLiteral("3"), 4);
  // The parts are joined by a colon here, where the other storage uses an underscore; that is why
  // the 7_3 case below finds nothing.
  EXPECT_EQ(prefs.store()->getString(key), QStringLiteral(R"({"7:3":4})"));
  EXPECT_EQ(storage.getPrimaryId(QStringLiteral("7"), QStringLiteral("3")), 4);

  struct Case {
    const char* stored;
    std::optional<qint64> expected;
  };
  // Whole numbers in text form are accepted, but 5.0 is not, although session ids accept
  // fractions.
  const Case cases[] = {
      {R"({"7:3": "12"})", 12}, {R"({"7:3": 0})", std::nullopt},   {R"({"7:3": "abc"})", std::nullopt},
      {R"({"7_3": 5})", std::nullopt}, {R"([5])", std::nullopt}, {R"({"7:3": 5.0})", std::nullopt},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(prefs.store()->setString(key, QString::fromUtf8(c.stored)));
    EXPECT_EQ(storage.getPrimaryId(QStringLiteral("7"), QStringLiteral("3")), c.expected) << c.stored;
  }

  ASSERT_TRUE(prefs.store()->setString(key, QStringLiteral(R"({"1:1":2,"7:3":4})")));
  // An id of 0 removes this branch's entry and keeps that of 1:1.
  storage.setPrimaryId(QStringLiteral("7"), QStringLiteral("3"), 0);
  EXPECT_EQ(prefs.store()->getString(key), QStringLiteral(R"({"1:1":2})"));
}

}  // namespace
}  // namespace orvo
