/*
 * Lays out the classic selling page, a toolbar above a cart panel and a product area, and keeps it
 * in step with the providers. User signals become notifier calls, screen routes or
 * PosSellingActions calls; changed provider values come back through the consumer's watches, and a
 * refresh then pushes fresh inputs into the widgets. Search text and mode take a shorter path and
 * filter the grid directly. The cart panel and the product area outlive each rearrangement:
 * buildBody moves them between a resizable split and a stacked column. The prepared product lists
 * must be renewed before a refresh draws from them.
 */
#include "features/pos/screens/pos_classic_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/auth/access_rules.h"
#include "core/layout/pos_layout_scope.h"
#include "core/layout/pos_resizable_split.h"
#include "core/layout/pos_responsive_metrics.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/printing_providers.h"
#include "core/utils/api_json.h"
#include "core/utils/split_payment.h"
#include "core/widgets/global_loader.h"
#include "core/widgets/pos_notifications.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_customer_discount_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/screens/pos_indexed_products.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "features/pos/screens/pos_toolbar_inputs.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_product_entry.h"
#include "features/pos/services/pos_product_entry_dialogs.h"
#include "features/pos/widgets/pos_cart_panel.h"
#include "features/pos/widgets/pos_catalog_empty.h"
#include "features/pos/widgets/pos_catalog_empty_state.h"
#include "features/pos/widgets/pos_category_row.h"
#include "features/pos/widgets/pos_order_tabs_bar.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_search_bar.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "features/pos/widgets/pos_top_toolbar.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// Borrowed from the notifier, so that refreshTabs and addTab test against the same limit.
constexpr int kMaxTabs = PosOrderTabsNotifier::kMaxTabs;

// The cart's draft row can show for some order of this branch: always with the save-draft button, else
// when some choice of order type lets the unpaid bill be printed straight away (no types, none chosen, or
// a type without a table that shows the unpaid bill).
bool draftRowMayShow(const AppSettings& settings, const PosOrderTypesState& orderTypes) {
  // Once some type is chosen, the loop asks about all active types and not about the chosen one,
  // so the answer stays the same while the cashier switches between types. For example, with one
  // type that needs a table and another that prints the unpaid bill without one, the result is
  // true whichever of them is selected.
  if (settings.showSaveDraftWithoutOrderType || !orderTypes.hasConfigured() || !orderTypes.selectedOrderType()) {
    return true;
  }
  for (const OrderType& type : orderTypes.activeOrderTypes()) {
    if (type.showUnpaidBill && !type.requiresTable) return true;
  }
  return false;
}

// Asked anew at each refresh instead of being stored, so a changed language reaches the widgets
// with the next refresh.
QString languageCode() { return TranslationLoader::instance().language(); }

}  // namespace

// Widths 300 to 599 stack the cart above the products; 299 and 600 both give the side-by-side
// split.
bool PosClassicScreen::stacksCart(int windowWidth) { return windowWidth >= 300 && windowWidth < 600; }

