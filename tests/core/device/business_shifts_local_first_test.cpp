#include <gtest/gtest.h>

#include <stdexcept>

#include "core/device/business_shifts_local_first.h"
#include "core/device/pos_operational_storage.h"
#include "core/repositories/preference_fixtures.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::runTask;

BusinessShift shift(const char* id) {
  BusinessShift s;
  s.id = QString::fromLatin1(id);
  s.name = QStringLiteral("Morning");
  s.applicableDays = {QStringLiteral("sunday")};
  return s;
}

class BusinessShiftsLocalFirstTest : public ::testing::Test {
protected:
  // The work sits in a static coroutine because its parameters are copied into the coroutine
  // frame, whereas a coroutine lambda would lose its captures together with the lambda object.
  FetchBusinessShifts fetch(QList<BusinessShift> answer) {
    return [this, answer]() -> QCoro::Task<QList<BusinessShift>> { return answerWith(&fetches_, answer); };
  }
  static QCoro::Task<QList<BusinessShift>> answerWith(int* counter, QList<BusinessShift> answer) {
    ++*counter;
    co_return answer;
  }
  static QCoro::Task<QList<BusinessShift>> failWith(int* counter) {
    ++*counter;
    // The co_return below is not reached, but it makes this function a coroutine, so the exception
    // is delivered through the task and not thrown at the call.
    throw std::runtime_error("Failed to load shifts.");
    co_return QList<BusinessShift>();
  }
  QList<BusinessShift> load(FetchBusinessShifts f, std::optional<QString> company = QStringLiteral("1"),
                            std::optional<QString> branch = QStringLiteral("2")) {
    return runTask(loadBusinessShiftsLocalFirst(std::move(f), company, branch, ops_));
  }

  int fetches_ = 0;
  test::SwitchablePreferences prefs_;
  // Declared after prefs_, since members are built in order and this one needs the store.
  PosOperationalStorage ops_{prefs_.store()};
};

TEST_F(BusinessShiftsLocalFirstTest, FetchesOnceThenAnswersFromTheCache) {
  EXPECT_EQ(load(fetch({shift("1")})), QList<BusinessShift>{shift("1")});
  // The second fetch would answer shift 2; getting shift 1 with the count still at 1 proves the
  // cache was used.
  EXPECT_EQ(load(fetch({shift("2")})), QList<BusinessShift>{shift("1")});
  EXPECT_EQ(fetches_, 1);

  ops_.clearBusinessShiftCaches();
  EXPECT_EQ(load(fetch({shift("2")})), QList<BusinessShift>{shift("2")});
  EXPECT_EQ(fetches_, 2);
}

TEST_F(BusinessShiftsLocalFirstTest, ACachedEmptyListIsAnAnswer) {
  cacheBusinessShifts(QStringLiteral("1"), QStringLiteral("2"), {}, ops_);
  EXPECT_TRUE(load(fetch({shift("1")})).isEmpty());
  EXPECT_EQ(fetches_, 0);
}

TEST_F(BusinessShiftsLocalFirstTest, MissingIdsAndFailuresAnswerAnEmptyListAndCacheNothing) {
  EXPECT_TRUE(load(fetch({shift("1")}), QStringLiteral("1"), QString()).isEmpty());
  EXPECT_TRUE(load(fetch({shift("1")}), std::nullopt, QStringLiteral("2")).isEmpty());
  EXPECT_EQ(fetches_, 0);

  EXPECT_TRUE(load([this] { return failWith(&fetches_); }).isEmpty());
  // nullopt means nothing was stored, unlike the empty list of the test above, which would
  // suppress later fetches.
  EXPECT_EQ(ops_.getBusinessShifts(QStringLiteral("1"), QStringLiteral("2")), std::nullopt);

  prefs_.failWrites(true);
  // The fetch succeeds here and the write is refused, yet the answer is empty: a list that could
  // not be cached is not handed out. The count of 2 is the failed fetch plus this one.
  EXPECT_TRUE(load(fetch({shift("1")})).isEmpty());
  EXPECT_EQ(fetches_, 2);

  cacheBusinessShifts(QStringLiteral(""), QStringLiteral("2"), {shift("1")}, ops_);  // no write attempted
}

}  // namespace
}  // namespace orvo
