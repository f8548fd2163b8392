// The classic selling screen at the counter: the scanner, a double press on a payment button, the narrow
// window, the side menu's gates, the order tabs and the product area's states.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "backend/data/data_store.h"
#include "core/widgets/pos_notifications.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/widgets/pos_catalog_empty_state.h"
#include "features/pos/widgets/pos_category_row.h"
#include "features/pos/widgets/pos_order_tabs_bar.h"
#include "features/pos/widgets/pos_search_bar.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "features/pos/services/pos_barcode_scan_queue.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

const QString kProductsPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products");
const QString kInvoicesPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices");

class ClassicScreen : public test::SellingScreenHarness {};

TEST_F(ClassicScreen, AScannedCodeAndEnterAddsTheLineAndKeepsTheFieldEmptyAndFocused) {
  PosClassicScreen* pos =
      openSellingScreen(QStringLiteral("en"), {1280, 800}, [](AppSettings& s) { s.barcodeScannerEnabled = true; });
  ASSERT_NE(pos, nullptr);
  QLineEdit* field = pos->searchBar()->field();
  ORVO_WAIT_TRUE(field->hasFocus());
  ASSERT_NE(pos->productGrid()->productAtCell(0), nullptr);
  const std::optional<Product> product = *pos->productGrid()->productAtCell(0);
  ASSERT_FALSE(product->barcode.isEmpty());

  QTest::keyClicks(field, product->barcode);
  QTest::keyClick(field, Qt::Key_Return);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  EXPECT_EQ(container().read(cartProvider).lines.first().product.id, product->id);
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_TRUE(container().read(posSearchQueryProvider).isEmpty());
  // The focus comes back to the field once the scan has ended.
  field->clearFocus();
  ORVO_WAIT_TRUE(field->hasFocus());

  // Enter on blanks does nothing.
  QTest::keyClicks(field, QStringLiteral("   "));
  QTest::keyClick(field, Qt::Key_Return);
  // A code it took would be looked up and added before the scan queue fell idle.
  PosBarcodeScanQueue* scans = pos->searchBar()->scanQueue();
  ORVO_WAIT_TRUE(!scans->isBusy() && scans->pendingCount() == 0);
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
}

TEST_F(ClassicScreen, SwitchingTheScannerWhileTheScreenIsOpenChangesTheFieldsHintAndFocus) {
  PosClassicScreen* pos =
      openSellingScreen(QStringLiteral("en"), {1280, 800}, [](AppSettings& s) { s.barcodeScannerEnabled = false; });
  ASSERT_NE(pos, nullptr);
  QLineEdit* field = pos->searchBar()->field();
  const QString searchHint = orvo::tr(QStringLiteral("pos.search_modes.wildcard"));
  const QString scanHint = orvo::tr(QStringLiteral("pos.barcode.scan_hint"));
  ORVO_WAIT_EQ(field->placeholderText(), searchHint);

  AppSettings settings = container().read(appSettingsProvider);
  container().notifier(appSettingsProvider).setState(settings.copyWith({.barcodeScannerEnabled = true}));
  ORVO_WAIT_EQ(field->placeholderText(), scanHint);
  ORVO_WAIT_TRUE(field->hasFocus());

  settings = container().read(appSettingsProvider);
  container().notifier(appSettingsProvider).setState(settings.copyWith({.barcodeScannerEnabled = false}));
  ORVO_WAIT_EQ(field->placeholderText(), searchHint);
}

