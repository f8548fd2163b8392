/*
 * Pins how locally kept records are read from JSON and written back: promotions, permission
 * levels, void reasons and floor plans, along with the permission key table and the stock quantity
 * classes. The read tests feed in partial or damaged texts and show which gaps take a default and
 * which values raise RecordFormatError. The round-trip tests write a record with toJson and expect
 * fromJson to give an equal one, so both sides must change together.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <limits>

#include "core/models/floor_plan.h"
#include "core/models/mgmt_promotion.h"
#include "core/models/mgmt_stock_item.h"
#include "core/models/record_format_error.h"
#include "core/models/security_permission_defs.h"
#include "core/models/security_permissions.h"
#include "core/models/void_reason.h"
#include "platform/async/fake_clock.h"

namespace orvo {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// "rules" with the wrong shape reads as no rules, whereas "weekdays" given as a text fails the
// read.
TEST(MgmtPromotionTest, AbsentFieldsTakeTheirDefaults) {
  const MgmtPromotion promotion = MgmtPromotion::fromJson(parse(R"({"id":"7","name":"Lunch","rules":{"a":1}})"));
  EXPECT_TRUE(promotion.enabled);
  EXPECT_TRUE(promotion.allDays);
  EXPECT_TRUE(promotion.weekdays.isEmpty());
  EXPECT_FALSE(promotion.startDate);
  EXPECT_EQ(promotion.startHour, 0);
  EXPECT_EQ(promotion.startMinute, 0);
  EXPECT_TRUE(promotion.rules.isEmpty());  // "rules" given as an object
}

TEST(MgmtPromotionTest, WritesAbsentDatesAsNullAndReadsItsOwnFormBack) {
  MgmtPromotion promotion;
  promotion.id = QStringLiteral("1");
  promotion.name = QStringLiteral("new");
  promotion.allDays = false;
  promotion.weekdays = {1, 5};
  // A start date is left unset and an end date is set, so one round trip covers both the null and
  // the written form.
  promotion.endDate = QDateTime(QDate(2026, 6, 10), QTime(6, 0), Qt::LocalTime);
  promotion.rules = {PromotionRuleItem{QStringLiteral("3"), QStringLiteral("Tea"), true, QStringLiteral("discount"), 2.5,
                                       false, true}};
  const Json json = promotion.toJson();
  EXPECT_TRUE(json.at("startDate").is_null());
  // Works because dump() puts no space after the brace. The first "id" in the text must sit
  // directly behind it, ahead of the id inside the rule.
  EXPECT_EQ(json.dump().find("\"id\""), json.dump().find('{') + 1);  // "id" written first
  EXPECT_EQ(MgmtPromotion::fromJson(json), promotion);
}

TEST(MgmtPromotionTest, RuleWithOnlyIdAndLabelIsAPercentDiscountOfZero) {
  const PromotionRuleItem rule = PromotionRuleItem::fromJson(parse(R"({"id":"p1","label":"Tea"})"));
  EXPECT_FALSE(rule.isGroup);
  EXPECT_EQ(rule.ruleType, QStringLiteral("discount"));
  EXPECT_EQ(rule.value, 0);
  EXPECT_TRUE(rule.isPercent);
  EXPECT_FALSE(rule.quantityCondition);
}

// A stored value of the wrong kind is a damaged store: the read fails instead of guessing. A number past
// the 64-bit range fails too rather than being cast out of range.
TEST(MgmtPromotionTest, WrongKindsAndOutOfRangeNumbersFailTheRead) {
  // The numeric rows sit around the signed 64-bit limit: 9223372036854775808 is one more than the
  // largest value, and 18446744073709551615 fits only an unsigned type.
  const char* broken[] = {
      R"({"id":"1","name":"x","enabled":"yes"})",
      R"({"id":"1","name":"x","weekdays":"1,2"})",
      R"({"id":"1","name":"x","weekdays":[1.5]})",
      R"({"id":"1","name":"x","startHour":"9"})",
      R"({"id":"1","name":"x","startHour":1e300})",
      R"({"id":"1","name":"x","endMinute":18446744073709551615})",
      R"({"id":"1","name":"x","weekdays":[9223372036854775808]})",
      R"({"id":"1","name":"x","rules":[{"id":"a","value":"2"}]})",
  };
  for (const char* text : broken) EXPECT_THROW(MgmtPromotion::fromJson(parse(text)), RecordFormatError) << text;
  // A fraction in startHour is cut off, 9.99 to 9, although 1.5 in weekdays fails. The read does
  // not limit the hour to a day either: the smallest 64-bit value passes unchanged.
  EXPECT_EQ(MgmtPromotion::fromJson(parse(R"({"id":"1","name":"x","startHour":9.99})")).startHour, 9);
  EXPECT_EQ(MgmtPromotion::fromJson(parse(R"({"id":"1","name":"x","startHour":-9223372036854775808})")).startHour,
            std::numeric_limits<qint64>::min());
}

// A null level keeps its key with 0, hence two entries. A list in place of the map gives no
// levels, but a text level fails, and so does 1e19, which lies above the 64-bit maximum of about
// 9.2e18.
TEST(SecurityPermissionsTest, NullLevelsReadAsZeroAndOtherShapesGiveNoLevels) {
  const SecurityPermissions read = SecurityPermissions::fromJson(parse(R"({"levels":{"sales.refund":2,"x":null}})"));
  ASSERT_EQ(read.levels.size(), 2);
  EXPECT_EQ(read.level(QStringLiteral("sales.refund")), 2);
  EXPECT_EQ(read.level(QStringLiteral("x")), 0);
  EXPECT_TRUE(SecurityPermissions::fromJson(parse(R"({"levels":[1,2]})")).levels.isEmpty());
  EXPECT_THROW(SecurityPermissions::fromJson(parse(R"({"levels":{"a":"2"}})")), RecordFormatError);
  EXPECT_THROW(SecurityPermissions::fromJson(parse(R"({"levels":{"a":1e19}})")), RecordFormatError);
  EXPECT_EQ(SecurityPermissions::fromJson(read.toJson()), read);
}

// The order is checked at both ends and at two neighbouring pairs, so a key added to the table
// changes the count and must not come between those pairs.
TEST(SecurityPermissionDefsTest, ListsThirtySixKeysInTableOrder) {
  const QStringList keys = SecurityPermissionDefs::allKeys();
  ASSERT_EQ(keys.size(), 36);
  EXPECT_EQ(keys.first(), QStringLiteral("general.management"));
  EXPECT_EQ(keys.last(), QStringLiteral("stock.view_cost_prices"));
  EXPECT_EQ(keys.indexOf(QStringLiteral("sales.view_sales_history")),
            keys.indexOf(QStringLiteral("sales.override_taxes")) + 1);
  EXPECT_EQ(keys.indexOf(QStringLiteral("mgmt.tax_rates")), keys.indexOf(QStringLiteral("mgmt.countries")) + 1);
}

TEST(VoidReasonTest, MissingOrUnreadableCreationTimeIsTheTimeOfReading) {
  // A fake clock is needed because the read and the expectation both ask for the time, and a
  // running clock could give two different answers.
  FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
  for (const char* text : {R"({"id":"a","name":"b"})", R"({"id":"a","name":"b","createdAt":"soon"})"}) {
    const VoidReason reason = VoidReason::fromJson(parse(text), clock);
    // The clock is set in UTC but the record holds local time, so the expected value is converted
    // first.
    EXPECT_EQ(reason.createdAt, clock.now().toLocalTime()) << text;
    EXPECT_EQ(VoidReason::fromJson(reason.toJson(), clock).createdAt, reason.createdAt);
  }
}

TEST(StockQuantityStatusTest, ClassifiesQuantities) {
  EXPECT_EQ(stockQuantityStatusOf(-0.5), StockQuantityStatus::negative);
  EXPECT_EQ(stockQuantityStatusOf(0), StockQuantityStatus::zero);
  EXPECT_EQ(stockQuantityStatusOf(3), StockQuantityStatus::nonZero);
  // Comparisons of NaN with 0 are false, so it is neither negative nor zero and ends up as
  // nonZero.
  EXPECT_EQ(stockQuantityStatusOf(std::nan("")), StockQuantityStatus::nonZero);
  EXPECT_EQ(toString(StockQuantityStatus::nonZero), QStringLiteral("StockQuantityStatus.nonZero"));
}

// Texts are lenient: a missing id becomes the text "null", the number 7 becomes "7", and an
// unknown shape or status falls back to square or available. Missing sizes become 80 by 60. A
// coordinate given as the text "12" fails the read.
TEST(FloorPlanTest, ReadsTolerantTextsAndStrictNumbers) {
  const FloorPlan plan = FloorPlan::fromJson(
      parse(R"({"name":"x","tables":[{"id":7,"shape":"hexagon","status":"busy"}],"backgroundColor":null})"));
  EXPECT_EQ(plan.id, QStringLiteral("null"));
  EXPECT_EQ(plan.backgroundColor, QStringLiteral("transparent"));
  ASSERT_EQ(plan.tables.size(), 1);
  EXPECT_EQ(plan.tables[0].id, QStringLiteral("7"));
  EXPECT_EQ(plan.tables[0].shape, FloorTableShape::square);
  EXPECT_EQ(plan.tables[0].status, FloorTableStatus::available);
  EXPECT_EQ(plan.tables[0].width, 80);
  EXPECT_EQ(plan.tables[0].height, 60);
  EXPECT_THROW(FloorPlan::fromJson(parse(R"({"tables":[{"x":"12"}]})")), RecordFormatError);
}

TEST(FloorPlanTest, StarterRoundTripsAndWritesNullBills) {
  const QList<FloorPlan> starters = FloorPlan::starterPlans();
  ASSERT_EQ(starters.size(), 2);
  EXPECT_TRUE(starters[0].tables[0].toJson().at("billAmount").is_null());
  // The ".0" shows that the coordinate is written as a floating number; an integer would be dumped
  // as 120.
  EXPECT_EQ(starters[0].tables[0].toJson().at("x").dump(), "120.0");
  for (const FloorPlan& plan : starters) EXPECT_EQ(FloorPlan::fromJson(plan.toJson()), plan);
}

}  // namespace
}  // namespace orvo
