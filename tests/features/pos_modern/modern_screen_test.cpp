// The modern selling screen's frame, top bar, side menu and tabs, with screenshots in both languages at
// two window sizes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include "backend/data/data_store.h"
#include "core/layout/pos_column_resize_handle.h"
#include "core/localization/app_locale.h"
#include "platform/async/spawn.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/modern/pos_modern_order_tabs_bar.h"
#include "features/pos/modern/pos_modern_rules.h"
#include "features/pos/modern/pos_modern_side_menu.h"
#include "features/pos/modern/pos_modern_top_bar.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "modern_screen_harness.h"
#include "platform/l10n/translation_loader.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

// How long a test waits for the program to answer a click with a rebuilt screen; generous, since a loaded
// machine builds a whole selling screen slowly.
constexpr int kRebuildMs = 20000;

class ModernScreen : public test::ModernScreenHarness {
protected:
  // The side menu shown, once it is the only one and every text on it reads in `language`: the entries
  // built with the menu, the name of the language and the button that offers the other one. A menu built
  // in the earlier language (its entries keep their texts) or none at all answers nullptr.
  PosModernSideMenu* menuReadingIn(const QString& language) const {
    if (TranslationLoader::instance().language() != language) return nullptr;
    PosModernSideMenu* shown = nullptr;
    for (PosModernSideMenu* candidate : window_->findChildren<PosModernSideMenu*>()) {
      if (!candidate->isVisible()) continue;
      if (shown) return nullptr;  // the earlier menu still shows
      shown = candidate;
    }
    if (!shown) return nullptr;
    const bool arabic = language == QStringLiteral("ar");
    if (shown->languageButton()->text() != (arabic ? QStringLiteral("EN") : QStringLiteral("AR"))) return nullptr;
    const auto* languageName = shown->findChild<QLabel*>(QStringLiteral("posModernMenuLanguageName"));
    if (!languageName ||
        languageName->text() != orvo::tr(arabic ? QStringLiteral("pos.menu.arabic") : QStringLiteral("pos.menu.english"))) {
      return nullptr;
    }
    const std::pair<const char*, const char*> entries[] = {
        {"posModernMenuChangeBranch", "pos.menu.change_branch"}, {"posModernMenuTables", "pos.menu.tables"},
        {"posModernMenuManagement", "pos.menu.management"},      {"posModernMenuSalesHistory", "pos.menu.sales_history"},
        {"posModernMenuCashierView", "pos.menu.view_cashier"},   {"posModernMenuUserInfo", "pos.menu.user_info"},
        {"posModernMenuSignOut", "pos.menu.sign_out"}};
    for (const auto& [name, key] : entries) {
      const PosTileButton* entry = shown->entry(QLatin1String(name));
      if (!entry || entry->label() != orvo::tr(QLatin1String(key))) return nullptr;
    }
    return shown;
  }
  // What the side menus shown read, for a failure message.
  std::string shownMenus() const {
    QStringList out;
    for (PosModernSideMenu* shown : window_->findChildren<PosModernSideMenu*>()) {
      if (!shown->isVisible()) continue;
      QStringList texts{shown->languageButton()->text()};
      for (const PosTileButton* entry : shown->findChildren<PosTileButton*>()) {
        if (!entry->label().isEmpty()) texts << entry->label();
      }
      out << texts.join(QStringLiteral(" | "));
    }
    return QStringLiteral("; menus shown (%1): %2").arg(out.size()).arg(out.join(QStringLiteral(" // "))).toStdString();
  }
  void setJobs(const std::function<void(PrintJobSetting&)>& change) {
    AppSettings settings = container().read(appSettingsProvider);
    QList<PrintJobSetting> jobs = settings.printJobs;
    for (PrintJobSetting& job : jobs) change(job);
    test::runTask(container().notifier(appSettingsProvider).save(settings.copyWith({.printJobs = jobs})));
  }
};