// The order of construction matters. The cart panel and the product area must exist before
// buildBody arranges them, and actions_ must exist before the connections that name it and before
// refreshAll, because refreshToolbar and refreshCart dereference it. buildBody may run earlier
// than that since it just requests a refresh and does not perform one.
PosClassicScreen::PosClassicScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posClassicScreen"));
  const AppSettings settings = container_.read(appSettingsProvider);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The floor of 1 keeps a zero width or height out of these first metrics; resizeEvent replaces
  // them with those of the laid-out size.
  scope_ = new PosLayoutScope(PosResponsiveMetrics(std::max(1, width()), std::max(1, height()),
                                                   settings.productCardSizePercent),
                              this);
  outer->addWidget(scope_);
  // The cast is unchecked: it holds as long as PosLayoutScope installs a QVBoxLayout as its own
  // layout.
  auto* column = static_cast<QVBoxLayout*>(scope_->layout());

  toolbar_ = new PosTopToolbar(container_, scope_);
  column->addWidget(toolbar_);
  body_ = new QWidget(scope_);
  body_->setObjectName(QStringLiteral("posClassicBody"));
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  bodyLayout_->setSpacing(0);
  column->addWidget(body_, 1);

  cartPanel_ = new PosCartPanel(container_, body_);
  buildProductArea();
  buildBody();

  actions_ = new PosSellingActions(container_, this, PosSellingActions::Options{});
  // Both refreshes draw on state that lives in actions_ and not in a provider, so the watches
  // further down do not cover it and these signals have to.
  connect(actions_, &PosSellingActions::busyChanged, this, &PosClassicScreen::refreshCart);
  connect(actions_, &PosSellingActions::reprintChanged, this, &PosClassicScreen::refreshToolbar);

  // Toolbar.
  ProviderContainer* c = &container_;
  // The handlers copy c and self by value, as the constructor's locals are gone by the time a
  // signal arrives. self turns null when the screen is destroyed, while c stays a plain pointer,
  // so the container has to outlive the screen.
  const QPointer<PosClassicScreen> self(this);
  connect(toolbar_, &PosTopToolbar::menuRequested, this, &PosClassicScreen::openSideMenu);
  connect(toolbar_, &PosTopToolbar::customerRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->openCustomerSelection(posViewContextOf(self)); },
          "selling.customer");
  });
  connect(toolbar_, &PosTopToolbar::waiterRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->pickWaiter(posViewContextOf(self), c->read(selectedPosWaiterProvider)); },
          "selling.waiter");
  });
  connect(toolbar_, &PosTopToolbar::discountRequested, actions_, &PosSellingActions::openDiscount);
  connect(toolbar_, &PosTopToolbar::transactionsRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->showTransactions(posViewContextOf(self)); },
          "selling.transactions");
  });
  connect(toolbar_, &PosTopToolbar::cashDrawerRequested, actions_, &PosSellingActions::openCashDrawer);
  connect(toolbar_, &PosTopToolbar::lastOrderRequested, actions_, &PosSellingActions::reprintLastOrder);
  connect(toolbar_, &PosTopToolbar::lastKotRequested, actions_, &PosSellingActions::reprintLastKot);
  connect(toolbar_, &PosTopToolbar::orderTypeRequested, actions_, &PosSellingActions::pickOrderType);
  connect(toolbar_, &PosTopToolbar::tableRequested, this, &PosClassicScreen::openTablePicker);
  connect(toolbar_, &PosTopToolbar::clearTableRequested, this,
          [c] { c->notifier(posOrderTypesProvider).clearTableSession(); });
  connect(toolbar_, &PosTopToolbar::openSessionRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->openSession(posViewContextOf(self), *c); },
          "selling.openSession");
  });
  connect(toolbar_, &PosTopToolbar::closeSessionRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->closeSession(posViewContextOf(self), *c); },
          "selling.closeSession");
  });
  connect(toolbar_, &PosTopToolbar::sessionSummaryRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->showSessionSummary(posViewContextOf(self), *c); },
          "selling.sessionSummary");
  });
  connect(toolbar_, &PosTopToolbar::salesSummaryRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->printDailySummary(posViewContextOf(self), *c); },
          "selling.dailySummary");
  });

  // Cart panel.
  connect(cartPanel_, &PosCartPanel::selectLine, this, [c](const QString& id) { c->notifier(cartProvider).selectLine(id); });
  // Line edits go to the cart's notifier by line id; the panel gets the result back as new inputs,
  // through the cart watch and refreshCart.
  connect(cartPanel_, &PosCartPanel::quantityChanged, this,
          [c](const QString& id, double quantity) { c->notifier(cartProvider).updateLineQuantity(id, quantity); });
  connect(cartPanel_, &PosCartPanel::editLine, actions_, &PosSellingActions::editLine);
  connect(cartPanel_, &PosCartPanel::deleteSelected, this, [c] { c->notifier(cartProvider).deleteSelected(); });
  connect(cartPanel_, &PosCartPanel::deleteLine, this, [c](const QString& id) { c->notifier(cartProvider).deleteLine(id); });
  // The capture comes after the void, so that the active tab records the cart as the void left it.
  // In the opposite order the tab would keep the order that was just voided.
  connect(cartPanel_, &PosCartPanel::voidOrder, this, [c] {
    c->notifier(cartProvider).voidOrder();
    c->notifier(posOrderTabsProvider).captureActiveTab();
  });
  connect(cartPanel_, &PosCartPanel::printKot, this, &PosClassicScreen::printKot);
  connect(cartPanel_, &PosCartPanel::printInvoiceChanged, this, [c](bool v) { c->notifier(cartProvider).setPrintInvoice(v); });
  connect(cartPanel_, &PosCartPanel::printKitchenChanged, this, [c](bool v) { c->notifier(cartProvider).setPrintKitchen(v); });
  connect(cartPanel_, &PosCartPanel::openCashDrawerChanged, this,
          [c](bool v) { c->notifier(cartProvider).setOpenCashDrawer(v); });
  connect(cartPanel_, &PosCartPanel::saveDraft, this, &PosClassicScreen::saveDraft);
  connect(cartPanel_, &PosCartPanel::printUnpaidBill, this, &PosClassicScreen::printUnpaidBill);
  connect(cartPanel_, &PosCartPanel::payWithMethod, this, &PosClassicScreen::payWithMethod);
  connect(cartPanel_, &PosCartPanel::openOrder, this, &PosClassicScreen::openOrder);
  connect(cartPanel_, &PosCartPanel::splitPayment, this, &PosClassicScreen::splitPayment);

  connect(scope_, &PosLayoutScope::metricsChanged, this, &PosClassicScreen::applyMetrics);

  // Every watched value rebuilds what shows it on the next turn; the search text and mode re-filter the
  // grid at once (one keystroke, one pass over the prepared index).
  const auto later = [this](const auto&) { scheduleRefresh(); };
  consumer_->watch(appSettingsProvider, [this](const AppSettings& s) {
    // The flag makes this a one-time step: the waiters are watched from the first settings that
    // name the button, and stay watched if the button is removed later. Without it, each further
    // settings change would call watch again.
    if (!watchingWaiters_ && s.buttonBarActions.contains(QStringLiteral("waiter"))) {
      // Loaded while the waiter button is configured.
      watchingWaiters_ = true;
      consumer_->watch(posWaitersProvider, [this](const AsyncValue<QList<PosWaiter>>&) { scheduleRefresh(); });
    }
    searchBar_->followSettings();
    scheduleRefresh();
  });
  consumer_->watch(cartProvider, later);
  consumer_->watch(posCategoriesProvider, later);
  consumer_->watch(selectedPosCategoryIdProvider, later);
  // The prepared lists are renewed at once although the redraw waits, so a keystroke that filters
  // the grid in between already works on the new products.
  consumer_->watch(posAllProductsProvider, [this](const AsyncValue<PosProductList>&) {
    rebuildIndexes();
    scheduleRefresh();
  });
  consumer_->watch(posProductsProvider, [this](const AsyncValue<PosProductList>&) {
    rebuildIndexes();
    scheduleRefresh();
  });
  consumer_->watch(posSessionProvider, later);
  consumer_->watch(posOrderTypesProvider, later);
  consumer_->watch(selectedPosWaiterProvider, later);
  consumer_->watch(selectedPosCustomerProvider, later);
  consumer_->watch(posCustomerDiscountProvider, later);
  consumer_->watch(posPaymentMethodsListProvider, later);
  consumer_->watch(posCatalogSyncProvider, later);
  consumer_->watch(posOrderTabsProvider, later);
  consumer_->watch(effectiveUserAccessProvider, later);
  consumer_->watch(posSearchQueryProvider, [this](const QString&) { refreshProducts(); });
  consumer_->watch(posSearchModeProvider, [this](const ProductSearchMode& mode) {
    searchBar_->setSearchMode(mode);
    refreshProducts();
  });
  // showList draws from the prepared lists, so they are filled before the first refresh.
  rebuildIndexes();
  refreshAll();
}