TEST_F(ClassicScreen, ACodeScannedWhileAnotherIsLookedUpIsNotLost) {
  PosClassicScreen* pos =
      openSellingScreen(QStringLiteral("en"), {1280, 800}, [](AppSettings& s) { s.barcodeScannerEnabled = true; });
  ASSERT_NE(pos, nullptr);
  QLineEdit* field = pos->searchBar()->field();
  ORVO_WAIT_TRUE(field->hasFocus());
  ASSERT_NE(pos->productGrid()->productAtCell(0), nullptr);
  const std::optional<Product> product = *pos->productGrid()->productAtCell(0);
  const QString known = product->barcode;
  // An unknown code goes to the back end's packaging barcodes, which answer slowly.
  backend().setDelay("GET", kProductsPattern, 700);
  QTest::keyClicks(field, QStringLiteral("9990000000001"));
  QTest::keyClick(field, Qt::Key_Return);
  ORVO_WAIT_TRUE(pos->searchBar()->scanQueue()->isBusy());
  QTest::keyClicks(field, known);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(field->text().isEmpty());
  ORVO_WAIT_EQ_FOR(container().read(cartProvider).lines.size(), 1, 60000);
  EXPECT_EQ(container().read(cartProvider).lines.first().product.id, product->id);
  backend().setDelay("GET", kProductsPattern, 0);
}

TEST_F(ClassicScreen, ADoublePressOnAPaymentButtonMakesOneRequest) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  backend().setDelay("POST", kInvoicesPattern, 800);
  PosTileButton* cash = pos->cartPanel()->payButton(QStringLiteral("cash"));
  ORVO_WAIT_TRUE(canTakeClick(cash));
  const int before = requestCount("POST", QStringLiteral("/invoices"));
  QTest::mouseClick(cash, Qt::LeftButton);
  QTest::mouseClick(cash, Qt::LeftButton);
  // While the run is in flight every payment button is inert and the pressed one spins.
  EXPECT_TRUE(pos->checkoutBusy());
  EXPECT_EQ(pos->busyAction(), QStringLiteral("pay:cash"));
  pos->payWithMethod(QStringLiteral("card"));
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  ORVO_WAIT_TRUE(!pos->checkoutBusy());
  EXPECT_EQ(requestCount("POST", QStringLiteral("/invoices")) - before, 1);
  EXPECT_TRUE(toastText().startsWith(QStringLiteral("Sale completed")));
  backend().setDelay("POST", kInvoicesPattern, 0);
  waitForSalePrinting(1);
}

TEST_F(ClassicScreen, ANarrowWindowStacksTheCartAboveTheProducts) {
  PosClassicScreen* pos = openSellingScreen(QStringLiteral("en"), {599, 800});
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(pos->isStacked());
  QWidget* cart = pos->cartPanel();
  QWidget* products = pos->productArea();
  ORVO_WAIT_TRUE(cart->isVisible() && products->isVisible());
  EXPECT_LT(cart->mapTo(window_.get(), QPoint(0, 0)).y(), products->mapTo(window_.get(), QPoint(0, 0)).y());
  EXPECT_GE(cart->width(), 590);
  saveScreenshot(QStringLiteral("classic-stacked-en-599x800"));

  // 600 pixels: side by side again.
  window_->resize(600, 800);
  ORVO_WAIT_TRUE(!pos->isStacked());
  ORVO_WAIT_TRUE(cart->isVisible());
  EXPECT_EQ(cart->mapTo(window_.get(), QPoint(0, 0)).y(), products->mapTo(window_.get(), QPoint(0, 0)).y());
  EXPECT_LT(cart->mapTo(window_.get(), QPoint(0, 0)).x(), products->mapTo(window_.get(), QPoint(0, 0)).x());
}

struct MenuAccessCase {
  const char* name;
  std::vector<const char*> keys;
  bool management;
  bool history;
};

class SideMenuAccess : public test::SellingScreenHarness, public ::testing::WithParamInterface<MenuAccessCase> {};

