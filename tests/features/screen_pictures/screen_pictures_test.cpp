// What the screen shows of the selling screens is what a fresh draw of the same state shows, after every
// round trip a cashier makes over them: a dialog with a blurred backdrop, a side panel, a page of the menu,
// the settings saved, a sale paid in cash (its loader and toast) and a change of language. Each look at a
// phone's, a counter's and a wide width, in English and in Arabic, in one window per look and width.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>

#include <functional>
#include <vector>

#include "core/localization/app_locale.h"
#include "features/pos/modern/pos_modern_cart_panel.h"
#include "features/pos/modern/pos_modern_screen.h"
#include "features/pos/modern/pos_modern_side_menu.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/widgets/pos_cart_panel.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "features/pos_screen/selling_harness_base.h"
#include "features/settings/screens/settings_screen_page.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/overlay_host.h"
#include "support/app_selling_overrides.h"
#include "support/shown_picture.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

struct PictureCase {
  const char* layout;  // "modern" or "visual" (the classic look)
  QSize size;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it, as in "modern
// 1366x768". It has to stay in the namespace of PictureCase to be found.
void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.layout << " " << c.size.width() << "x" << c.size.height();
}

// One window runs through all the round trips of a case. Each trip acts on the selling screen
// through the helpers below, and expectFreshPicture then compares what is left on the screen with
// a new drawing.
class ScreenPictures : public test::SellingHarnessBase, public ::testing::WithParamInterface<PictureCase> {
 protected:
  ScreenPictures() : SellingHarnessBase(Printers::receiptAndKitchen) {}

