#pragma once

// The program over the local back end and fake thermal printers, signed in as the demo cashier and
// opened on the modern selling screen: the receipt job prints on one fake printer and opens the drawer,
// the kitchen job prints on another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <functional>

#include "app/app_harness.h"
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
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {

class ModernScreenHarness : public AppHarness {
protected:
  void SetUp() override {
    AppHarness::SetUp();
    ProductImageCache::instance().clear();
    // Toasts stay until the test has read them.
    PosModernToastStack::setDisplayDuration(std::chrono::seconds(60));
    ASSERT_NE(receiptPrinter_.start(), 0);
    ASSERT_NE(kitchenPrinter_.start(), 0);
  }
  void TearDown() override {
    PosModernToastStack::setDisplayDuration(PosModernToastStack::kDefaultDuration);
    AppHarness::TearDown();
  }

  static SavedPrinterDevice printerAt(const QString& id, quint16 port) {
    SavedPrinterDevice device;
    device.id = id;
    device.kind = PrinterConnectionKind::tcp;
    device.displayName = id;
    device.host = QStringLiteral("127.0.0.1");
    device.port = port;
    return device;
  }

  // The modern layout with the receipt job on (its printer opens the drawer) and the kitchen job on.
  static AppSettings modernSettings(const QString& language) {
    QList<PrintJobSetting> jobs = PrintJobSetting::defaultJobs();
    for (PrintJobSetting& job : jobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) {
        PrinterConfig config = job.config;
        config.openCashDrawer = true;
        job = job.copyWith({.enabled = true, .config = config});
      } else if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) {
        job = job.copyWith({.enabled = true});
      }
    }
    return AppSettings::builtIn().copyWith(
        {.languageCode = language, .layout = QStringLiteral("modern"), .layoutSelected = true, .printJobs = jobs});
  }

  PosModernScreen* openModernScreen(const QString& language = QStringLiteral("en"), QSize size = {1280, 800},
                                    std::function<void(AppSettings&)> adjust = {},
                                    const QString& email = kEmail, const QString& password = kPassword) {
    AppSettings settings = modernSettings(language);
    if (adjust) adjust(settings);
    shell_.prefs()->setInt(QStringLiteral("pos_layout_onboarding_version"), 2);
    storeSettings(settings);
    ProviderContainer& c = shell_.start(extraOverrides());
    auto facade = c.read(printerFacadeProvider);
    runTask(facade->saveInvoicePrinters({printerAt(QStringLiteral("receipt"), receiptPrinter_.port())}));
    runTask(facade->saveKitchenPrinters({printerAt(QStringLiteral("kitchen"), kitchenPrinter_.port())}));
    showRoot(c, size);
    if (QTest::qWaitFor([this] { return step() == QStringLiteral("login"); }, 10000)) signIn(email, password);
    EXPECT_TRUE(QTest::qWaitFor([this] { return screen() && grid()->cellCount() > 0; }, 20000)) << "waited in vain";
    if (screen()) runTask(container().notifier(posCatalogSyncProvider).refreshFromApi());
    EXPECT_TRUE(QTest::qWaitFor([this] { return screen() && grid()->cellCount() > 0; }, 20000)) << "waited in vain";
    return screen();
  }

  // The program's routes, small parts and the real checkout and product dialogs.
  virtual std::vector<ProviderOverride> extraOverrides() {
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
  PosModernCartPanel* cart() const { return screen()->cartPanel(); }

  void clickCell(int cell) {
    grid()->scrollToCell(cell);
    QCoreApplication::processEvents();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, grid()->cellRect(cell).center());
  }

  // The cells of products that go straight into the cart (no add-ons, at most one packaging).
  std::vector<int> plainProductCells(int count) const {
    std::vector<int> cells;
    for (int cell = 0; cell < grid()->cellCount() && static_cast<int>(cells.size()) < count; ++cell) {
      const Product* product = grid()->productAtCell(cell);
      if (product && !product->hasAddonGroups() && product->packagings.size() <= 1) cells.push_back(cell);
    }
    return cells;
  }

  void selectOrderWithoutTable() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !container().read(posOrderTypesProvider).activeOrderTypes().isEmpty(); }, 10000)) << "waited in vain";
    for (const OrderType& type : container().read(posOrderTypesProvider).activeOrderTypes()) {
      if (!type.requiresTable) {
        container().notifier(posOrderTypesProvider).selectOrderType(type.id);
        return;
      }
    }
  }

  int requestCount(const QByteArray& method, const QString& suffix) const {
    int count = 0;
    for (const auto& request : const_cast<ModernScreenHarness*>(this)->backend().requests()) {
      if (request.method == method && request.path.endsWith(suffix)) ++count;
    }
    return count;
  }

  int printedSales() { return container().read(posCheckoutPrintReportProvider).sequence; }
  void waitForSalePrinting(int count) {
    EXPECT_TRUE(QTest::qWaitFor([this, count] { return printedSales() >= count; }, 30000)) << "waited in vain";
  }

  // The modern toasts shown, oldest first.
  QStringList toasts() const {
    PosModernToastStack* stack = screen() ? PosModernToastStack::of(screen()) : nullptr;
    return stack ? stack->messages() : QStringList{};
  }

  // The checkout dialogs a test puts in place of the real ones (none: the real ones).
  std::shared_ptr<PosCheckoutDialogs> checkoutDialogs_;
  tools::FakeThermalPrinter receiptPrinter_;
  tools::FakeThermalPrinter kitchenPrinter_;
};

}  // namespace orvo::test