PosClassicScreen::~PosClassicScreen() {
  // The menu was opened for this screen and its callback leads to this screen's table picker, so
  // an open menu goes when the screen does.
  if (menu_) menu_->close();
}

// Puts five pages into one stack, of which refreshProducts shows one at a time. The search text,
// search mode and category signals only set provider state here; the redraw comes back through the
// watches set up in the constructor.
void PosClassicScreen::buildProductArea() {
  productArea_ = new QWidget(body_);
  productArea_->setObjectName(QStringLiteral("posProductArea"));
  productArea_->setAttribute(Qt::WA_StyledBackground);
  productArea_->setProperty("surface", QStringLiteral("plain"));
  auto* column = new QVBoxLayout(productArea_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabsBar_ = new PosOrderTabsBar;
  searchBar_ = new PosSearchBar(container_, tabsBar_, productArea_);
  column->addWidget(searchBar_);
  ProviderContainer* c = &container_;
  connect(searchBar_, &PosSearchBar::searchModeChanged, this,
          [c](ProductSearchMode mode) { c->notifier(posSearchModeProvider).setState(mode); });
  connect(searchBar_, &PosSearchBar::searchTextChanged, this,
          [c](const QString& text) { c->notifier(posSearchQueryProvider).setState(text); });
  connect(searchBar_, &PosSearchBar::refreshRequested, this, &PosClassicScreen::refreshCatalogue);
  connect(tabsBar_, &PosOrderTabsBar::selectTab, this, [c](const QString& id) { c->notifier(posOrderTabsProvider).selectTab(id); });
  connect(tabsBar_, &PosOrderTabsBar::closeTab, this, [c](const QString& id) { c->notifier(posOrderTabsProvider).closeTab(id); });
  connect(tabsBar_, &PosOrderTabsBar::addTab, this, &PosClassicScreen::addTab);

  content_ = new QStackedWidget(productArea_);
  content_->setObjectName(QStringLiteral("posProductContent"));
  emptyState_ = new PosCatalogEmptyState(content_);
  // The lambda may hold a bare this because this is also the connection's context object: Qt drops
  // the connection when the screen is destroyed.
  connect(emptyState_, &PosCatalogEmptyState::openManagementProducts, this, [c, this] {
    // Read at the click and not while the page is built, so a layout changed in the meantime
    // counts.
    const bool modern = container_.read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;
    spawn(this, [&] { return c->read(posScreenRoutesProvider)->openManagement(posViewContextOf(this), QStringLiteral("products"), true, false, modern); },
          "selling.openProducts");
  });
  hint_ = new PosSearchProductsHint(false, content_);
  loadingPage_ = new QWidget(content_);
  loadingPage_->setObjectName(QStringLiteral("posProductsLoading"));
  auto* loadingLayout = new QVBoxLayout(loadingPage_);
  loadingLayout->addWidget(new BusySpinner(28, tokensOf(this).colors.primary, 3.0, loadingPage_), 0, Qt::AlignCenter);
  errorLabel_ = new QLabel(content_);
  errorLabel_->setTextFormat(Qt::PlainText);  // the back end's message as it is
  errorLabel_->setObjectName(QStringLiteral("posProductsError"));
  errorLabel_->setAlignment(Qt::AlignCenter);
  errorLabel_->setWordWrap(true);
  errorLabel_->setProperty("role", QStringLiteral("muted"));
  gridPage_ = new QWidget(content_);
  auto* gridLayout = new QVBoxLayout(gridPage_);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(0);
  categoryRow_ = new PosCategoryRow(gridPage_);
  grid_ = new PosProductGrid(gridPage_);
  grid_->setEmptyText(orvo::tr(QStringLiteral("pos.catalog.no_products")));
  gridLayout->addWidget(categoryRow_);
  gridLayout->addWidget(grid_, 1);
  // The casts give the braced list a single element type. With mixed pointer types the loop's
  // initializer list could not be deduced and would not compile.
  for (QWidget* page : {static_cast<QWidget*>(emptyState_), static_cast<QWidget*>(hint_), loadingPage_,
                        static_cast<QWidget*>(errorLabel_), gridPage_}) {
    content_->addWidget(page);
  }
  column->addWidget(content_, 1);
  connect(categoryRow_, &PosCategoryRow::categoryChosen, this,
          [c](const PosCategory& category) { c->notifier(selectedPosCategoryIdProvider).setState(category.id); });
  // An absent value, not an empty id, stands for "no category": refreshProducts tests the optional
  // itself and then falls through to the full list.
  connect(grid_, &PosProductGrid::backTapped, this,
          [c] { c->notifier(selectedPosCategoryIdProvider).setState(std::nullopt); });
  connect(grid_, &PosProductGrid::productTapped, this, &PosClassicScreen::tapProduct);
  connect(grid_, &PosProductGrid::productCustomized, this, &PosClassicScreen::customiseProduct);
}

// Runs at construction, on show and on each resize, so it first returns early if the present
// arrangement still fits. Otherwise it takes the panes out, drops the old frame and builds a new
// one around the same two widgets, which therefore keep their connections and contents.
void PosClassicScreen::buildBody() {
  // Stacking goes by the width of the whole window, while the metrics are worked out from the
  // screen's own size.
  const int windowWidth = window() ? window()->width() : width();
  const bool stacked = stacksCart(windowWidth);
  // A split the cashier has not dragged yet follows the page's default cart width.
  const bool untouched = split_ && split_->cartWidth() == splitDefaultWidth_ && !split_->isDragging();
  // A split is kept unless it is undragged and its default has moved. Say it was built at 360 and
  // still stands at 360: metrics that now give 400 rebuild it at 400, whereas a cart dragged to
  // 380 stays at 380. While a drag is under way untouched is false, so the split is not replaced
  // under the cashier's hand.
  if (split_ && !stacked && !stacked_ && !(untouched && scope_->metrics().defaultCartWidth != splitDefaultWidth_)) return;
  if (stackedBody_ && stacked && stacked_) return;
  stacked_ = stacked;
  // Take the two panes out of the old arrangement before it goes.
  cartPanel_->setParent(body_);
  // A Qt widget deletes its children with itself, so a pane left inside the old split or stacked
  // body would be destroyed along with it.
  productArea_->setParent(body_);
  if (split_) {
    bodyLayout_->removeWidget(split_);
    // deleteLater leaves the destruction to the event loop, so the old split does not vanish in
    // the middle of the resize or show event that led here. The pointer is cleared at once, so
    // that the next call does not take the dying split for a current one.
    split_->deleteLater();
    split_ = nullptr;
  }
  if (stackedBody_) {
    bodyLayout_->removeWidget(stackedBody_);
    stackedBody_->deleteLater();
    stackedBody_ = nullptr;
  }
  const PosResponsiveMetrics& m = scope_->metrics();
  if (stacked) {
    stackedBody_ = new QWidget(body_);
    stackedBody_->setObjectName(QStringLiteral("posStackedBody"));
    auto* column = new QVBoxLayout(stackedBody_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    cartPanel_->setParent(stackedBody_);
    // Lifts any width limits the side-by-side arrangement may have left on the panel, so that it
    // can fill the column.
    cartPanel_->setMinimumWidth(0);
    cartPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    cartPanel_->setFixedHeight(qRound(m.mobileCartHeight));
    column->addWidget(cartPanel_);
    auto* divider = new QFrame(stackedBody_);
    divider->setProperty("role", QStringLiteral("stepLine"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    productArea_->setParent(stackedBody_);
    column->addWidget(productArea_, 1);
    bodyLayout_->addWidget(stackedBody_);
  } else {
    // Undoes setFixedHeight from the stacked arrangement, which sets both the minimum and the
    // maximum. Without this the cart would keep its mobile height inside the split.
    cartPanel_->setMinimumHeight(0);
    cartPanel_->setMaximumHeight(QWIDGETSIZE_MAX);
    PosResizableSplit::Options options;
    options.mirrored = container_.read(appSettingsProvider).isRtl();
    options.initialCartWidth = m.defaultCartWidth;
    // Remembered so that a later call can tell an undragged split, whose cart width still equals
    // this value, from one the cashier has adjusted.
    splitDefaultWidth_ = m.defaultCartWidth;
    options.minCartWidth = m.minCartWidth;
    options.maxCartWidthFraction = m.maxCartWidthFraction;
    split_ = new PosResizableSplit(cartPanel_, productArea_, options, body_);
    bodyLayout_->addWidget(split_);
  }
  // Qt hides a widget when its parent changes, and both panes were reparented above.
  cartPanel_->show();
  productArea_->show();
  scheduleRefresh();
}

// Reached through metricsChanged and also directly from resizeEvent. It sets absolute values, so a
// second run with the same metrics ends in the same layout.
void PosClassicScreen::applyMetrics() {
  const PosResponsiveMetrics& m = scope_->metrics();
  grid_->setTileWidth(m.productTileWidth);
  searchBar_->applyMetrics();
  // Only the stacked arrangement fixes the height; in the split the limits that buildBody lifted
  // have to stay lifted.
  if (stacked_) cartPanel_->setFixedHeight(qRound(m.mobileCartHeight));
  scheduleRefresh();
}

void PosClassicScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const AppSettings settings = container_.read(appSettingsProvider);
  // The metrics come first because buildBody takes the cart widths from the scope; applyMetrics
  // comes last because it depends on stacked_, which buildBody may just have changed.
  scope_->setMetrics(PosResponsiveMetrics(width(), height(), settings.productCardSizePercent));
  buildBody();
  applyMetrics();
}

void PosClassicScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The constructor may have run before the screen stood in its final window, so the window's
  // width is checked again here. If nothing has changed, buildBody returns early.
  buildBody();
}

void PosClassicScreen::scheduleRefresh() { refresh_.request(); }

void PosClassicScreen::refreshAll() {
  refreshToolbar();
  refreshCart();
  refreshTabs();
  refreshProducts();
}

void PosClassicScreen::rebuildIndexes() {
  followIndexedProducts(container_.read(posAllProductsProvider), allProducts_);
  followIndexedProducts(container_.read(posProductsProvider), categoryProducts_);
  // refreshProducts only compares this address. A new list could be allocated where the old one
  // was and pass for it, so the address is forgotten here and the next pass that shows a list
  // hands it over in full.
  gridSource_ = nullptr;  // the grid takes the new list on the next refresh
}

// Assembles a complete set of inputs on each call. A field not filled here goes to the toolbar
// with its default value, so a new input has to be added here as well.
void PosClassicScreen::refreshToolbar() {
  const PosSessionState session = container_.read(posSessionProvider);
  const PosResponsiveMetrics& m = scope_->metrics();
  PosTopToolbarInputs in;
  fillPosToolbarOrderInputs(in, container_, *actions_);
  in.sessionInfo = session.info;
  in.sessionBusy = session.isLoading;
  in.enabledActions = posEnabledToolbarActions(container_.read(appSettingsProvider),
                                               canSell(container_.read(effectiveUserAccessProvider)));
  in.showMainButtons = m.showMainToolbarButtons;
  in.toolbarHeight = m.toolbarHeight;
  in.toolbarIconSize = m.toolbarIconSize;
  toolbar_->setInputs(in);
}

void PosClassicScreen::refreshCart() {
  const AppSettings settings = container_.read(appSettingsProvider);
  const CartState cart = container_.read(cartProvider);
  const std::optional<MgmtCustomer> customer = container_.read(selectedPosCustomerProvider);
  const PosOrderTypesState orderTypes = container_.read(posOrderTypesProvider);
  PosCartPanelInputs in;
  in.lines = cart.lines;
  in.selectedLineId = cart.selectedLineId;
  in.customer = customer;
  in.customerName = customer ? customer->name : QString();
  // Depends on the arrangement, which is one reason why buildBody ends by requesting a refresh.
  in.showHeader = !stacked_;
  in.cartDiscountPercent = cart.cartDiscountPercent;
  in.cartDiscountAmount = cart.cartDiscountAmount;
  in.printInvoice = cart.printInvoice;
  in.printKitchen = cart.printKitchen;
  in.openCashDrawer = cart.openCashDrawer;
  in.receiptJobEnabled = isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kReceipt));
  in.kitchenJobEnabled = isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kKitchenTicket));
  in.cashDrawerConfigured = anyReceiptJobOpensDrawer(settings);
  in.paymentMethods = container_.read(posPaymentMethodsListProvider);
  in.hasActiveDraft = orderTypes.hasActiveDraft();
  in.checkoutBusy = actions_->checkoutBusy();
  in.busyAction = actions_->busyAction();
  in.showSaveDraft = settings.showSaveDraftWithoutOrderType;
  in.showDirectUnpaidBillPrint = orderTypes.showDirectUnpaidBillPrint();
  // Copies a field set a few lines up, so kitchenJobEnabled has to be filled first.
  in.canPrintKot = in.kitchenJobEnabled;
  in.canPrintUnpaidBill = orderTypes.showUnpaidBillActions();
  // The flags above go by the order as it stands; this one asks whether the draft row could appear
  // at all, and can be true while the row itself is absent.
  in.keepDraftRowRoom = draftRowMayShow(settings, orderTypes);
  in.languageCode = languageCode();
  cartPanel_->setInputs(in);
}