TEST_F(ModernScreen, ChipsInFixedOrderFewerAsPrintJobsGoOffIconsOnlyBelow980) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  PosModernTopBar* bar = pos->topBar();
  QList<QString> expected = posModernToolbarOrder();
  ORVO_WAIT_TRUE(bar->chipIds().mid(0, 7) == expected);
  EXPECT_FALSE(bar->chip(QStringLiteral("customer"))->label().isEmpty());

  setJobs([](PrintJobSetting& job) {
    if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) job = job.copyWith({.enabled = false});
  });
  expected.removeAll(QStringLiteral("last_kot"));
  ORVO_WAIT_TRUE(bar->chipIds().mid(0, 6) == expected && !bar->chipIds().contains(QStringLiteral("last_kot")));
  setJobs([](PrintJobSetting& job) {
    if (job.id != QLatin1String(PrintJobSetting::kReceipt)) return;
    PrinterConfig config = job.config;
    config.openCashDrawer = false;
    job = job.copyWith({.enabled = false, .config = config});
  });
  expected.removeAll(QStringLiteral("last_order"));
  expected.removeAll(QStringLiteral("cash_drawer"));
  ORVO_WAIT_TRUE(bar->chipIds().mid(0, 4) == expected && !bar->chipIds().contains(QStringLiteral("cash_drawer")));

  // Below 980 the chips show their icon only, the label as tooltip.
  window_->resize(979, 700);
  ORVO_WAIT_TRUE(bar->chip(QStringLiteral("customer")) && bar->chip(QStringLiteral("customer"))->label().isEmpty());
  EXPECT_EQ(bar->chip(QStringLiteral("customer"))->width(), 36);
  EXPECT_FALSE(bar->chip(QStringLiteral("customer"))->toolTip().isEmpty());
  window_->resize(980, 700);
  ORVO_WAIT_TRUE(bar->chip(QStringLiteral("customer")) && !bar->chip(QStringLiteral("customer"))->label().isEmpty());
}

TEST_F(ModernScreen, TheCartPaneStartsAt380AndIsKeptInsideItsBounds) {
  PosModernScreen* pos = openModernScreen(QStringLiteral("en"), {1280, 800});
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_EQ(pos->cartPanel()->width(), 380);
  // Dragging the handle towards the catalogue widens the cart, up to its maximum.
  PosColumnResizeHandle* handle = pos->splitHandle();
  Q_EMIT handle->dragUpdated(-1000);
  const PosModernSplitBounds wide = posModernSplitBounds(pos->findChild<QWidget*>(QStringLiteral("posModernSplit"))->width() + 28, false);
  ORVO_WAIT_EQ(pos->cartWidth(), wide.cartMax);
  Q_EMIT handle->dragUpdated(2000);
  ORVO_WAIT_EQ(pos->cartWidth(), wide.cartMin);
  Q_EMIT handle->dragUpdated(-100);
  const double left = pos->cartWidth();
  // A narrow window: the width the cashier left is outside the new bounds and is corrected after the frame.
  window_->resize(560, 700);
  ORVO_WAIT_TRUE(pos->cartWidth() < left);
  const QWidget* split = pos->findChild<QWidget*>(QStringLiteral("posModernSplit"));
  const PosModernSplitBounds narrow = posModernSplitBounds(split->width() + 16, true);
  EXPECT_GE(pos->cartWidth(), narrow.cartMin);
  EXPECT_LE(pos->cartWidth(), narrow.cartMax);
  // Below ~421 of working width the bounds would cross; the cart keeps a width and nothing overlaps.
  window_->resize(380, 700);
  test::settleEvents();
  ORVO_WAIT_TRUE(pos->cartPanel()->geometry().left() >= pos->catalogue()->geometry().right());
  EXPECT_GE(pos->cartWidth(), 160);
}