TEST_P(SideMenuAccess, TheBackOfficeAndTheHistoryShowOnlyForTheirKeys) {
  // The demo cashier's access in the demo branch becomes exactly these keys.
  auto& users = backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("branch_users"));
  for (auto& user : users) {
    user["authorization"]["mode"] = "direct";
    user["authorization"]["permission_keys"] = std::vector<std::string>(GetParam().keys.begin(), GetParam().keys.end());
  }

  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  // The access this user was given has loaded (not the "nothing loaded yet" answer, which denies all).
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() ==
                             static_cast<qsizetype>(GetParam().keys.size()),
                     60000);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(pos->sideMenu() && pos->sideMenu()->isVisible());
  PosSideMenu* menu = pos->sideMenu();
  ORVO_WAIT_EQ(menu->entry(QStringLiteral("posMenuManagement"))->isVisibleTo(menu), GetParam().management);
  EXPECT_EQ(menu->entry(QStringLiteral("posMenuSalesHistory"))->isVisibleTo(menu), GetParam().history);
  EXPECT_EQ(menu->entry(QStringLiteral("posMenuCashierView"))->isVisibleTo(menu), GetParam().history);
  EXPECT_TRUE(menu->entry(QStringLiteral("posMenuSignOut"))->isVisibleTo(menu));
  // The veil beside the drawer closes it.
  const QRect panel = menu->panel()->geometry();
  const QPoint veil(panel.left() > 0 ? panel.left() / 2 : (panel.right() + menu->width()) / 2, menu->height() / 2);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, veil);
  ORVO_WAIT_TRUE(pos->sideMenu() == nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, SideMenuAccess,
                         ::testing::Values(MenuAccessCase{"none", {"share.invoice"}, false, false},
                                           MenuAccessCase{"products", {"view.products"}, true, false},
                                           MenuAccessCase{"invoices", {"view.invoice"}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassicScreen, TwoOrderTabsKeepTwoCarts) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  const std::vector<int> cells = plainProductCells(3);
  ASSERT_EQ(cells.size(), 3u);
  clickCell(cells[0]);
  clickCell(cells[1]);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  const QString firstTabProducts = container().read(cartProvider).lines.first().product.id;

  PosOrderTabsBar* tabs = pos->tabsBar();
  ORVO_WAIT_TRUE(canTakeClick(tabs->addButton()));
  QTest::mouseClick(tabs->addButton(), Qt::LeftButton);
  ORVO_WAIT_EQ(container().read(posOrderTabsProvider).tabs.size(), 2);
  ORVO_WAIT_TRUE(container().read(cartProvider).lines.isEmpty());
  clickCell(cells[2]);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);

  // The first chip now shows the first order's total; a tap brings that order back.
  ORVO_WAIT_EQ(tabs->chipCount(), 2);
  EXPECT_TRUE(tabs->chipAt(0)->label().startsWith(QStringLiteral("SAR ")));
  EXPECT_EQ(tabs->chipAt(1)->label(), orvo::tr(QStringLiteral("pos.tabs.live")));
  ORVO_WAIT_TRUE(canTakeClick(tabs->chipAt(0)));
  QTest::mouseClick(tabs->chipAt(0), Qt::LeftButton, Qt::NoModifier, QPoint(10, tabs->chipAt(0)->height() / 2));
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  EXPECT_EQ(container().read(cartProvider).lines.first().product.id, firstTabProducts);
  ORVO_WAIT_TRUE(canTakeClick(tabs->chipAt(1)));
  QTest::mouseClick(tabs->chipAt(1), Qt::LeftButton, Qt::NoModifier, QPoint(10, tabs->chipAt(1)->height() / 2));
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);

  // Opening the second tab widened the tabs panel to its preferred width and stored it.
  ORVO_WAIT_EQ(container().read(appSettingsProvider).orderTabsPanelWidth, 202.0);
}

TEST_F(ClassicScreen, TenOpenTabsRefuseAnEleventh) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  for (int i = 1; i < 10; ++i) pos->addTab();
  ORVO_WAIT_EQ(container().read(posOrderTabsProvider).tabs.size(), 10);
  ORVO_WAIT_TRUE(pos->tabsBar()->addButton()->isInert());
  pos->addTab();
  EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 10);
  EXPECT_EQ(toastText(), orvo::tr(QStringLiteral("pos.tabs.max_reached"), {{QStringLiteral("count"), QStringLiteral("10")}}));
  // The panel grew for the tabs and stored its width (the test ends once that is written).
  const double expected =
      std::round(OrderTabsPanelLayout::clampWidth(OrderTabsPanelLayout::preferredWidthForTabCount(10),
                                                  pos->searchBar()->width()) * 10) / 10;
  ORVO_WAIT_EQ(container().read(appSettingsProvider).orderTabsPanelWidth, expected);
}