void PosClassicScreen::refreshTabs() {
  const PosOrderTabsState tabs = container_.read(posOrderTabsProvider);
  // The last argument tells the bar whether one more tab fits: true at one below the limit, false
  // at the limit.
  tabsBar_->setTabs(tabs.tabs, tabs.activeTabId, tabs.tabs.size() < kMaxTabs);
  searchBar_->setTabCount(static_cast<int>(tabs.tabs.size()));
}

// Shows the first page that matches, so the order of the tests is the rule. Search beats a chosen
// category, and both go on showing their products while a sync runs; only the unfiltered list
// gives way to the spinner. Failed or missing categories come before all three, search results
// included.
void PosClassicScreen::refreshProducts() {
  const AppSettings settings = container_.read(appSettingsProvider);
  const QString query = container_.read(posSearchQueryProvider);
  const ProductSearchMode mode = container_.read(posSearchModeProvider);
  const std::optional<QString> category = container_.read(selectedPosCategoryIdProvider);
  const PosCatalogSyncState sync = container_.read(posCatalogSyncProvider);
  const AsyncValue<PosProductList> all = container_.read(posAllProductsProvider);
  searchBar_->setSyncing(sync.isSyncing);
  // The typed text comes back to the bar from the provider, so the bar also follows a query that
  // was changed elsewhere.
  searchBar_->setText(query);
  grid_->setLanguage(languageCode());
  emptyState_->setCanOpenManagement(
      UserAccessWidgetRef{container_.read(effectiveUserAccessProvider)}.canAccessManagementNav());

  const auto showPage = [this](ProductView view, QWidget* page) {
    // Recorded even if the page stays the same, because several views share a page: loading and
    // syncing use the spinner, while search results, a category and the full list use the grid.
    view_ = view;
    if (content_->currentWidget() != page) content_->setCurrentWidget(page);
  };
  const auto showList = [this, &query, mode, &showPage](const AsyncValue<PosProductList>& list,
                                                        const std::optional<PosProductList>& held, ProductView view,
                                                        bool back) {
    // An error takes over only when there is no value. If a reload fails while earlier products
    // are still held, they stay on show.
    if (!list.hasValue() && list.hasError()) {
      errorLabel_->setText(ApiJson::messageFor(list.error()));
      showPage(ProductView::error, errorLabel_);
      return;
    }
    if (!list.hasValue()) {
      showPage(ProductView::loading, loadingPage_);
      return;
    }
    const PosProductList products = held.value_or(PosProductList());
    // Stays without a value for a blank query, meaning no filter. That differs from an empty
    // vector, which says that the search ran and matched nothing.
    std::optional<std::vector<std::size_t>> shown;
    if (!query.trimmed().isEmpty()) shown = products.searchIndex().matching(query, mode);
    grid_->setBackTile(back);
    // Compares the address of the product vector, not its contents, so copies of a PosProductList
    // have to share that vector. For the same list just the filter is replaced, and a keystroke
    // does not hand over the whole catalogue again. Without a held list the address would belong
    // to the local fallback, so gridSource_ stays null and the next pass sets the products anew.
    if (gridSource_ != &products.products() || !held) {
      gridSource_ = held ? &products.products() : nullptr;
      grid_->setProducts(products.shared(), std::move(shown));
    } else {
      grid_->setShown(std::move(shown));
    }
    showPage(view, gridPage_);
  };

  // Tested before the search hint, which would otherwise invite the cashier to search a catalogue
  // that has nothing in it.
  if (isPosCatalogEmpty(all, query, category, sync)) {
    showPage(ProductView::emptyCatalogue, emptyState_);
    return;
  }
  // The query is trimmed here as in the other tests, so a query of spaces alone counts as no
  // search and still shows the hint.
  if (settings.hideProductsUntilSearch && query.trimmed().isEmpty()) {
    showPage(ProductView::searchHint, hint_);
    return;
  }
  const AsyncValue<std::vector<PosCategory>> categories = container_.read(posCategoriesProvider);
  // As with the products, categories already held outweigh a later error.
  if (!categories.hasValue() && categories.hasError()) {
    errorLabel_->setText(ApiJson::messageFor(categories.error()));
    showPage(ProductView::error, errorLabel_);
    return;
  }
  if (!categories.hasValue()) {
    showPage(ProductView::loading, loadingPage_);
    return;
  }
  if (!query.trimmed().isEmpty()) {
    categoryRow_->setVisible(false);
    showList(all, allProducts_, ProductView::searchResults, false);
    return;
  }
  if (category) {
    categoryRow_->setVisible(false);
    // The last argument asks for the back tile: the category row is hidden in this view, and
    // tapping the tile clears the category.
    showList(container_.read(posProductsProvider), categoryProducts_, ProductView::category, true);
    return;
  }
  // Reached with neither a search nor a category, so a running sync hides just the full list.
  if (sync.isSyncing) {
    showPage(ProductView::syncing, loadingPage_);
    return;
  }
  categoryRow_->setLanguage(languageCode());
  categoryRow_->setCategories(categories.value());
  showList(all, allProducts_, ProductView::allProducts, false);
}

