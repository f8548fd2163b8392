/*
 * Checks the conversion of JSON values and epoch milliseconds to QDateTime, with nullopt for input
 * that gives no valid time.
 */
#include <gtest/gtest.h>

#include "core/utils/iso_date_time.h"

namespace orvo {
namespace {

QDateTime utc(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs); }

// Offsets are applied, so 23:30+03:00 equals 20:30 UTC, and digits beyond milliseconds are cut. A
// bare date means local midnight.
TEST(IsoDateTimeOf, TextFormsOfJsonValues) {
  const struct {
    Json value;
    std::optional<QDateTime> expected;
  } cases[] = {
      {"2024-03-01T23:30:00+03:00", utc("2024-03-01T20:30:00Z")},
      {"2024-03-01 20:30:00.123456Z", utc("2024-03-01T20:30:00.123Z")},
      {"2024-03-01", QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime)},
      {" 2024-03-01T20:30:00Z", std::nullopt},  // taken as written
      {"2024-02-30", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isoDateTimeOf(c.value), c.expected) << c.value.dump();
  }
}

TEST(LocalTimeFromEpochMs, RepresentableRangeOnly) {
  EXPECT_EQ(localTimeFromEpochMs(0), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
  // QDateTime equality compares instants, so the time spec needs its own check.
  EXPECT_EQ(localTimeFromEpochMs(0)->timeSpec(), Qt::LocalTime);
  EXPECT_EQ(localTimeFromEpochMs(9'000'000'000'000'000LL), std::nullopt);
  EXPECT_EQ(localTimeFromEpochMs(-9'000'000'000'000'000LL), std::nullopt);
}

}  // namespace
}  // namespace orvo
