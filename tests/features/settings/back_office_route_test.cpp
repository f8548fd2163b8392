// The selling screen's back-office route: the shell opens on the window's page stack in the look that asks,
// and its close hands the selling screen back.
#include "settings_ui_fixture.h"

#include "app/app_pos_screen_routes.h"
#include "features/management/screens/management_shell.h"
#include "features/pos/services/pos_page_stack.h"

namespace orvo::test {
namespace {

class BackOfficeRouteTest : public SettingsUiFixture {};

TEST_F(BackOfficeRouteTest, TheBackOfficeOpensOverTheSellingScreenUntilItsCloseIsPressed) {
  openWindow();
  ASSERT_FALSE(HasFatalFailure());
  AppPosScreenRoutes routes(container());
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    RunningFlow opening = start(routes.openManagement(screenView(), std::nullopt, false, false, modern));
    PosPageStack* stack = PosPageStack::of(screen_);
    ASSERT_NE(stack, nullptr);
    ORVO_WAIT_TRUE(qobject_cast<ManagementShell*>(stack->top()) != nullptr);
    auto* shell = qobject_cast<ManagementShell*>(stack->top());
    EXPECT_EQ(shell->isModern(), modern);
    EXPECT_TRUE(PosPageStack::covers(screen_));

    Q_EMIT shell->closeRequested();
    ORVO_WAIT_TRUE(opening.done());
    EXPECT_EQ(stack->depth(), 0);
    EXPECT_FALSE(PosPageStack::covers(screen_));
  }
}

}  // namespace
}  // namespace orvo::test