TEST_F(ModernScreen, TheCustomerChipOpensTheModernCustomerPanel) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  PosModernTopBar* bar = pos->topBar();
  ORVO_WAIT_TRUE(bar->chip(QStringLiteral("customer")) && canTakeClick(bar->chip(QStringLiteral("customer"))));
  QTest::mouseClick(bar->chip(QStringLiteral("customer")), Qt::LeftButton);
  ORVO_WAIT_TRUE(test::firstShown<QWidget>(window_.get(), QStringLiteral("modernCustomerPanel")) != nullptr);
  // The panel slides in from the left edge.
  PosSlidePanelFrame* frame = PosSlidePanelFrame::of(test::firstShown<QWidget>(window_.get(), QStringLiteral("modernCustomerPanel")));
  ASSERT_NE(frame, nullptr);
  ORVO_WAIT_TRUE(frame->isSettled());
  EXPECT_EQ(frame->panel()->geometry().left(), 0);
  saveScreenshot(QStringLiteral("modern-customer-panel"));
}

TEST_F(ModernScreen, ChoosingAnOrderTypeThatNeedsATableOpensTheModernTablePanel) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  std::optional<OrderType> dineIn;
  for (const OrderType& type : container().read(posOrderTypesProvider).activeOrderTypes()) {
    if (type.requiresTable && !type.tableSelectionOptional) dineIn = type;
  }
  ASSERT_TRUE(dineIn.has_value());
  PosModernTopBar* bar = pos->topBar();
  // Without a table to choose, the order type is the last chip.
  ORVO_WAIT_TRUE(!bar->chipIds().isEmpty() && bar->chipIds().last() == QStringLiteral("order_type"));
  // The chips scroll sideways when they do not fit.
  bar->findChild<QScrollArea*>(QStringLiteral("posModernChips"))->ensureWidgetVisible(bar->chip(QStringLiteral("order_type")));
  ORVO_WAIT_TRUE(canTakeClick(bar->chip(QStringLiteral("order_type"))));
  QTest::mouseClick(bar->chip(QStringLiteral("order_type")), Qt::LeftButton);
  ORVO_WAIT_TRUE(test::firstShown<QWidget>(window_.get(), QStringLiteral("modernOrderTypePanel")) != nullptr);
  QWidget* row = nullptr;
  ORVO_WAIT_TRUE([&] {
    for (QWidget* r : window_->findChildren<QWidget*>(QStringLiteral("orderTypeRow"))) {
      if (r->isVisible() && r->property("orderTypeId").toString() == dineIn->id) row = r;
    }
    return row != nullptr && canTakeClick(row);
  }());
  QTest::mouseClick(row, Qt::LeftButton);
  ORVO_WAIT_TRUE_FOR(test::firstShown<QWidget>(window_.get(), QStringLiteral("modernTablePanel")) != nullptr, 60000);
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, dineIn->id);
  // The table chip follows the order type.
  ORVO_WAIT_TRUE(bar->chipIds().contains(QStringLiteral("table")));
  saveScreenshot(QStringLiteral("modern-table-panel"));
}

struct MenuAccessCase {
  const char* name;
  std::vector<const char*> keys;
  bool management;
  bool history;
};

class ModernMenuAccess : public test::ModernScreenHarness, public ::testing::WithParamInterface<MenuAccessCase> {};

TEST_P(ModernMenuAccess, EntriesFollowTheUsersAccess) {
  auto& users = backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("branch_users"));
  for (auto& user : users) {
    user["authorization"]["mode"] = "direct";
    user["authorization"]["permission_keys"] = std::vector<std::string>(GetParam().keys.begin(), GetParam().keys.end());
  }
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() ==
                             static_cast<qsizetype>(GetParam().keys.size()),
                     60000);
  ASSERT_TRUE(test::clickWhenReady(pos->topBar()->menuButton()));
  ORVO_WAIT_TRUE(test::firstShown<PosModernSideMenu>(window_.get()) != nullptr);
  PosModernSideMenu* menu = test::firstShown<PosModernSideMenu>(window_.get());
  ORVO_WAIT_EQ(menu->entry(QStringLiteral("posModernMenuManagement"))->isVisibleTo(menu), GetParam().management);
  EXPECT_EQ(menu->entry(QStringLiteral("posModernMenuSalesHistory"))->isVisibleTo(menu), GetParam().history);
  EXPECT_EQ(menu->entry(QStringLiteral("posModernMenuCashierView"))->isVisibleTo(menu), GetParam().history);
  EXPECT_TRUE(menu->navigationCard()->isVisibleTo(menu));  // an empty card when nothing passes
  EXPECT_TRUE(menu->entry(QStringLiteral("posModernMenuSignOut"))->isVisibleTo(menu));
  // The panel stands at the right edge, 340 wide.
  PosSlidePanelFrame* frame = PosSlidePanelFrame::of(menu);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->shownWidth(), 340);
  EXPECT_EQ(frame->handle()->width(), 16);
  EXPECT_GT(frame->panel()->geometry().left(), frame->handle()->geometry().left());
}

