// A reload of the waiters, shifts or custom fields list that fails while a list is shown: the list stays and
// the back end's message shows; the next successful reload goes on as before.
#include <gtest/gtest.h>

#include <functional>

#include "features/management/section_page_fixture.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/staff/custom_fields_section.h"
#include "features/management/widgets/staff/shifts_section.h"
#include "features/management/widgets/staff/waiters_section.h"
#include "platform/ui/pos_toast.h"

namespace orvo::test {
namespace {

using backend::Json;

class StaffListReloadTest : public ManagementSectionFixture {
protected:
  void SetUp() override {
    ManagementSectionFixture::SetUp();
    signIn();
  }
};

TEST_F(StaffListReloadTest, AFailedReloadKeepsTheListAndShowsTheFailure) {
  struct Case {
    const char* name;
    std::function<StaffSectionBase*(ProviderContainer&)> make;
    const char* listPath;
  };
  const Case cases[] = {
      {"waiters", [](ProviderContainer& c) -> StaffSectionBase* { return new ManagementWaitersView(c); }, "waiters"},
      {"shifts", [](ProviderContainer& c) -> StaffSectionBase* { return new ManagementShiftsView(c); },
       "business-shifts"},
      {"custom fields", [](ProviderContainer& c) -> StaffSectionBase* { return new ManagementCustomFieldsView(c); },
       "custom-fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete page_.data();
    StaffSectionBase* view = show<StaffSectionBase>([&] { return c.make(container()); });
    ORVO_WAIT_TRUE(view->table()->visibleKeys().size() >= 3);
    const QStringList shown = view->table()->visibleKeys();
    const QString path = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/") + QString::fromLatin1(c.listPath);
    PosToast::dismissCurrent();
    backend().failNext("GET", path, 500, Json{{"message", "The list could not be read."}});
    press(view->toolbar(), "refresh");
    ORVO_WAIT_EQ(toast(), QStringLiteral("The list could not be read."));
    ORVO_WAIT_TRUE(pressable(view->toolbar(), "refresh"));
    EXPECT_EQ(view->table()->visibleKeys(), shown);
    EXPECT_TRUE(view->table()->isVisible());
    EXPECT_EQ(view->frame()->stateText(), QString());

    // The next reload succeeds quietly and the list is the back end's again.
    PosToast::dismissCurrent();
    backend().clearRequests();
    press(view->toolbar(), "refresh");
    ORVO_WAIT_EQ(requestsWith("GET", branchPath(c.listPath)).size(), 1u);
    ORVO_WAIT_TRUE(pressable(view->toolbar(), "refresh"));
    EXPECT_EQ(view->table()->visibleKeys(), shown);
    EXPECT_TRUE(toast().isEmpty());
  }
}

}  // namespace
}  // namespace orvo::test