  std::vector<ProviderOverride> extraOverrides() override {
    // The container is handed over as a function, so it is looked up when an override needs it and
    // not while this list is being built.
    auto overrides = test::appSellingOverrides([this]() -> ProviderContainer& { return container(); }, false);
    // Puts the real settings page behind the provider; the trip that saves the settings needs its
    // save button.
    overrides.push_back(posSettingsPageProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosSettingsPage> {
      return std::make_shared<SettingsScreenPage>(container());
    }));
    return overrides;
  }

  // Both sides are wrapped so that the text is compared, not the two pointers.
  bool modern() const { return QLatin1String(GetParam().layout) == QLatin1String("modern"); }
  PosScreen* posScreen() const { return find<PosScreen>(QStringLiteral("posScreen")); }
  // Null as long as there is no PosScreen. The widget is looked up on each call and not kept, so
  // callers get the present one after a change of language as well.
  QWidget* sellingScreen() const {
    PosScreen* pos = posScreen();
    if (!pos) return nullptr;
    return modern() ? static_cast<QWidget*>(pos->modernScreen()) : static_cast<QWidget*>(pos->classicScreen());
  }
  PosProductGrid* productGrid() const override {
    return sellingScreen() ? test::firstShown<PosProductGrid>(sellingScreen()) : nullptr;
  }
  // Needs the selling screen to be there: unlike sellingScreen(), it follows the pointers without
  // a check.
  PosTileButton* cashButton() const {
    if (modern()) return posScreen()->modernScreen()->cartPanel()->methodButton(QStringLiteral("cash"));
    return posScreen()->classicScreen()->cartPanel()->payButton(QStringLiteral("cash"));
  }
  std::shared_ptr<PosScreenRoutes> routes() { return container().read(posScreenRoutesProvider); }
  OverlayHost* host() const { return OverlayHost::of(sellingScreen()); }

  // Opens a page through the program's routes and closes it again once it is shown.
  void pageRoundTrip(const std::function<QCoro::Task<>(PosScreenRoutes&, std::shared_ptr<PosViewContext>)>& open,
                     const std::function<void(QWidget* page)>& onPage = {}) {
    PosPageStack* stack = PosPageStack::of(sellingScreen());
    ASSERT_NE(stack, nullptr);
    auto routes = this->routes();
    auto view = posViewContextOf(sellingScreen());
    // The task is started and not awaited, because the steps below have to look at the page and
    // close it while it is open.
    spawn(sellingScreen(), [&] { return open(*routes, view); }, "test page");
    ORVO_WAIT_TRUE(stack->top() != nullptr && stack->top()->isVisible());
    ASSERT_TRUE(test::waitUntilStill(window_.get()));
    if (onPage) onPage(stack->top());
    // A failed ASSERT inside onPage returns from that callback only, so the failure has to be
    // asked for here to stop this function too.
    if (HasFatalFailure()) return;
    // The page as it shows over the selling screen (saving the settings closes their page).
    if (stack->top()) expectFreshPicture(stack->top()->objectName());
    // The depth is checked again because onPage may have closed the page. Waiting for zero makes
    // sure that the next trip starts from the bare selling screen.
    if (stack->depth() > 0) stack->pop();
    ORVO_WAIT_EQ(stack->depth(), 0);
  }

  QWidget* findChildNamed(const QString& name) const { return test::firstShown<QWidget>(window_.get(), name); }

  // Reloads a history page with its refresh button, twice, and looks at the page after each.
  void reload(QWidget* page, const QString& button) {
    for (int round = 1; round <= 2; ++round) {
      // The button is looked up anew for every use, so a reload that replaced it would leave no
      // stale pointer here.
      ORVO_WAIT_TRUE(test::firstShown<QWidget>(page, button) != nullptr);
      ASSERT_TRUE(test::clickWhenReady(test::firstShown<QWidget>(page, button), 60000, test::scrollIntoView));
      ASSERT_TRUE(test::waitUntilStill(window_.get()));
      expectFreshPicture(page->objectName() + QStringLiteral("-reloaded-%1").arg(round));
    }
  }

  // The window as the screen shows it against a fresh draw: the same, or the difference saved to look at.
  void expectFreshPicture(const QString& when) {
    // The product pictures a drawing asked for have come (their rings turn while they come).
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(test::waitUntilStill(window_.get()));
      test::drawPending();
      ORVO_WAIT_EQ(ProductImageCache::instance().inFlight(), 0);
    }
    ASSERT_TRUE(test::waitUntilStill(window_.get()));
    // Nothing moves any more (a list that still loads turns its spinner): two pictures in a row are the same.
    QImage shown;
    // Each call takes a new picture, compares it with the last one and keeps the new one. The
    // first call compares with an empty image and so answers false: at least two pictures are
    // taken before the wait can end.
    const auto settled = [&] {
      QImage now = test::screenPictureOf(window_.get());
      const bool same = now == shown;
      shown = std::move(now);
      return same;
    };
    ORVO_WAIT_TRUE(settled());
    // Taken only after the shown picture: drawing first could repair on the screen the very
    // leftovers the test is looking for.
    QImage fresh = test::freshDrawOf(window_.get());
    auto differs = test::differenceBetween(shown, fresh);
    // A list whose answer lands between the two pictures changed the state, not the screen's faithfulness: the
    // screen is read again once still, for a while. A picture kept past its state stays different throughout.
    QElapsedTimer patience;
    patience.start();
    // A difference is given up to ten seconds to go away, and the loop ends at the first pair that
    // matches. The limit is checked between rounds, so a round already begun is finished.
    while (differs && patience.elapsed() < 10000) {
      QTest::qWait(50);
      // Emptied so that settled() again needs two new pictures in a row and cannot match the one
      // from the round before.
      shown = QImage();
      ORVO_WAIT_TRUE(settled());
      fresh = test::freshDrawOf(window_.get());
      differs = test::differenceBetween(shown, fresh);
    }
    // Gives names such as modern-en-1366x768-cash, so the pictures of different layouts,
    // languages, sizes and trips do not overwrite each other.
    const QString name = QStringLiteral("%1-%2-%3x%4-%5")
                             .arg(QLatin1String(GetParam().layout), TranslationLoader::instance().language())
                             .arg(GetParam().size.width())
                             .arg(GetParam().size.height())
                             .arg(when);
    const QString folder = QDir(qEnvironmentVariable("ORVO_BUILD_DIR", QStringLiteral("."))).filePath(QStringLiteral("screenshots/pictures"));
    QDir().mkpath(folder);
    // A match leaves one picture under the plain name. A difference leaves two, ending in -shown
    // and -fresh, to be laid side by side.
    if (!differs) {
      shown.save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
      return;
    }
    shown.save(folder + QStringLiteral("/") + name + QStringLiteral("-shown.png"));
    fresh.save(folder + QStringLiteral("/") + name + QStringLiteral("-fresh.png"));
    const QRect box = differs->boundingRect();
    // This failure is not fatal, so the remaining trips still run and one run can report several
    // differences.
    ADD_FAILURE() << "after " << name.toStdString() << " the screen differs from a fresh draw over " << box.width()
                  << "x" << box.height() << " at " << box.x() << "," << box.y() << " in "
                  << panelsIn(*differs).toStdString();
  }

  // The named widgets of the window the difference reaches, deepest last.
  QString panelsIn(const QRegion& differs) const {
    QStringList names;
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
      // Widgets with fewer than three descendants are passed over, so the message names panels and
      // not single labels or buttons.
      if (!widget->isVisible() || widget->objectName().isEmpty() || widget->findChildren<QWidget*>().size() < 3)
        continue;
      // The region is in the window's coordinates, so the widget's rectangle is mapped there
      // before the two are compared.
      const QRect box(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
      // A widget as large as the window would be met by every difference and tell nothing about
      // the place, so it is left out.
      if (differs.intersects(box) && box.size() != window_->size()) names << widget->objectName();
    }
    return names.mid(0, 8).join(QStringLiteral(", "));
  }

  // The steps return nothing because the ASSERT and wait macros leave a function with a plain
  // return. A caller learns of a failure through HasFatalFailure().
  struct RoundTrip {
    const char* name;
    std::function<void(ScreenPictures&)> run;
  };

  // The trips run in this order over the same window and cart. Each must therefore close what it
  // opened, and the one that empties the cart must fill it again. The name goes into the failure
  // trace and the picture's file name.
  std::vector<RoundTrip> roundTrips() {
    return {
        {"cash",
         [](ScreenPictures& t) {
           // A sale needs something in the cart; a product is added only if nothing is there from
           // before.
           if (t.container().read(cartProvider).lines.isEmpty()) {
             t.clickCell(t.plainProductCells(1).front());
             ORVO_WAIT_TRUE(!t.container().read(cartProvider).lines.isEmpty());
           }
           // Read before the button is pressed, so the wait below is for this sale's printing and
           // not for an earlier one's.
           const int sales = t.printedSales();
           ASSERT_TRUE(test::clickWhenReady(t.cashButton()));
           ORVO_WAIT_TRUE(t.container().read(cartProvider).lines.isEmpty());
           t.waitForSalePrinting(sales + 1);
           // The grid may be out of view after paying, and the click below needs a cell on the
           // screen.
           test::scrollIntoView(t.productGrid());
           // Paying emptied the cart. One product goes back in, so the picture and the trips that
           // follow have a filled cart as at the start.
           t.clickCell(t.plainProductCells(1).front());
           ORVO_WAIT_TRUE(!t.container().read(cartProvider).lines.isEmpty());
         }},
        {"add-on-sheet",
         [](ScreenPictures& t) {
           PosProductGrid* grid = t.productGrid();
           // Looks for the first cell whose product has add-on groups. Cells without a product are
           // skipped, and -1 is left when none fits, which fails the check below.
           int cell = -1;
           for (int c = 0; c < grid->cellCount() && cell < 0; ++c) {
             const Product* product = grid->productAtCell(c);
             if (product && product->hasAddonGroups()) cell = c;
           }
           ASSERT_GE(cell, 0);
           t.clickCell(cell);
           ORVO_WAIT_TRUE(test::firstShown<QWidget>(t.window_.get(), QStringLiteral("productAddonSheet")) != nullptr);
           QWidget* sheet = test::firstShown<QWidget>(t.window_.get(), QStringLiteral("productAddonSheet"));
           ASSERT_TRUE(test::waitUntilStill(t.window_.get()));
           ASSERT_TRUE(test::clickWhenReady(sheet->findChild<QPushButton*>(QStringLiteral("dialogPrimary"))));
           // A product whose add-ons must be chosen first keeps its sheet open: it is closed as leaving does.
           const auto closed = [&t] {
             return test::firstShown<QWidget>(t.window_.get(), QStringLiteral("productAddonSheet")) == nullptr;
           };
           // Three seconds for the sheet to close by itself after its button was pressed;
           // otherwise it is removed from the overlay host.
           if (!QTest::qWaitFor(closed, 3000)) t.host()->removeRouteOverlays();
           ORVO_WAIT_TRUE(closed());
         }},
        {"transactions",
         [](ScreenPictures& t) {
           auto routes = t.routes();
           auto view = posViewContextOf(t.sellingScreen());
           const bool modern = t.modern();
           spawn(t.sellingScreen(), [&] { return routes->showTransactions(view, modern); }, "test transactions");
           ORVO_WAIT_TRUE(test::firstShown<QWidget>(t.window_.get(), QStringLiteral("transactionsPanel")) != nullptr);
           ASSERT_TRUE(test::waitUntilStill(t.window_.get()));
           // The panel lies on the overlay host and not on the page stack, so it is closed here
           // and not through pageRoundTrip.
           t.host()->removeRouteOverlays();
           ORVO_WAIT_TRUE(test::firstShown<QWidget>(t.window_.get(), QStringLiteral("transactionsPanel")) == nullptr);
         }},
        {"sales-history",
         [](ScreenPictures& t) {
           // The reloads happen while the page is open; pageRoundTrip then takes its own picture
           // of the page and closes it.
           t.pageRoundTrip([](PosScreenRoutes& r, auto view) { return r.openSalesHistory(view); },
                           [&t](QWidget* page) { t.reload(page, QStringLiteral("salesHistoryRefreshButton")); });
         }},
        {"cashier-view",
         [](ScreenPictures& t) {
           t.pageRoundTrip([](PosScreenRoutes& r, auto view) { return r.openCashierView(view); },
                           [&t](QWidget* page) { t.reload(page, QStringLiteral("cashierViewRefresh")); });
         }},
        {"side-menu",
         [](ScreenPictures& t) {
           // The modern look is opened by pressing its menu button, the classic one by calling its
           // screen directly.
           if (t.modern()) {
             ASSERT_TRUE(test::clickWhenReady(t.findChildNamed(QStringLiteral("posModernMenuButton"))));
           } else {
             t.posScreen()->classicScreen()->openSideMenu();
           }
           // The two looks have menus of different types, so the wait for opening and the wait for
           // closing share this one test.
           const auto shown = [&t] {
             return t.modern() ? test::firstShown<PosModernSideMenu>(t.window_.get()) != nullptr
                               : test::firstShown<PosSideMenu>(t.window_.get()) != nullptr;
           };
           ORVO_WAIT_TRUE(shown());
           ASSERT_TRUE(test::waitUntilStill(t.window_.get()));
           t.host()->removeRouteOverlays();
           ORVO_WAIT_TRUE(!shown());
         }},
        {"back-office",
         [](ScreenPictures& t) {
           // Copied out first, because the callback below is given only the routes and the view
           // and has no access to the fixture.
           const bool modern = t.modern();
           t.pageRoundTrip([modern](PosScreenRoutes& r, auto view) {
             return r.openManagement(view, std::nullopt, false, false, modern);
           });
         }},
        {"settings-saved",
         [](ScreenPictures& t) {
           t.pageRoundTrip([](PosScreenRoutes& r, auto view) { return r.openSettings(view); },
                           [](QWidget* page) {
                             ORVO_WAIT_TRUE(test::firstShown<QWidget>(page, QStringLiteral("settingsSave")) != nullptr);
                             auto* save = test::firstShown<QWidget>(page, QStringLiteral("settingsSave"));
                             ASSERT_TRUE(test::clickWhenReady(save));
                             // Lets the work queued by the click run before pageRoundTrip looks at
                             // the stack. If the page has closed by then, pageRoundTrip skips both
                             // its picture and its pop.
                             test::settleEvents();
                           });
         }},
    };
  }
};

