/*
 * Checks the clocks behind systemClock(): the fake one that moves only when told, the real one
 * that reads UTC wall time, and the scoped override that swaps one in. FakeClock is compared with
 * fixed instants, SystemClock with readings taken just before and after it, and overrides by the
 * address systemClock() returns.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <chrono>
#include <stdexcept>

#include "platform/async/clock.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/async/system_clock.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

TEST(FakeClockTest, SetAndAdvanceMoveNowAndNowMsTogether) {
  FakeClock clock(QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59), Qt::UTC));
  // 23:59:59 plus 1.5 seconds crosses midnight, so the date must carry over and the 500 ms must
  // survive.
  clock.advance(1500ms);
  EXPECT_EQ(clock.now(), QDateTime(QDate(2025, 3, 2), QTime(0, 0, 0, 500), Qt::UTC));
  EXPECT_EQ(clock.nowMs(), clock.now().toMSecsSinceEpoch());
  EXPECT_EQ(clock.now().timeSpec(), Qt::UTC);

  // An instant given in another zone is the same instant.
  clock.set(QDateTime(QDate(2025, 1, 1), QTime(3, 0), QTimeZone(3 * 3600)));
  // 03:00 at an offset of 3 * 3600 seconds is 00:00 in UTC.
  EXPECT_EQ(clock.now(), QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));

  clock.advance(-1000ms);
  EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC));
}

TEST(FakeClockTest, StaysPutUntilToldAndRejectsAnInvalidInstant) {
  FakeClock clock;
  const qint64 start = clock.nowMs();
  EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(clock.nowMs(), start);

  EXPECT_THROW(clock.set(QDateTime()), std::invalid_argument);
  EXPECT_EQ(clock.nowMs(), start) << "a rejected instant must leave the clock as it was";
  EXPECT_THROW(FakeClock{QDateTime()}, std::invalid_argument);
}

TEST(SystemClockTest, ReadsTheWallClockInUtc) {
  SystemClock clock;
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  const QDateTime now = clock.now();
  const qint64 nowMs = clock.nowMs();
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  EXPECT_EQ(now.timeSpec(), Qt::UTC);
  EXPECT_GE(now.toMSecsSinceEpoch(), before);
  EXPECT_LE(now.toMSecsSinceEpoch(), nowMs);
  EXPECT_LE(nowMs, after);
}

TEST(ScopedClockOverrideTest, InstallsAndRestoresNestedOverrides) {
  Clock& real = systemClock();
  EXPECT_NE(dynamic_cast<SystemClock*>(&real), nullptr);

  FakeClock outer;
  FakeClock inner(QDateTime(QDate(2030, 6, 1), QTime(12, 0), Qt::UTC));
  {
    ScopedClockOverride useOuter(outer);
    EXPECT_EQ(&systemClock(), &outer);
    // Moving the fake after it was installed must show through systemClock(), so the override has
    // to refer to this object and not to a copy.
    outer.advance(10s);
    EXPECT_EQ(systemClock().nowMs(), outer.nowMs());
    {
      ScopedClockOverride useInner(inner);
      EXPECT_EQ(&systemClock(), &inner);
      EXPECT_EQ(systemClock().now().date(), QDate(2030, 6, 1));
    }
    // The inner override puts back the clock it replaced, not the real one, so overrides must end
    // in the reverse order of their start.
    EXPECT_EQ(&systemClock(), &outer);
  }
  EXPECT_EQ(&systemClock(), &real);
}

}  // namespace
}  // namespace orvo
