/*
 * Pushes a new settings screen on the page stack of the opening view and waits for that push to
 * complete; without a mounted view, a widget or a stack it returns at once.
 */
#include "features/settings/screens/settings_screen_page.h"

#include "features/pos/services/pos_page_stack.h"
#include "features/settings/screens/settings_screen.h"

namespace orvo {

QCoro::Task<> SettingsScreenPage::open(std::shared_ptr<PosViewContext> view, std::optional<QString> section) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  PosPageStack* stack = PosPageStack::of(view->widget());
  if (!stack) co_return;
  auto showing = stack->push(new SettingsScreen(*container_, std::move(section)));
  co_await std::move(showing);
}

}  // namespace orvo