TEST_P(ScreenPictures, AfterEveryRoundTripTheScreenShowsAFreshDraw) {
  // The start is in English, in the layout of the case.
  const AppSettings settings = printingSettings(QStringLiteral("en"), QString::fromLatin1(GetParam().layout));
  startSignedIn(settings, GetParam().size, test::kEmail, test::kPassword);
  // The catalogue has to be in before anything is picked, since the cells clicked below are chosen
  // by their products.
  waitForFreshCatalogue();
  ASSERT_NE(sellingScreen(), nullptr);
  selectOrderWithoutTable();
  EXPECT_TRUE(QTest::qWaitFor([] { return ProductImageCache::instance().inFlight() == 0; }, 60000)) << "waited in vain";
  // One product in the cart before the first picture, so the trips start from a cart that is not
  // empty.
  clickCell(plainProductCells(1).front());
  ORVO_WAIT_TRUE(!container().read(cartProvider).lines.isEmpty());
  expectFreshPicture(QStringLiteral("start"));

  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
    // The window starts in English, so the first pass changes nothing and only the pass for Arabic
    // switches. The Arabic trips run over the window and cart the English ones left.
    if (TranslationLoader::instance().language() != language) {
      test::runTask(applyAndPersistLocale(container(), language));
      ORVO_WAIT_EQ(TranslationLoader::instance().language(), language);
      // The screen is asked for again and may be missing for a moment during the change, hence the
      // null check inside the wait.
      ORVO_WAIT_TRUE(sellingScreen() != nullptr && sellingScreen()->isVisible());
      expectFreshPicture(QStringLiteral("language"));
    }
    for (const RoundTrip& trip : roundTrips()) {
      SCOPED_TRACE(trip.name);
      trip.run(*this);
      // A fatal failure leaves only the trip's own function. The test stops here, as the next trip
      // could not count on a closed page or a filled cart.
      if (HasFatalFailure()) return;
      expectFreshPicture(QLatin1String(trip.name));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LooksAndWidths, ScreenPictures,
                         ::testing::Values(PictureCase{"modern", {1366, 768}}, PictureCase{"modern", {1024, 768}},
                                           PictureCase{"modern", {420, 860}}, PictureCase{"visual", {1366, 768}},
                                           PictureCase{"visual", {1024, 768}}, PictureCase{"visual", {420, 860}}),
                         [](const auto& info) {
                           // Gives names such as modern_1366. The height is not part of them, so a
                           // second case with the same layout and width would clash, and
                           // GoogleTest needs each name to be unique.
                           return std::string(info.param.layout) + "_" + std::to_string(info.param.size.width());
                         });

}  // namespace
}  // namespace orvo