INSTANTIATE_TEST_SUITE_P(Keys, ModernMenuAccess,
                         ::testing::Values(MenuAccessCase{"none", {"share.invoice"}, false, false},
                                           MenuAccessCase{"products", {"view.products"}, true, false},
                                           MenuAccessCase{"invoices", {"view.invoice"}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModernScreen, ARSwitchesTheLanguageFromTheOpenMenu) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  ASSERT_TRUE(test::clickWhenReady(pos->topBar()->menuButton(), kRebuildMs));
  ORVO_WAIT_TRUE_FOR(menuReadingIn(QStringLiteral("en")) != nullptr, kRebuildMs) << shownMenus();
  const QPointer<PosModernSideMenu> english = menuReadingIn(QStringLiteral("en"));
  const QPointer<PosSlidePanelFrame> englishFrame = PosSlidePanelFrame::of(english);
  ASSERT_FALSE(englishFrame.isNull());
  ORVO_WAIT_TRUE_FOR(englishFrame && englishFrame->isSettled(), kRebuildMs);
  saveScreenshot(QStringLiteral("modern-menu-en"));
  QStringList switchedTo;  // every language the program switches to from the click on
  QObject recorder;
  QObject::connect(&TranslationLoader::instance(), &TranslationLoader::languageChanged, &recorder,
                   [&switchedTo](const QString& language) { switchedTo << language; });
  ASSERT_TRUE(test::clickWhenReady(english->languageButton(), kRebuildMs));
  ORVO_WAIT_TRUE_FOR(TranslationLoader::instance().language() == QStringLiteral("ar"), kRebuildMs);
  ORVO_WAIT_EQ_FOR(container().read(appSettingsProvider).languageCode, QStringLiteral("ar"), kRebuildMs);
  EXPECT_NE(orvo::tr(QStringLiteral("pos.menu.sign_out")), QStringLiteral("Sign out"));
  // The screen is built again right to left and the menu opens anew over it, built in Arabic, where its
  // button now reads "EN"; the English menu is gone.
  ORVO_WAIT_TRUE_FOR(screen() != nullptr && screen()->layoutDirection() == Qt::RightToLeft, kRebuildMs);
  ORVO_WAIT_TRUE_FOR(menuReadingIn(QStringLiteral("ar")) != nullptr, kRebuildMs) << shownMenus();
  ORVO_WAIT_TRUE_FOR(english.isNull(), kRebuildMs);
  const QPointer<PosModernSideMenu> arabic = menuReadingIn(QStringLiteral("ar"));
  ASSERT_FALSE(arabic.isNull());
  EXPECT_EQ(arabic->layoutDirection(), Qt::RightToLeft);
  const QPointer<PosSlidePanelFrame> frame = PosSlidePanelFrame::of(arabic);
  ASSERT_FALSE(frame.isNull());
  ORVO_WAIT_TRUE_FOR(frame && frame->isSettled(), kRebuildMs);
  // Straight to Arabic: a detour through English would build the screens again without the menu.
  EXPECT_EQ(switchedTo, QStringList{QStringLiteral("ar")});
  saveScreenshot(QStringLiteral("modern-menu-ar"));
}

// The screen is built again for the other language; the cart keeps the width the cashier dragged it to.
TEST_F(ModernScreen, TheDraggedCartKeepsItsWidthAcrossALanguageSwitch) {
  PosModernScreen* pos = openModernScreen(QStringLiteral("en"), {1366, 768});
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_EQ(pos->cartPanel()->width(), 380);
  Q_EMIT pos->splitHandle()->dragUpdated(-90);
  ORVO_WAIT_EQ(pos->cartPanel()->width(), 470);
  const QPointer<PosModernScreen> english(pos);
  spawn(Lifetime::unowned(), [&] { return applyAndPersistLocale(container(), QStringLiteral("ar")); }, "language switch");
  ORVO_WAIT_TRUE_FOR(english.isNull() && screen() != nullptr && screen()->layoutDirection() == Qt::RightToLeft, kRebuildMs);
  ORVO_WAIT_EQ(screen()->cartPanel()->width(), 470);
  EXPECT_EQ(screen()->cartWidth(), 470);
}

TEST_F(ModernScreen, TabsCarryTheirNumberTheLiveLabelAndStopAtTen) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  PosModernOrderTabsBar* tabs = pos->catalogue()->tabsBar();
  ORVO_WAIT_EQ(tabs->chips().size(), 1);
  EXPECT_EQ(tabs->chips().first()->badge(), QStringLiteral("1"));
  EXPECT_EQ(tabs->chips().first()->label(), QStringLiteral("Live"));
  clickCell(plainProductCells(1).front());
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  for (int i = 1; i < PosOrderTabsNotifier::kMaxTabs; ++i) {
    ORVO_WAIT_TRUE(canTakeClick(tabs->addButton()));
    QTest::mouseClick(tabs->addButton(), Qt::LeftButton);
    ORVO_WAIT_EQ(container().read(posOrderTabsProvider).tabs.size(), i + 1);
  }
  ORVO_WAIT_EQ(tabs->chips().size(), 10);
  // The first tab holds the earlier sale's total; the active (last) one is live.
  EXPECT_EQ(tabs->chips().first()->badge(), QStringLiteral("1"));
  EXPECT_TRUE(tabs->chips().first()->label().startsWith(QStringLiteral("SAR ")));
  EXPECT_EQ(tabs->chips().last()->badge(), QStringLiteral("10"));
  EXPECT_EQ(tabs->chips().last()->label(), QStringLiteral("Live"));
  QTest::mouseClick(tabs->addButton(), Qt::LeftButton);
  ORVO_WAIT_TRUE(!toasts().isEmpty() && toasts().last() == QStringLiteral("At most 10 order tabs can be open."));
  EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 10);
}

