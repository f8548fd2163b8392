#pragma once

// The program over the local back end and fake thermal printers, signed in as the demo cashier and
// opened on the classic selling screen: the receipt job prints on one fake printer and opens the drawer,
// the kitchen job prints on another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <functional>

#include "app/app_harness.h"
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
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/saved_printer_device.h"
#include "platform/ui/pos_toast.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {

class SellingScreenHarness : public AppHarness {
protected:
  void SetUp() override {
    AppHarness::SetUp();
    // Pictures of an earlier test's back end (perhaps on the same port) are not this one's.
    ProductImageCache::instance().clear();
    ASSERT_NE(receiptPrinter_.start(), 0);
    ASSERT_NE(kitchenPrinter_.start(), 0);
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

  // The receipt job on (its printer opens the drawer) and the kitchen job on.
  static AppSettings sellingSettings(const QString& language) {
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
        {.languageCode = language, .layout = QStringLiteral("visual"), .layoutSelected = true, .printJobs = jobs});
  }

  // Starts the program with `settings`, saves the fake printers, signs in and waits for the classic
  // screen with its products.
  PosClassicScreen* openSellingScreen(const QString& language = QStringLiteral("en"), QSize size = {1280, 800},
                                      std::function<void(AppSettings&)> adjust = {},
                                      const QString& email = kEmail, const QString& password = kPassword) {
    AppSettings settings = sellingSettings(language);
    if (adjust) adjust(settings);
    shell_.prefs()->setInt(QStringLiteral("pos_layout_onboarding_version"), 2);
    storeSettings(settings);
    ProviderContainer& c = shell_.start(extraOverrides());
    auto facade = c.read(printerFacadeProvider);
    runTask(facade->saveInvoicePrinters({printerAt(QStringLiteral("receipt"), receiptPrinter_.port())}));
    runTask(facade->saveKitchenPrinters({printerAt(QStringLiteral("kitchen"), kitchenPrinter_.port())}));
    showRoot(c, size);
    if (QTest::qWaitFor([this] { return step() == QStringLiteral("login"); }, 10000)) signIn(email, password);
    EXPECT_TRUE(QTest::qWaitFor([this] { return screen() && screen()->productGrid()->cellCount() > 0; }, 20000)) << "waited in vain";
    // The catalogue cache outlives a test's back end; a fresh load names this back end's pictures.
    if (screen()) runTask(container().notifier(posCatalogSyncProvider).refreshFromApi());
    EXPECT_TRUE(QTest::qWaitFor([this] { return screen() && screen()->productGrid()->cellCount() > 0; }, 20000)) << "waited in vain";
    return screen();
  }

  virtual std::vector<ProviderOverride> extraOverrides() { return {}; }

  PosClassicScreen* screen() const {
    auto* pos = find<PosScreen>(QStringLiteral("posScreen"));
    return pos ? pos->classicScreen() : nullptr;
  }

  // A left click on a cell of the grid, once the cell is in view.
  void clickCell(int cell) {
    PosProductGrid* grid = screen()->productGrid();
    grid->scrollToCell(cell);
    QCoreApplication::processEvents();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->cellRect(cell).center());
  }

  // The cells of products that go straight into the cart (no add-ons, at most one packaging).
  std::vector<int> plainProductCells(int count) const {
    std::vector<int> cells;
    PosProductGrid* grid = screen()->productGrid();
    for (int cell = 0; cell < grid->cellCount() && static_cast<int>(cells.size()) < count; ++cell) {
      const Product* product = grid->productAtCell(cell);
      if (product && !product->hasAddonGroups() && product->packagings.size() <= 1) cells.push_back(cell);
    }
    return cells;
  }

  // Chooses the first active order type that needs no table (take-away in the demo branch).
  void selectOrderWithoutTable() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !container().read(posOrderTypesProvider).activeOrderTypes().isEmpty(); }, 10000)) << "waited in vain";
    for (const OrderType& type : container().read(posOrderTypesProvider).activeOrderTypes()) {
      if (!type.requiresTable) {
        container().notifier(posOrderTypesProvider).selectOrderType(type.id);
        return;
      }
    }
  }

  // Requests of that method whose path ends with `suffix`.
  int requestCount(const QByteArray& method, const QString& suffix) const {
    int count = 0;
    for (const auto& request : const_cast<SellingScreenHarness*>(this)->backend().requests()) {
      if (request.method == method && request.path.endsWith(suffix)) ++count;
    }
    return count;
  }

  // The number of sales whose background printing has ended so far.
  int printedSales() { return container().read(posCheckoutPrintReportProvider).sequence; }
  // Waits until the background printing of `count` sales has ended (a test ends only after it).
  void waitForSalePrinting(int count) {
    EXPECT_TRUE(QTest::qWaitFor([this, count] { return printedSales() >= count; }, 30000)) << "waited in vain";
  }

  QString toastText() const {
    PosToast* toast = PosToast::current();
    return toast ? toast->message() : QString();
  }

  tools::FakeThermalPrinter receiptPrinter_;
  tools::FakeThermalPrinter kitchenPrinter_;
};

}  // namespace orvo::test
