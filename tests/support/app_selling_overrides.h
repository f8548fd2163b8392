#pragma once

// What the program puts in place at start for the selling screens, for the screen tests that link the
// program's library: its routes (the customer pages, the management pages), the parts of other features
// the screens place, the checkout and product-entry dialogs and, optionally, the maker of the phone and
// filling-station screens. `container` answers the test's container once it exists.
#include <functional>
#include <memory>
#include <vector>

#include "app/app_pos_screen_routes.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/phone/pos_mobile_screen.h"
#include "platform/reactive/provider_container.h"

namespace orvo::test {

inline std::vector<ProviderOverride> appSellingOverrides(std::function<ProviderContainer&()> container,
                                                         bool withScreenMaker = true) {
  std::vector<ProviderOverride> overrides{
      posScreenRoutesProvider.overrideWith([container](Ref&) -> std::shared_ptr<PosScreenRoutes> {
        return std::make_shared<AppPosScreenRoutes>(container());
      }),
      posScreenWidgetsProvider.overrideWith(
          [](Ref&) -> std::shared_ptr<PosScreenWidgets> { return std::make_shared<AppPosScreenWidgets>(); }),
      posCheckoutDialogsProvider.overrideWith(
          [](Ref&) -> std::shared_ptr<PosCheckoutDialogs> { return std::make_shared<PosRealCheckoutDialogs>(); }),
      posProductEntryDialogsProvider.overrideWith([container](Ref&) -> std::shared_ptr<PosProductEntryDialogs> {
        return std::make_shared<PosRealProductEntryDialogs>(container());
      })};
  if (withScreenMaker) {
    overrides.push_back(posMobileScreenFactoryProvider.overrideWithValue(
        std::shared_ptr<PosMobileScreenFactory>(std::make_shared<PosMobileScreenMaker>())));
  }
  return overrides;
}

}  // namespace orvo::test