struct ShotCase {
  const char* language;
  QSize size;
};

class ModernScreenshots : public test::ModernScreenHarness, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ModernScreenshots, ASaleInTheCart) {
  const QString language = QString::fromLatin1(GetParam().language);
  PosModernScreen* pos = openModernScreen(language, GetParam().size);
  ASSERT_NE(pos, nullptr);
  for (int cell : plainProductCells(3)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 3);
  container().notifier(cartProvider).applyCartDiscount(true, 10);
  test::settleEvents();
  QTest::qWait(300);
  // Nothing of the two cards overlaps.
  EXPECT_FALSE(pos->cartPanel()->geometry().intersects(pos->catalogue()->geometry()));
  saveScreenshot(QStringLiteral("modern-%1-%2x%3").arg(language).arg(GetParam().size.width()).arg(GetParam().size.height()));
}

INSTANTIATE_TEST_SUITE_P(Looks, ModernScreenshots,
                         ::testing::Values(ShotCase{"en", {1280, 800}}, ShotCase{"ar", {1280, 800}},
                                           ShotCase{"en", {1024, 600}}, ShotCase{"ar", {1024, 600}}),
                         [](const auto& info) {
                           return std::string(info.param.language) + "_" + std::to_string(info.param.size.width());
                         });

}  // namespace
}  // namespace orvo
