#pragma once

// What the harnesses of the three selling screens share: the program over the local back end with fake
// thermal printers, started with stored settings and signed in, and the moves on a product grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <vector>

#include "app/app_harness.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/settings/models/print_job_setting.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/product_image_cache.h"
#include "integration/test_printers.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {

class SellingHarnessBase : public AppHarness {
protected:
  // The fake printers: the receipt printer alone, or with a kitchen printer (the receipt printer then
  // also opens the drawer).
  enum class Printers { receipt, receiptAndKitchen };

  explicit SellingHarnessBase(Printers printers) : printers_(printers) {}

  void SetUp() override {
    AppHarness::SetUp();
    // Pictures of an earlier test's back end (perhaps on the same port) are not this one's.
    ProductImageCache::instance().clear();
    ASSERT_NE(receiptPrinter_.start(), 0);
    if (printers_ == Printers::receiptAndKitchen) {
      ASSERT_NE(kitchenPrinter_.start(), 0);
    }
  }

  // The built-in settings in that language and layout with the receipt job on; with the kitchen printer,
  // the receipt job opens the drawer and the kitchen job is on too.
  AppSettings printingSettings(const QString& language, const QString& layout) const {
    const bool kitchen = printers_ == Printers::receiptAndKitchen;
    QList<PrintJobSetting> jobs = PrintJobSetting::defaultJobs();
    for (PrintJobSetting& job : jobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) {
        PrinterConfig config = job.config;
        if (kitchen) config.openCashDrawer = true;
        job = job.copyWith({.enabled = true, .config = config});
      } else if (kitchen && job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) {
        job = job.copyWith({.enabled = true});
      }
    }
    return AppSettings::builtIn().copyWith(
        {.languageCode = language, .layout = layout, .layoutSelected = true, .printJobs = jobs});
  }

  // Stores `settings` as a previous run left them, starts the program, saves the fake printers, shows the
  // window and signs in.
  void startSignedIn(const AppSettings& settings, QSize size, const QString& email, const QString& password) {
    shell_.prefs()->setInt(QStringLiteral("pos_layout_onboarding_version"), 2);
    storeSettings(settings);
    ProviderContainer& c = shell_.start(extraOverrides());
    auto facade = c.read(printerFacadeProvider);
    runTask(facade->saveInvoicePrinters({tcpPrinter(QStringLiteral("receipt"), receiptPrinter_.port())}));
    if (printers_ == Printers::receiptAndKitchen) {
      runTask(facade->saveKitchenPrinters({tcpPrinter(QStringLiteral("kitchen"), kitchenPrinter_.port())}));
    }
    showRoot(c, size);
    signInWhenAsked(email, password);
  }

  // Waits for the screen's products. The catalogue cache outlives a test's back end: a fresh load names
  // this back end's pictures.
  void waitForFreshCatalogue() {
    const auto filled = [this] {
      PosProductGrid* grid = productGrid();
      return grid && grid->cellCount() > 0;
    };
    EXPECT_TRUE(QTest::qWaitFor(filled, 60000)) << "waited in vain";
    if (productGrid()) runTask(container().notifier(posCatalogSyncProvider).refreshFromApi());
    EXPECT_TRUE(QTest::qWaitFor(filled, 60000)) << "waited in vain";
  }

  virtual std::vector<ProviderOverride> extraOverrides() { return {}; }

  // The product grid of the screen under test; none while the screen is not shown.
  virtual PosProductGrid* productGrid() const = 0;

  // A left click on a cell of the grid, once the cell is in view.
  void clickCell(int cell) {
    PosProductGrid* grid = productGrid();
    grid->scrollToCell(cell);
    QCoreApplication::processEvents();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->cellRect(cell).center());
  }

  // The cells of products that go straight into the cart (no add-ons, at most one packaging).
  std::vector<int> plainProductCells(int count) const {
    std::vector<int> cells;
    PosProductGrid* grid = productGrid();
    for (int cell = 0; cell < grid->cellCount() && static_cast<int>(cells.size()) < count; ++cell) {
      const Product* product = grid->productAtCell(cell);
      if (product && !product->hasAddonGroups() && product->packagings.size() <= 1) cells.push_back(cell);
    }
    return cells;
  }

  // Chooses the first active order type that needs no table (take-away in the demo branch).
  void selectOrderWithoutTable() {
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !container().read(posOrderTypesProvider).activeOrderTypes().isEmpty(); }, 60000))
        << "waited in vain";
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
    for (const auto& request : const_cast<SellingHarnessBase*>(this)->backend().requests()) {
      if (request.method == method && request.path.endsWith(suffix)) ++count;
    }
    return count;
  }

  // The number of sales whose background printing has ended so far.
  int printedSales() { return container().read(posCheckoutPrintReportProvider).sequence; }
  // Waits until the background printing of `count` sales has ended (a test ends only after it).
  void waitForSalePrinting(int count) {
    EXPECT_TRUE(QTest::qWaitFor([this, count] { return printedSales() >= count; }, 60000)) << "waited in vain";
  }

  tools::FakeThermalPrinter receiptPrinter_;
  tools::FakeThermalPrinter kitchenPrinter_;

private:
  Printers printers_;
};

}  // namespace orvo::test
