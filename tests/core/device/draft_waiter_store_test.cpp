/*
 * Checks how DraftWaiterStore keeps the waiter of a draft order in a single JSON object held under
 * one preference key. Expected text is compared literally, so the tests fix the stored format as
 * well as the save, read and forget behaviour. Refused writes serve as a probe for whether a write
 * took place.
 */
#include <gtest/gtest.h>

#include "core/device/draft_waiter_store.h"
#include "core/repositories/preference_fixtures.h"
#include "core/repositories/preference_write_error.h"

namespace orvo {
namespace {

// The blanks around the name are deliberate: they show that names are stored as given, while key
// parts are trimmed.
PosWaiter waiter(const QString& id, std::optional<QString> nameAr = std::nullopt, const QString& code = QString()) {
  PosWaiter w;
  w.id = id;
  w.name = QStringLiteral(" Sam ");
  w.nameAr = std::move(nameAr);
  w.code = code;
  return w;
}

class DraftWaiterStoreTest : public ::testing::Test {
protected:
  QString stored() const { return prefs_.store()->getString(QStringLiteral("pos_draft_waiters_v1")).value_or(QString()); }

  test::SwitchablePreferences prefs_;
  DraftWaiterStore store_{prefs_.store()};
};

TEST_F(DraftWaiterStoreTest, EntriesAreNamedByTrimmedPartsAndHoldTheWaiter) {
  store_.save(QStringLiteral(" 7 "), QStringLiteral("3"), QStringLiteral("  D-1 "),
              waiter(QStringLiteral("5"), QStringLiteral(" سام "), QStringLiteral("W5")));
  // The key joins the trimmed parts with underscores, so " 7 ", "3" and "  D-1 " give 7_3_D-1. The
  // id text "5" is stored as a number.
  EXPECT_EQ(stored(), QStringLiteral(R"({"7_3_D-1":{"waiter_id":5,"waiter":{"id":5,"name":" Sam ","name_ar":" سام ","code":"W5"}}})"));
  const auto entry = store_.read(QStringLiteral("7"), QStringLiteral(" 3"), QStringLiteral("D-1"));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ((*entry)["waiter_id"], 5);

  store_.save(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("D-2"), waiter(QStringLiteral("6"), QStringLiteral("  "), QStringLiteral(" ")));
  // An Arabic name or code made of blanks is left out of the entry altogether.
  EXPECT_EQ(store_.read(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("D-2")),
            Json::parse(R"({"waiter_id":6,"waiter":{"id":6,"name":" Sam "}})"));
}

TEST_F(DraftWaiterStoreTest, AWaiterWithoutAUsableIdOrABlankDraftIsNotSaved) {
  // A valid entry goes in first, so a rejected save that overwrote or removed it would change the
  // text.
  store_.save(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("D"), waiter(QStringLiteral("4")));
  const QString before = stored();
  // The id must be a positive whole number as it stands; " 4" is refused because ids, unlike key
  // parts, are not trimmed.
  for (const char* id : {"0", "", "abc", " 4", "-2"}) {
    store_.save(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("D"), waiter(QString::fromLatin1(id)));
  }
  store_.save(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("  "), waiter(QStringLiteral("9")));
  EXPECT_EQ(stored(), before);
}

TEST_F(DraftWaiterStoreTest, ForgetWritesOnlyWhenThereWasAnEntry) {
  store_.save(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A"), waiter(QStringLiteral("4")));
  // Differs from the first entry by the middle key part alone, to show that forgetting one leaves
  // the other.
  store_.save(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A"), waiter(QStringLiteral("5")));
  prefs_.failWrites(true);
  store_.forget(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("missing"));  // no write: no failure
  // The entry exists, so a write is attempted and its refusal reaches the caller.
  EXPECT_THROW(store_.forget(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A")), PreferenceWriteError);
  prefs_.failWrites(false);
  store_.forget(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A"));
  EXPECT_EQ(store_.read(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A")), std::nullopt);
  EXPECT_TRUE(store_.read(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A")).has_value());
}

TEST_F(DraftWaiterStoreTest, StoredTextThatIsNotAnObjectIsReplacedAtTheNextSave) {
  // The text is valid JSON but an array, so the check is on the kind of value and not merely on
  // parsing.
  ASSERT_TRUE(prefs_.store()->setString(QStringLiteral("pos_draft_waiters_v1"), QStringLiteral("[1,2]")));
  EXPECT_EQ(store_.read(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A")), std::nullopt);
  store_.save(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A"), waiter(QStringLiteral("4")));
  EXPECT_EQ(stored(), QStringLiteral(R"({"1_1_A":{"waiter_id":4,"waiter":{"id":4,"name":" Sam "}}})"));
}

}  // namespace
}  // namespace orvo
