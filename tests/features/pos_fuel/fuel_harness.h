#pragma once

// The program over the local back end, signed in as the demo pump attendant, who works at the demo
// company's filling station (its fuels: Gasoline 91 at SAR 2.18 a litre including VAT, Gasoline 95 and
// Diesel), opened on the filling-station layout; the receipt job prints on a fake thermal printer. The
// station sells take-away only, so no table is asked for.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/app_harness.h"
#include "app/app_pos_screen_routes.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/saved_printer_device.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/fuel/pos_gas_station_screen.h"
#include "features/pos/phone/pos_mobile_screen.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/widgets/product_image_cache.h"
#include "platform/ui/pos_toast.h"
#include "support/app_selling_overrides.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {

class FuelHarness : public AppHarness {
protected:
  void SetUp() override {
    AppHarness::SetUp();
    ProductImageCache::instance().clear();
    ASSERT_NE(receiptPrinter_.start(), 0);
  }

  // The demo filling station of the demo company.
  static inline const QString kCompany = QStringLiteral("1");
  static inline const QString kStation = QStringLiteral("2");
  static inline const QString kPumpEmail = QStringLiteral("pump@orvo.test");
  static inline const QString kPumpPassword = QStringLiteral("pump1234");

  backend::Json& stationRecords(const char* resource) {
    return backend().data().records(kCompany, kStation, QString::fromLatin1(resource));
  }

  static SavedPrinterDevice receiptDevice(quint16 port) {
    SavedPrinterDevice device;
    device.id = QStringLiteral("receipt");
    device.kind = PrinterConnectionKind::tcp;
    device.displayName = QStringLiteral("receipt");
    device.host = QStringLiteral("127.0.0.1");
    device.port = port;
    return device;
  }

  // Starts the program on the filling-station layout (stored as `layoutName`) with the receipt job on, and
  // waits for the station's fuels.
  PosGasStationScreen* openFuelScreen(const QString& language = QStringLiteral("en"), QSize size = {1280, 800},
                                      const QString& layoutName = QStringLiteral("gas_station")) {
    if (!startOnFuelLayout(language, size, layoutName)) return nullptr;
    const int fuels = static_cast<int>(stationRecords("products").size());
    EXPECT_TRUE(QTest::qWaitFor([this, fuels] { return fuelScreen() && fuelScreen()->productGrid()->cardCount() == fuels; },
                                60000))
        << "the fuels never showed";
    selectTakeAway();
    return fuelScreen();
  }

  // Starts the program signed in as the pump attendant on the filling-station layout, with this back
  // end's catalogue loaded.
  PosGasStationScreen* startOnFuelLayout(const QString& language, QSize size, const QString& layoutName) {
    startProgram(language, size, layoutName);
    EXPECT_TRUE(QTest::qWaitFor([this] { return fuelScreen() != nullptr; }, 60000)) << "no filling-station screen";
    if (!fuelScreen()) return nullptr;
    // The catalogue cache outlives a test's back end: this back end's fuels are loaded afresh.
    runTask(container().notifier(posCatalogSyncProvider).refreshFromApi());
    return fuelScreen();
  }

  // Starts the program with the receipt job on and the layout stored as `layoutName`, and signs the pump
  // attendant in.
  void startProgram(const QString& language, QSize size, const QString& layoutName) {
    QList<PrintJobSetting> jobs = PrintJobSetting::defaultJobs();
    for (PrintJobSetting& job : jobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job = job.copyWith({.enabled = true});
    }
    shell_.prefs()->setInt(QStringLiteral("pos_layout_onboarding_version"), 2);
    storeSettings(AppSettings::builtIn().copyWith(
        {.languageCode = language, .layout = layoutName, .layoutSelected = true, .printJobs = jobs}));
    ProviderContainer& c = shell_.start(appRoutes());
    runTask(c.read(printerFacadeProvider)->saveInvoicePrinters({receiptDevice(receiptPrinter_.port())}));
    showRoot(c, size);
    signInWhenAsked(kPumpEmail, kPumpPassword);
  }

  // What the program puts in place at start for the selling screens: its routes (the customer pages, the
  // management pages), its dialogs, and the maker of the phone and filling-station screens.
  std::vector<ProviderOverride> appRoutes() {
    return appSellingOverrides([this]() -> ProviderContainer& { return container(); }, withScreenMaker_);
  }

  PosGasStationScreen* fuelScreen() const {
    auto* pos = find<PosScreen>(QStringLiteral("posScreen"));
    return pos ? qobject_cast<PosGasStationScreen*>(pos->gasStationScreen()) : nullptr;
  }

  void selectTakeAway() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !container().read(posOrderTypesProvider).activeOrderTypes().isEmpty(); }, 60000));
    for (const OrderType& type : container().read(posOrderTypesProvider).activeOrderTypes()) {
      if (!type.requiresTable) {
        container().notifier(posOrderTypesProvider).selectOrderType(type.id);
        return;
      }
    }
  }

  // Clicks once the target can take it; fails the test otherwise.
  void click(QWidget* target) {
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([target] { return canTakeClick(target); }, 60000)) << target->objectName().toStdString();
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
  }

  // Clicks a fuel card once it can take the click (cards are made again whenever the grid is laid out).
  void clickCard(PosGasStationScreen* screen, int index) {
    ASSERT_TRUE(QTest::qWaitFor(
        [screen, index] {
          QWidget* card = screen->productGrid()->card(index);
          return card && canTakeClick(card);
        },
        60000))
        << "fuel card " << index;
    QWidget* card = screen->productGrid()->card(index);
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
  }

  // The first shown widget of that type and name anywhere in the window (pages and sheets included).
  template <typename T>
  T* anywhere(const QString& name = {}) const {
    return firstShown<T>(window_.get(), name);
  }

  QString toastText() const { return PosToast::current() ? PosToast::current()->message() : QString(); }

  std::vector<backend::HttpRequest> requests(const QByteArray& method, const QString& suffix) {
    std::vector<backend::HttpRequest> found;
    for (const backend::HttpRequest& request : backend().requests()) {
      if (request.method == method && request.path.endsWith(suffix)) found.push_back(request);
    }
    return found;
  }

  tools::FakeThermalPrinter receiptPrinter_;
  // Whether the program hands PosScreen the maker of the phone and filling-station screens.
  bool withScreenMaker_ = true;
};

}  // namespace orvo::test