// --- actions ---

void PosClassicScreen::openSideMenu() {
  // One menu at a time: a further request while it is open does nothing.
  if (sideMenu()) return;
  const QPointer<PosClassicScreen> self(this);
  // The menu keeps this callback, so it goes through the QPointer to find out whether the screen
  // still exists.
  menu_ = PosSideMenu::open(container_, this, [self] {
    if (self) self->openTablePicker();
  });
}

void PosClassicScreen::tapProduct(const Product& product) {
  // Taps are dropped during a checkout, so that the cart does not change under an order being
  // paid. customiseProduct keeps the same rule.
  if (actions_->checkoutBusy()) return;
  actions_->calmKeyboard();
  spawn(container_, [&] { return quickAddPosProduct(posViewContextOf(this), container_, product); }, "selling.tapProduct");
}

void PosClassicScreen::customiseProduct(const Product& product) {
  if (actions_->checkoutBusy()) return;
  actions_->calmKeyboard();
  spawn(container_, [&] { return addPosProductViaCustomizeDialog(posViewContextOf(this), container_, product); },
        "selling.customiseProduct");
}

void PosClassicScreen::addTab() {
  const PosOrderTabsState tabs = container_.read(posOrderTabsProvider);
  // The limit is tested again here, apart from the flag given to the tab bar, so a request that
  // arrives at the limit gets a message and no new tab.
  if (tabs.tabs.size() < kMaxTabs) {
    container_.notifier(posOrderTabsProvider).addTab();
  } else {
    showPosNotification(this, orvo::tr(QStringLiteral("pos.tabs.max_reached"), {{QStringLiteral("count"), QStringLiteral("10")}}));
  }
}

void PosClassicScreen::refreshCatalogue() { actions_->refreshCatalogue(); }

void PosClassicScreen::openTablePicker() { actions_->openTablePicker(); }

// These forward to actions_, which holds the checkout's busy state; a change in it returns through
// busyChanged to refreshCart.
void PosClassicScreen::payWithMethod(const QString& methodKey) { actions_->payWithMethod(methodKey); }
void PosClassicScreen::openOrder() { actions_->openOrder(); }
void PosClassicScreen::splitPayment() { actions_->splitPayment(); }
void PosClassicScreen::saveDraft() { actions_->saveDraft(); }
void PosClassicScreen::printUnpaidBill() { actions_->printUnpaidBill(); }
void PosClassicScreen::printKot() { actions_->printKot(); }
// Needs actions_, so it may be called only after the constructor has created it.
bool PosClassicScreen::checkoutBusy() const { return actions_->checkoutBusy(); }
std::optional<QString> PosClassicScreen::busyAction() const { return actions_->busyAction(); }

}  // namespace orvo