TEST_F(ClassicScreen, SearchCategoryAndHintStates) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(pos->productView() == PosClassicScreen::ProductView::allProducts);
  EXPECT_TRUE(pos->categoryRow()->isVisible());
  const int all = pos->productGrid()->cellCount();

  // A category: its products after a back tile.
  const PosCategory* category = pos->categoryRow()->categoryAt(0);
  ASSERT_NE(category, nullptr);
  QTest::mouseClick(pos->categoryRow()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    pos->categoryRow()->tileRect(0).center());
  ORVO_WAIT_TRUE(pos->productView() == PosClassicScreen::ProductView::category);
  ORVO_WAIT_TRUE(pos->productGrid()->hasBackTile() && pos->productGrid()->cellCount() > 1);
  EXPECT_LT(pos->productGrid()->cellCount(), all);

  // Search text wins over the category: results over the whole catalogue, no back tile.
  QTest::keyClicks(pos->searchBar()->field(), QStringLiteral("zzzz-nothing"));
  ORVO_WAIT_TRUE(pos->productView() == PosClassicScreen::ProductView::searchResults);
  EXPECT_FALSE(pos->productGrid()->hasBackTile());
  EXPECT_EQ(pos->productGrid()->cellCount(), 0);
  EXPECT_EQ(pos->productGrid()->emptyText(), orvo::tr(QStringLiteral("pos.catalog.no_products")));
  pos->searchBar()->field()->clear();
  container().notifier(posSearchQueryProvider).setState(QString());
  ORVO_WAIT_TRUE(pos->productView() == PosClassicScreen::ProductView::category);
  clickCell(0);  // the back tile
  ORVO_WAIT_TRUE(pos->productView() == PosClassicScreen::ProductView::allProducts);

  // Hidden until a search: the hint, then results once something is typed.
  AppSettings settings = container().read(appSettingsProvider);
  container().notifier(appSettingsProvider).setState(settings.copyWith({.hideProductsUntilSearch = true}));
  ORVO_WAIT_TRUE(pos->productView() == PosClassicScreen::ProductView::searchHint);
  QTest::keyClicks(pos->searchBar()->field(), QStringLiteral("a"));
  ORVO_WAIT_TRUE(pos->productView() == PosClassicScreen::ProductView::searchResults);
  EXPECT_GT(pos->productGrid()->cellCount(), 0);
}

TEST_F(ClassicScreen, AProductTapWhileASaleIsCreatedAddsNothing) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  const std::vector<int> cells = plainProductCells(2);
  clickCell(cells[0]);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  PosProductGrid* grid = pos->productGrid();
  const Product tapped = *grid->productAtCell(cells[1]);
  grid->scrollToCell(cells[1]);
  QCoreApplication::processEvents();
  const QPoint tap = grid->cellRect(cells[1]).center();
  // Every state the cart goes through from here on: a line the tap added is seen whenever it comes, even
  // when the sale's end clears it again.
  bool tappedInCart = false;
  const auto watch = container().listen(cartProvider, [&](const std::optional<CartState>&, const CartState& cart) {
    for (const CartLine& line : cart.lines) tappedInCart = tappedInCart || line.product.id == tapped.id;
  });

  // The tap reaches the grid right after the press on pay, with no turn of the event loop between: the sale
  // is being created, whatever the machine's load.
  pos->payWithMethod(QStringLiteral("cash"));
  ASSERT_TRUE(pos->checkoutBusy());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, tap);
  ASSERT_TRUE(pos->checkoutBusy()) << "the sale ended before the tap was delivered: nothing was tested";

  ORVO_WAIT_TRUE_FOR(!pos->checkoutBusy(), 120000);
  waitForSalePrinting(1);
  // Whatever the tap started has been delivered by now (the busy sale's spinner has stopped).
  ASSERT_TRUE(test::runUntilIdle(std::chrono::minutes(2)));
  EXPECT_FALSE(tappedInCart);
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
}

