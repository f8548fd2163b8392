#pragma once

// The program over the local back end and fake thermal printers, signed in as the demo cashier and
// opened on the classic selling screen: the receipt job prints on one fake printer and opens the drawer,
// the kitchen job prints on another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <functional>

#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/widgets/pos_cart_panel.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "features/pos/widgets/product_image_cache.h"
#include "features/pos_screen/selling_harness_base.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/saved_printer_device.h"
#include "platform/ui/pos_toast.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {

class SellingScreenHarness : public SellingHarnessBase {
protected:
  SellingScreenHarness() : SellingHarnessBase(Printers::receiptAndKitchen) {}

  // The receipt job on (its printer opens the drawer) and the kitchen job on.
  AppSettings sellingSettings(const QString& language) const {
    return printingSettings(language, QStringLiteral("visual"));
  }

  // Starts the program with `settings`, saves the fake printers, signs in and waits for the classic
  // screen with its products.
  PosClassicScreen* openSellingScreen(const QString& language = QStringLiteral("en"), QSize size = {1280, 800},
                                      std::function<void(AppSettings&)> adjust = {},
                                      const QString& email = kEmail, const QString& password = kPassword) {
    AppSettings settings = sellingSettings(language);
    if (adjust) adjust(settings);
    startSignedIn(settings, size, email, password);
    waitForFreshCatalogue();
    return screen();
  }

  PosClassicScreen* screen() const {
    auto* pos = find<PosScreen>(QStringLiteral("posScreen"));
    return pos ? pos->classicScreen() : nullptr;
  }
  PosProductGrid* productGrid() const override { return screen() ? screen()->productGrid() : nullptr; }

  QString toastText() const {
    PosToast* toast = PosToast::current();
    return toast ? toast->message() : QString();
  }
};

}  // namespace orvo::test
