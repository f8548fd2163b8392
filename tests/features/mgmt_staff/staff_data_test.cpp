// The back office's waiter, shift and custom-field lists and the device's void reasons against the local
// back end.
#include <gtest/gtest.h>

#include "features/management/providers/mgmt_staff_providers.h"
#include "support/qcoro_test.h"
#include "support/selling_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

class StaffDataTest : public SellingFixture {};

TEST_F(StaffDataTest, Placeholder) {
  signIn();
  const QList<PosWaiter> waiters = runTask(container().future(mgmtWaitersProvider));
  EXPECT_FALSE(waiters.isEmpty());
}

}  // namespace
}  // namespace orvo::test