TEST_F(ClassicScreen, TurningTheReceiptJobOffSwitchesTheReceiptOffAndOnLeavesItOff) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(container().read(cartProvider).printInvoice);
  const auto withReceipt = [this](bool enabled) {
    AppSettings settings = container().read(appSettingsProvider);
    QList<PrintJobSetting> jobs = settings.printJobs;
    for (PrintJobSetting& job : jobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job = job.copyWith({.enabled = enabled});
    }
    container().notifier(appSettingsProvider).setState(settings.copyWith({.printJobs = jobs}));
  };
  withReceipt(false);
  ORVO_WAIT_TRUE(!container().read(cartProvider).printInvoice);
  ORVO_WAIT_TRUE(!pos->cartPanel()->inputs().receiptJobEnabled);
  withReceipt(true);
  // The screen has taken the change in (its cart panel offers the receipt again).
  ORVO_WAIT_TRUE(pos->cartPanel()->inputs().receiptJobEnabled);
  EXPECT_FALSE(container().read(cartProvider).printInvoice);
}

TEST_F(ClassicScreen, ACatalogueRefreshRunsToItsEndWhenTheClassicScreenGoesMeanwhile) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  // The refresh's product download answers late; the cashier switches to the modern layout meanwhile.
  backend().setDelay("GET", kProductsPattern, 1500);
  pos->refreshCatalogue();
  ORVO_WAIT_TRUE(container().read(posCatalogSyncProvider).isSyncing);
  AppSettings settings = container().read(appSettingsProvider);
  container().notifier(appSettingsProvider).setState(settings.copyWith({.layout = QStringLiteral("modern")}));
  ORVO_WAIT_TRUE(screen() == nullptr);
  backend().setDelay("GET", kProductsPattern, 0);
  // The sync ends: the catalogue is not left syncing (the refresh button a spinner for good).
  ORVO_WAIT_TRUE_FOR(!container().read(posCatalogSyncProvider).isSyncing, 15000);
  EXPECT_FALSE(container().read(posCatalogSyncProvider).error.has_value());
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST_F(ClassicScreen, ProductPicturesComeWithoutTheSessionAndOnlyFromAllowedPlaces) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  // The grid asks for the pictures of the products in view, from the API's storage (after a refresh the
  // cached products name this back end's storage, whatever an earlier run cached).
  pos->refreshCatalogue();
  const auto pictureRequests = [this] {
    std::vector<backend::HttpRequest> found;
    for (const auto& request : backend().requests()) {
      if (request.path.startsWith(QStringLiteral("/storage/products/"))) found.push_back(request);
    }
    return found;
  };
  ORVO_WAIT_TRUE(!pictureRequests().empty());
  for (const auto& request : pictureRequests()) {
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_FALSE(request.hasHeader("X-Company-ID"));
    EXPECT_FALSE(request.hasHeader("X-Branch-ID"));
  }
  // Plain http elsewhere, even on this machine, is refused at once; the tile shows the broken picture.
  EXPECT_EQ(ProductImageCache::instance().request(QStringLiteral("http://pictures.example/a.png")),
            ProductImageCache::Status::failed);
  EXPECT_EQ(ProductImageCache::instance().request(QStringLiteral("http://127.0.0.1:9/storage/products/b.png")),
            ProductImageCache::Status::failed);
  EXPECT_EQ(ProductImageCache::instance().request(QStringLiteral("file:///etc/passwd")),
            ProductImageCache::Status::failed);
}

}  // namespace
}  // namespace orvo
