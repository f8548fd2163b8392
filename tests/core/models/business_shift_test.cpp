/*
 * Checks how business shifts are read, stored and labelled, and which shift is taken as running at
 * a given moment. currentBusinessShift picks the first listed shift whose daily window holds the
 * time, and resolveOpenSessionShiftId falls back to the first valid id when that gives nothing
 * usable. Most tests pass the moment in, so they do not depend on the real time. The last one
 * leaves it out and therefore needs its time zone and fake clock in place before the first lookup.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "support/qt_print.h"

#include "core/models/business_shift.h"
#include "core/models/business_shift_payload.h"
#include "core/utils/business_shift_clock.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/scoped_time_zone.h"

namespace orvo {
namespace {

// The name is derived from the id, so a test can tell from "shift 3" which entry was picked.
// Leaving the days empty means the shift is not limited to certain weekdays.
BusinessShift shift(const char* id, const char* start, const char* end, QStringList days = {}) {
  BusinessShift s;
  s.id = QString::fromLatin1(id);
  s.name = QStringLiteral("shift ") + s.id;
  s.startTime = BusinessShift::parseTime(QString::fromLatin1(start));
  s.endTime = BusinessShift::parseTime(QString::fromLatin1(end));
  s.applicableDays = std::move(days);
  return s;
}

// 2024-03-01 is a Friday.
QDateTime wallClock(const char* dayAndTime) {
  // The format carries no zone, so the result is in the device's local time. A text that does not
  // fit the pattern exactly gives an invalid QDateTime rather than an error.
  return QDateTime::fromString(QString::fromLatin1(dayAndTime), QStringLiteral("yyyy-MM-dd HH:mm"));
}

TEST(BusinessShiftFromApi, TimesDaysAndDefaults) {
  // A missing or null time takes the default, 09:00 or 17:00, but a present one that cannot be
  // read becomes 00:00. Out-of-range parts are clamped one by one: "25:70" gives 23:59 and "-3:-7"
  // gives 00:00. Seconds are dropped. Day names are lower-cased, and days that are not a list are
  // ignored.
  const struct {
    const char* json;
    QTime start, end;
    QStringList days;
  } cases[] = {
      {R"({})", QTime(9, 0), QTime(17, 0), {}},
      {R"({"start_time": "9:5", "end_time": "25:70", "applicable_days": ["FRIDAY", "saturday"]})", QTime(9, 5),
       QTime(23, 59), {"friday", "saturday"}},
      {R"({"start_time": "08:30:00", "end_time": "abc", "applicable_days": "monday"})", QTime(8, 30), QTime(0, 0), {}},
      {R"({"start_time": null, "end_time": "-3:-7"})", QTime(9, 0), QTime(0, 0), {}},
  };
  for (const auto& c : cases) {
    const BusinessShift s = BusinessShift::fromApi(Json::parse(c.json));
    EXPECT_EQ(s.startTime, c.start) << c.json;
    EXPECT_EQ(s.endTime, c.end) << c.json;
    EXPECT_EQ(s.applicableDays, c.days) << c.json;
  }
  const BusinessShift named = BusinessShift::fromApi(Json::parse(R"({"id": 3, "name": "Night"})"));
  EXPECT_EQ(named.id, "3");
  EXPECT_EQ(named.name, "Night");
}

TEST(BusinessShiftJson, StoredFormRoundTrips) {
  // The stored form pads the hour, so "7:05" is written as "07:05" and still reads back as an
  // equal shift. An unknown day such as "holiday" survives the round trip and is shown unshortened
  // in the label.
  const BusinessShift s = shift("4", "7:05", "22:00", {"sunday", "holiday"});
  EXPECT_EQ(s.toJson(), Json::parse(R"({"id": "4", "name": "shift 4", "start_time": "07:05", "end_time": "22:00",
                                        "applicable_days": ["sunday", "holiday"]})"));
  EXPECT_EQ(BusinessShift::fromApi(s.toJson()), s);
  EXPECT_EQ(s.daysLabel(), "Sun, holiday");
  EXPECT_EQ(shift("1", "9:00", "10:00").daysLabel(), "");

  // The payload holds its times as texts, and these go out as given; unlike the stored form it has
  // no id.
  const BusinessShiftPayload payload{QStringLiteral("Night"), QStringLiteral("22:00"), QStringLiteral("06:00"),
                                     {QStringLiteral("friday")}};
  EXPECT_EQ(payload.toJson(), Json::parse(R"({"name": "Night", "start_time": "22:00", "end_time": "06:00",
                                              "applicable_days": ["friday"]})"));
}

TEST(CurrentBusinessShift, WindowsIncludeBothEndsAndCrossMidnight) {
  // An end earlier than the start makes the window wrap: 22:00 to 06:00 holds times from 22:00 on
  // and times up to 06:00. Equal start and end is not a whole day but a single minute, so 09:00
  // matches and 09:01 does not.
  const QList<BusinessShift> night = {shift("1", "22:00", "06:00")};
  const QList<BusinessShift> day = {shift("2", "09:00", "17:00")};
  const QList<BusinessShift> instant = {shift("3", "09:00", "09:00")};
  const QList<BusinessShift> fridayNight = {shift("4", "22:00", "06:00", {"friday"})};
  // The table holds pointers to the lists above so that several cases can share one; those lists
  // have to outlive the loop.
  const struct {
    const QList<BusinessShift>* shifts;
    const char* at;
    bool running;
  } cases[] = {
      {&night, "2024-03-01 23:30", true},   {&night, "2024-03-02 05:59", true},
      {&night, "2024-03-02 06:00", true},   {&night, "2024-03-02 06:01", false},
      {&night, "2024-03-01 21:59", false},  {&day, "2024-03-01 09:00", true},
      {&day, "2024-03-01 17:00", true},     {&day, "2024-03-01 17:01", false},
      {&instant, "2024-03-01 09:00", true}, {&instant, "2024-03-01 09:01", false},
      {&fridayNight, "2024-03-01 23:00", true},
      {&fridayNight, "2024-03-02 02:00", false},  // Saturday: the shift began on Friday, but today is Saturday
  };
  for (const auto& c : cases) {
    EXPECT_EQ(currentBusinessShift(*c.shifts, wallClock(c.at)).has_value(), c.running) << c.at;
  }
}

TEST(CurrentBusinessShift, OverlapsGoToTheFirstListed) {
  // 13:00 lies in both windows, and list order decides, not the later start. At 18:00 the first
  // window has ended, so the second is found.
  const QList<BusinessShift> shifts = {shift("8", "08:00", "16:00"), shift("9", "12:00", "20:00")};
  EXPECT_EQ(currentBusinessShift(shifts, wallClock("2024-03-01 13:00"))->id, "8");
  EXPECT_EQ(currentBusinessShift(shifts, wallClock("2024-03-01 18:00"))->id, "9");
  EXPECT_EQ(currentBusinessShift({}, wallClock("2024-03-01 13:00")), std::nullopt);
}

TEST(ResolveOpenSessionShiftId, RunningShiftElseFirstValidId) {
  const QDateTime noon = wallClock("2024-03-01 12:00");
  // At noon none of these runs, so the first usable id is taken. An empty id and "abc" are
  // skipped, and " 7 " is trimmed to 7, which comes before 8.
  const QList<BusinessShift> noneRunning = {shift("", "01:00", "02:00"), shift("abc", "01:00", "02:00"),
                                            shift(" 7 ", "01:00", "02:00"), shift("8", "03:00", "04:00")};
  EXPECT_EQ(resolveOpenSessionShiftId(noneRunning, noon), "7");
  EXPECT_EQ(resolveOpenSessionShiftId({}, noon), std::nullopt);
  // Zero is no valid id, so a list holding nothing else gives no result, just like an empty list.
  EXPECT_EQ(resolveOpenSessionShiftId({shift("0", "01:00", "02:00")}, noon), std::nullopt);

  // The running shift wins over list order: 5 is valid and comes first, but only 6 covers noon.
  const QList<BusinessShift> running = {shift("5", "01:00", "02:00"), shift("6", "11:00", "13:00")};
  EXPECT_EQ(currentBusinessShiftId(running, noon), "6");
  EXPECT_EQ(resolveOpenSessionShiftId(running, noon), "6");
  // A running shift without a usable id leaves the choice to the first valid one.
  EXPECT_EQ(resolveOpenSessionShiftId({shift("x", "11:00", "13:00"), shift("5", "01:00", "02:00")}, noon), "5");
}

TEST(ShiftNameById, ExactIdsOnly) {
  // Unlike the session lookup above, this one does not trim: the stored " 4" is not found by "4".
  // An empty id and an absent one both give no name.
  const QList<BusinessShift> shifts = {shift("3", "06:00", "14:00"), shift(" 4", "14:00", "22:00")};
  EXPECT_EQ(shiftNameById(shifts, QStringLiteral("3")), "shift 3");
  EXPECT_EQ(shiftNameById(shifts, QStringLiteral("4")), std::nullopt);
  EXPECT_EQ(shiftNameById(shifts, QString()), std::nullopt);
  EXPECT_EQ(shiftNameById(shifts, std::nullopt), std::nullopt);
}

// Outer spaces are dropped and the form is checked, but not the range: 99:99 comes back as the
// pair 99 and 99, so a caller that needs a real time has to check the bounds itself. Minutes need
// two digits and seconds are refused, whereas a shift's own times accept "9:5" and "08:30:00".
TEST(ParseHm, OneOrTwoHourDigits) {
  EXPECT_EQ(parseHm(QStringLiteral(" 7:05 ")), (std::pair{7, 5}));
  EXPECT_EQ(parseHm(QStringLiteral("99:99")), (std::pair{99, 99}));
  EXPECT_EQ(parseHm(QStringLiteral("7:5")), std::nullopt);
  EXPECT_EQ(parseHm(QStringLiteral("07:05:00")), std::nullopt);
}

// The device's local time decides; on a device set to the Saudi time zone, a fixed instant of 20:30 UTC
// on Friday is 23:30 there, inside the night shift.
TEST(CurrentBusinessShiftNow, FollowsTheClockOnASaudiDevice) {
  const test::ScopedTimeZone riyadh("Asia/Riyadh");
  const QList<BusinessShift> shifts = {shift("1", "06:00", "14:00"), shift("2", "14:00", "22:00"),
                                       shift("3", "22:00", "06:00")};
  // The clock is declared before its override, so it is destroyed after it and the override never
  // refers to a clock that is gone.
  FakeClock clock(QDateTime::fromString(QStringLiteral("2024-03-01T20:30:00Z"), Qt::ISODate));
  ScopedClockOverride use(clock);
  EXPECT_EQ(currentBusinessShiftId(shifts), "3");
  EXPECT_EQ(currentBusinessShiftName(shifts), "shift 3");

  clock.set(QDateTime::fromString(QStringLiteral("2024-03-02T03:00:00Z"), Qt::ISODate));  // 06:00 in Riyadh
  // 06:00 is both the last minute of shift 3 and the first of shift 1, as windows include both
  // ends. Shift 1 is listed first and wins.
  EXPECT_EQ(resolveOpenSessionShiftId(shifts), "1");
  clock.set(QDateTime::fromString(QStringLiteral("2024-03-02T03:01:00Z"), Qt::ISODate));
  EXPECT_EQ(currentBusinessShift(shifts)->id, "1");

  // The same instant judged in UTC falls in the evening shift.
  EXPECT_EQ(currentBusinessShiftId(shifts, QDateTime::fromString(QStringLiteral("2024-03-01T20:30:00Z"), Qt::ISODate)
                                               .toTimeZone(QTimeZone::utc())),
            "2");
}

}  // namespace
}  // namespace orvo
