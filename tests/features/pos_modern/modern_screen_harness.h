#pragma once

// The program over the local back end and fake thermal printers, signed in as the demo cashier and
// opened on the modern selling screen: the receipt job prints on one fake printer and opens the drawer,
// the kitchen job prints on another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <functional>

#include "app/app_pos_screen_routes.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/saved_printer_device.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/modern/pos_modern_cart_panel.h"
#include "features/pos/modern/pos_modern_catalogue.h"
#include "features/pos/modern/pos_modern_screen.h"
#include "features/pos/modern/pos_modern_toast_stack.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "features/pos/widgets/product_image_cache.h"
#include "features/pos_screen/selling_harness_base.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {

class ModernScreenHarness : public SellingHarnessBase {
protected:
  ModernScreenHarness() : SellingHarnessBase(Printers::receiptAndKitchen) {}

  void SetUp() override {
    SellingHarnessBase::SetUp();
    // Toasts stay until the test has read them.
    PosModernToastStack::setDisplayDuration(std::chrono::seconds(60));
  }
  void TearDown() override {
    PosModernToastStack::setDisplayDuration(PosModernToastStack::kDefaultDuration);
    SellingHarnessBase::TearDown();
  }

  // The modern layout with the receipt job on (its printer opens the drawer) and the kitchen job on.
  AppSettings modernSettings(const QString& language) const {
    return printingSettings(language, QStringLiteral("modern"));
  }

  PosModernScreen* openModernScreen(const QString& language = QStringLiteral("en"), QSize size = {1280, 800},
                                    std::function<void(AppSettings&)> adjust = {},
                                    const QString& email = kEmail, const QString& password = kPassword) {
    AppSettings settings = modernSettings(language);
    if (adjust) adjust(settings);
    startSignedIn(settings, size, email, password);
    waitForFreshCatalogue();
    return screen();
  }

  // The program's routes, small parts and the real checkout and product dialogs.
  std::vector<ProviderOverride> extraOverrides() override {
    return {posScreenRoutesProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosScreenRoutes> {
              return std::make_shared<AppPosScreenRoutes>(container());
            }),
            posScreenWidgetsProvider.overrideWith(
                [](Ref&) -> std::shared_ptr<PosScreenWidgets> { return std::make_shared<AppPosScreenWidgets>(); }),
            posCheckoutDialogsProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosCheckoutDialogs> {
              if (checkoutDialogs_) return checkoutDialogs_;
              return std::make_shared<PosRealCheckoutDialogs>();
            }),
            posProductEntryDialogsProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosProductEntryDialogs> {
              return std::make_shared<PosRealProductEntryDialogs>(container());
            })};
  }

  PosScreen* posScreen() const { return find<PosScreen>(QStringLiteral("posScreen")); }
  PosModernScreen* screen() const { return posScreen() ? posScreen()->modernScreen() : nullptr; }
  PosProductGrid* grid() const { return screen()->catalogue()->grid(); }
  PosProductGrid* productGrid() const override { return screen() ? grid() : nullptr; }
  PosModernCartPanel* cart() const { return screen()->cartPanel(); }

  // The modern toasts shown, oldest first.
  QStringList toasts() const {
    PosModernToastStack* stack = screen() ? PosModernToastStack::of(screen()) : nullptr;
    return stack ? stack->messages() : QStringList{};
  }

  // The checkout dialogs a test puts in place of the real ones (none: the real ones).
  std::shared_ptr<PosCheckoutDialogs> checkoutDialogs_;
};

}  // namespace orvo::test
