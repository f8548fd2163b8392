#pragma once

// The program over the local back end and a fake thermal printer, signed in as the demo cashier and
// opened on the phone selling screen (the stored layout "mobile") in a phone-sized window: the receipt
// job prints on the fake printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <functional>

#include "app/app_pos_screen_routes.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/saved_printer_device.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/phone/pos_mobile_cart_sheet.h"
#include "features/pos/phone/pos_mobile_checkout_sheet.h"
#include "features/pos/phone/pos_mobile_customer_sheet.h"
#include "features/pos/phone/pos_mobile_screen.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "features/pos/widgets/product_image_cache.h"
#include "features/pos_screen/selling_harness_base.h"
#include "platform/ui/pos_toast.h"
#include "support/app_selling_overrides.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo::test {

inline const QString kInvoicesPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices");

class PhoneScreenHarness : public SellingHarnessBase {
protected:
  PhoneScreenHarness() : SellingHarnessBase(Printers::receipt) {}

  AppSettings phoneSettings(const QString& language) const {
    return printingSettings(language, QStringLiteral("mobile"));
  }

  PosMobileScreen* openPhoneScreen(const QString& language = QStringLiteral("en"), QSize size = {400, 800},
                                   std::function<void(AppSettings&)> adjust = {}) {
    AppSettings settings = phoneSettings(language);
    if (adjust) adjust(settings);
    startSignedIn(settings, size, kEmail, kPassword);
    // Ready once the catalogue shows (or, with hide-until-search, the hint shows over a loaded catalogue).
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
          return screen() && (screen()->grid()->cellCount() > 0 ||
                              (screen()->productPage() == QStringLiteral("hint") &&
                               container().read(posAllProductsProvider).hasValue()));
        },
        60000))
        << "waited in vain";
    return screen();
  }

  std::vector<ProviderOverride> extraOverrides() override {
    return appSellingOverrides([this]() -> ProviderContainer& { return container(); });
  }

  PosScreen* posScreen() const { return find<PosScreen>(QStringLiteral("posScreen")); }
  PosMobileScreen* screen() const {
    return posScreen() ? qobject_cast<PosMobileScreen*>(posScreen()->mobileScreen()) : nullptr;
  }
  PosProductGrid* productGrid() const override { return screen() ? screen()->grid() : nullptr; }
  // The first shown widget of that type and name anywhere in the window (sheets and dialogs included).
  template <typename T>
  T* onScreen(const QString& name = {}) const {
    return firstShown<T>(window_.get(), name);
  }
  void tap(QWidget* target) {
    ASSERT_TRUE(QTest::qWaitFor([target] { return canTakeClick(target); }, 60000)) << "cannot click";
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
  }

  // The invoice requests made since `from`.
  std::vector<Json> invoiceBodies(std::size_t from = 0) {
    std::vector<Json> bodies;
    const auto& requests = backend().requests();
    for (std::size_t i = from; i < requests.size(); ++i) {
      if (requests[i].method == "POST" && requests[i].path.endsWith(QStringLiteral("/invoices")) && requests[i].json) {
        bodies.push_back(*requests[i].json);
      }
    }
    return bodies;
  }

  // Opens the cart sheet from the checkout bar and then the checkout sheet from its proceed button.
  PosMobileCheckoutSheet* openCheckout() {
    tap(screen()->checkoutBar()->checkoutButton());
    PosMobileCartSheet* cart = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (cart = onScreen<PosMobileCartSheet>()) != nullptr; }, 60000));
    if (!cart) return nullptr;
    tap(cart->proceedButton());
    PosMobileCheckoutSheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (sheet = onScreen<PosMobileCheckoutSheet>()) != nullptr; }, 60000));
    return sheet;
  }

  // Puts one plain product in the cart and opens the customer sheet from the checkout sheet's customer row.
  PosMobileCustomerSheet* openCustomerSheetOfOneLineSale() {
    selectOrderWithoutTable();
    for (int cell : plainProductCells(1)) clickCell(cell);
    EXPECT_TRUE(QTest::qWaitFor([this] { return container().read(cartProvider).lines.size() == 1; }, 60000))
        << "the cart has no line";
    PosMobileCheckoutSheet* checkout = openCheckout();
    if (!checkout) return nullptr;
    tap(checkout->customerRow());
    PosMobileCustomerSheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (sheet = onScreen<PosMobileCustomerSheet>()) != nullptr; }, 60000));
    return sheet;
  }

  QString toastText() const { return PosToast::current() ? PosToast::current()->message() : QString(); }
};

}  // namespace orvo::test
