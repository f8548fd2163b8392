/*
 * Runs selling on a phone: a header that flips between icons and a search field, category chips, a
 * stacked product area and a checkout bar. The screen reads cart, catalogue, search text and
 * settings from providers; most changes go through scheduleRefresh to refreshAll, while a new
 * search text redraws chips and products directly. Taps write to providers or start flows, and
 * payment runs from the cart sheet, by way of a table picker if one is needed, to the checkout
 * sheet and into actions_. The flows hold a guarded pointer and test it after each wait, because
 * the screen may be gone by then.
 */
#include "features/pos/phone/pos_mobile_screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

#include "core/providers/global_providers.h"
#include "core/repositories/catalog_names.h"
#include "core/repositories/pos_recent_invoices_repository.h"
#include "core/services/session_storage.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/utils/money.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/phone/pos_mobile_cart_sheet.h"
#include "features/pos/phone/pos_mobile_checkout_sheet.h"
#include "features/pos/phone/pos_mobile_rules.h"
#include "features/pos/modern/pos_modern_sideways_scroll.h"
#include "features/pos/phone/pos_mobile_theme.h"
#include "features/pos/phone/pos_mobile_customer_sheet.h"
#include "features/pos/phone/pos_mobile_sheet_parts.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/realtime/pos_route_observer.h"
#include "features/pos/screens/pos_indexed_products.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "features/pos/services/pos_barcode_scan_queue.h"
#include "features/pos/services/pos_barcode_search_focus_controller.h"
#include "features/pos/services/pos_product_entry.h"
#include "features/pos/session_ui/pos_session_nav_section.h"
#include "features/pos/widgets/pos_catalog_empty.h"
#include "features/pos/widgets/pos_catalog_empty_state.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_search_bar.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

constexpr int kHeaderButton = 36;
constexpr int kChipStrip = 44;

QString phoneLanguage() { return TranslationLoader::instance().language(); }

PosTileButton* squareButton(const QString& name, LineIcon icon, QWidget* parent) {
  return mobileIconButton(name, icon, 20, kHeaderButton, PosTone::plain, parent);
}

// Both ids must hold something besides blanks; otherwise there is no scope, and printLastFlow goes
// on without the local cache.
std::optional<CatalogScope> scopeOfSession(const SessionStorage& session) {
  const QString company = session.companyId().value_or(QString()).trimmed();
  const QString branch = session.branchId().value_or(QString()).trimmed();
  if (company.isEmpty() || branch.isEmpty()) return std::nullopt;
  return CatalogScope{company, branch};
}

}  // namespace

// --- checkout bar ---

PosMobileCheckoutBar::PosMobileCheckoutBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("posMobileCheckoutBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(10);
  cartTile_ =
      mobileIconButton(QStringLiteral("posMobileCartTile"), LineIcon::shoppingBag, 22, 44, PosTone::plain, this);
  row->addWidget(cartTile_);
  // The badge is a child of the tile but in no layout, so setInputs has to size and place it by
  // hand.
  badge_ = new QLabel(cartTile_);
  badge_->setObjectName(QStringLiteral("posMobileCartBadge"));
  badge_->setProperty("role", QStringLiteral("countBadge"));
  badge_->setAlignment(Qt::AlignCenter);
  badge_->setMinimumSize(18, 18);
  badge_->hide();
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("posMobileTotal"));
  QFont big = total_->font();
  big.setPixelSize(20);
  big.setBold(true);
  total_->setFont(big);
  row->addWidget(total_, 1);
  checkout_ = new PosTileButton(this);
  checkout_->setObjectName(QStringLiteral("posMobileCheckout"));
  checkout_->setTone(PosTone::success);
  checkout_->setBold(true);
  checkout_->setMaxLines(2);
  checkout_->setCornerRadius(PosMobileTheme::kBorderRadius);
  checkout_->setPadding(14, 4, 4);
  checkout_->setMinimumSize(140, 44);
  row->addWidget(checkout_);
  connect(cartTile_, &PosTileButton::tapped, this, &PosMobileCheckoutBar::cartTapped);
  connect(checkout_, &PosTileButton::tapped, this, &PosMobileCheckoutBar::checkoutTapped);
}

// The bar reads no provider itself; refreshAll hands it the amount due, the counted items and the
// busy state on each pass.
void PosMobileCheckoutBar::setInputs(double total, int itemCount, bool busy) {
  total_->setText(posMobileMoney(total));
  checkout_->setLabel(orvo::tr(QStringLiteral("pos.mobile.checkout")) + QLatin1Char('\n') +
                      orvo::tr(QStringLiteral("pos.mobile.items_count"), {{QStringLiteral("count"), QString::number(itemCount)}}));
  checkout_->setBusy(busy);
  badge_->setVisible(itemCount > 0);
  badge_->setText(QString::number(itemCount));
  badge_->adjustSize();
  // The badge is never narrower than it is high and grows with the digits. On a tile 44 wide, a
  // badge of 18 gets x = 44 - 18 + 2 = 28 and y = -2, so it sits over the top right corner; a
  // badge of 26 starts at 20 and ends at the same edge.
  const int side = std::max(18, badge_->width());
  badge_->setGeometry(cartTile_->width() - side + 2, -2, side, 18);
}

void PosMobileCheckoutBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The colours are looked up at each paint instead of being kept, so a repaint is enough to show
  // changed ones.
  p.fillRect(rect(), tokensOf(this).colors.surface);
  p.setPen(tokensOf(this).colors.border);
  p.drawLine(0, 0, width(), 0);
}

// --- screen ---

PosMobileScreen::PosMobileScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posMobileScreen"));
  PosSellingActions::Options options;
  // The run stays busy until its result and the SMS offer after it have shown.
  options.resultHoldsRun = true;
  // Has to exist before buildHeader runs, which connects the refresh button directly to it.
  actions_ = new PosSellingActions(container_, this, options);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Also creates search_, which the focus keeper further down takes as a plain pointer, so the
  // header comes before the keeper.
  column->addWidget(buildHeader());

  const SidewaysRow chips = sidewaysRow(this);
  chipScroll_ = chips.scroll;
  chipRow_ = chips.row;
  chipLayout_ = chips.layout;
  chipScroll_->setObjectName(QStringLiteral("posMobileCategoryChips"));
  chipScroll_->setFixedHeight(kChipStrip);
  chipLayout_->setContentsMargins(8, 6, 8, 6);
  chipLayout_->setSpacing(6);
  column->addWidget(chipScroll_);
  // An empty strip as high as the chips. refreshChips shows it while the categories load, so that
  // the product area does not jump when the chips arrive.
  chipBlank_ = new QWidget(this);
  chipBlank_->setFixedHeight(kChipStrip);
  chipBlank_->hide();
  column->addWidget(chipBlank_);
  column->addSpacing(4);

  content_ = new QStackedWidget(this);
  content_->setObjectName(QStringLiteral("posMobileProductArea"));
  empty_ = new PosCatalogEmptyState(content_);
  hint_ = new PosSearchProductsHint(false, content_);
  gridSpinner_ = new QWidget(content_);
  gridSpinner_->setObjectName(QStringLiteral("posMobileGridLoading"));
  auto* spinnerColumn = new QVBoxLayout(gridSpinner_);
  spinnerColumn->addWidget(new BusySpinner(28, tokensOf(this).colors.primary, 3.0, gridSpinner_), 0, Qt::AlignCenter);
  grid_ = new PosProductGrid(content_);
  grid_->setObjectName(QStringLiteral("posMobileGrid"));
  grid_->setPhoneGrid(true);
  grid_->setEmptyText(orvo::tr(QStringLiteral("pos.catalog.no_products")));
  // The pages are switched by pointer in refreshProducts, so their order in the stack carries no
  // meaning.
  for (QWidget* page : {static_cast<QWidget*>(empty_), static_cast<QWidget*>(hint_), gridSpinner_,
                        static_cast<QWidget*>(grid_)}) {
    content_->addWidget(page);
  }
  column->addWidget(content_, 1);

  bar_ = new PosMobileCheckoutBar(this);
  column->addWidget(bar_);

  ProviderContainer* c = &container_;
  // The lambdas below test this guarded pointer, since a callback or a spawned task may get its
  // turn when the screen is already gone.
  const QPointer<PosMobileScreen> self(this);
  connect(grid_, &PosProductGrid::productTapped, this, &PosMobileScreen::tapProduct);
  connect(grid_, &PosProductGrid::productCustomized, this, &PosMobileScreen::customiseProduct);
  // Both open the cart sheet: every phone checkout passes through it.
  connect(bar_, &PosMobileCheckoutBar::cartTapped, this, &PosMobileScreen::openCartSheet);
  connect(bar_, &PosMobileCheckoutBar::checkoutTapped, this, &PosMobileScreen::openCartSheet);
  connect(empty_, &PosCatalogEmptyState::openManagementProducts, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->openManagement(posViewContextOf(self), QStringLiteral("products"), true, false, false); },
          "selling.openProducts");
  });
  connect(actions_, &PosSellingActions::busyChanged, this, &PosMobileScreen::scheduleRefresh);
  connect(actions_, &PosSellingActions::focusWanted, this, &PosMobileScreen::ensureBarcodeSearchReady);

  // The keeper gets functions instead of values, so the scanner switch and the window are looked
  // up at the time of use. A switch turned in the settings therefore needs no new keeper.
  focusKeeper_ = new PosBarcodeSearchFocusController(
      search_, [c] { return c->read(appSettingsProvider).barcodeScannerEnabled; }, [self] { return !self.isNull(); },
      [self]() -> QWidget* { return self ? self->window() : nullptr; }, this);
  scanQueue_ = new PosBarcodeScanQueue(posViewContextOf(this), container_, false, this);
  connect(scanQueue_, &PosBarcodeScanQueue::scanFinished, this, [self] {
    if (!self) return;
    // clear() reaches the provider through textChanged only if the field held text. The explicit
    // reset on the next line also removes a query that stands in the provider alone.
    self->search_->clear();
    self->container_.notifier(posSearchQueryProvider).setState(QString());
    self->ensureBarcodeSearchReady(40);
  });
  focusKeeper_->attach();

  // Takes the value of whichever provider changed and ignores it, because refreshAll reads all it
  // needs anew.
  const auto later = [this](const auto&) { scheduleRefresh(); };
  consumer_->watch(appSettingsProvider, later);
  consumer_->watch(cartProvider, later);
  consumer_->watch(posCategoriesProvider, later);
  consumer_->watch(selectedPosCategoryIdProvider, later);
  // The indexes are rebuilt at once and not with the scheduled refresh: a search text that changes
  // in between already calls refreshProducts, which reads them.
  consumer_->watch(posAllProductsProvider, [this](const AsyncValue<PosProductList>&) {
    rebuildIndexes();
    scheduleRefresh();
  });
  consumer_->watch(posProductsProvider, [this](const AsyncValue<PosProductList>&) {
    rebuildIndexes();
    scheduleRefresh();
  });
  consumer_->watch(posCatalogSyncProvider, later);
  consumer_->watch(posSessionProvider, later);
  consumer_->watch(effectiveUserAccessProvider, later);
  // A new search text redraws only what depends on it and does not wait for the scheduled refresh.
  // The chips belong to it because hideProductsUntilSearch hides them for a blank query.
  consumer_->watch(posSearchQueryProvider, [this](const QString&) {
    refreshChips();
    refreshProducts();
  });
  consumer_->watch(posSearchModeProvider, later);

  // Coming back from another application can leave the field without focus. Outside scanner mode
  // the call has no effect.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState state) {
    if (self && state == Qt::ApplicationActive) self->ensureBarcodeSearchReady(80);
  });
  // Back from a sheet, dialog or page over the screen: the scanner focus returns.
  posRouteObserver().subscribe(this, [self] {
    if (self) self->ensureBarcodeSearchReady(80);
  });
  afterFirstFrame(this, [self, c] {
    if (!self) return;
    // Serves "print last"; not waited for.
    spawn(self.data(), [&] { return c->notifier(posTransactionsProvider).load(); }, "phone.transactions");
    self->ensureBarcodeSearchReady();
  });
  // The watchers above report changes, so the first state is drawn here. The indexes come first,
  // as refreshAll reads them in refreshProducts.
  rebuildIndexes();
  refreshAll();
}

PosMobileScreen::~PosMobileScreen() {
  // The subscription was made with this screen as its key, so it has to go before the object does.
  posRouteObserver().unsubscribe(this);
  if (menu_) menu_->close();
  focusKeeper_->detach();
}

// Builds both header rows into one stack, of which setSearchVisible shows one at a time, and
// connects their buttons. Called once, from the constructor; the object names given here are what
// headerButton searches for.
QWidget* PosMobileScreen::buildHeader() {
  auto* header = new PosMobileSurface(this);
  header->setObjectName(QStringLiteral("posMobileHeader"));
  auto* outer = new QVBoxLayout(header);
  outer->setContentsMargins(8, 6, 8, 6);
  headerRows_ = new QStackedWidget(header);
  // Both rows share the fixed height of 36 + 12 = 48, so flipping between them does not move what
  // lies below.
  headerRows_->setFixedHeight(kHeaderButton + 12);
  outer->addWidget(headerRows_);
  ProviderContainer* c = &container_;
  const QPointer<PosMobileScreen> self(this);

  // The icon row.
  iconRow_ = new QWidget(headerRows_);
  auto* row = new QHBoxLayout(iconRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  PosTileButton* scanner = squareButton(QStringLiteral("posMobileScanner"), LineIcon::scanner, iconRow_);
  row->addWidget(scanner);
  session_ = PosSessionNavSection::forSellingScreen(container_, false, false, iconRow_);
  session_->setObjectName(QStringLiteral("posMobileSession"));
  row->addWidget(session_, 1);
  // The bell is optional: when the factory gives null, the row simply goes without it.
  if (QWidget* bell = c->read(posScreenWidgetsProvider)->waiterCallBell(container_, 36, 36, 20, iconRow_)) {
    row->addWidget(bell);
  }
  auto* buttonsScroll = new QScrollArea(iconRow_);
  buttonsScroll->setFrameShape(QFrame::NoFrame);
  buttonsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  buttonsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  buttonsScroll->setWidgetResizable(true);
  scrollSidewaysWithWheel(buttonsScroll);
  auto* buttons = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(4);
  PosTileButton* closeSession = squareButton(QStringLiteral("posMobileCloseSession"), LineIcon::logout, buttons);
  PosTileButton* searchButton = squareButton(QStringLiteral("posMobileSearch"), LineIcon::search, buttons);
  PosTileButton* refresh = squareButton(QStringLiteral("posMobileRefresh"), LineIcon::refresh, buttons);
  PosTileButton* print = squareButton(QStringLiteral("posMobilePrint"), LineIcon::printer, buttons);
  PosTileButton* invoices = squareButton(QStringLiteral("posMobileInvoices"), LineIcon::receipt, buttons);
  PosTileButton* menu = squareButton(QStringLiteral("posMobileMenu"), LineIcon::menu, buttons);
  for (PosTileButton* b : {closeSession, searchButton, refresh, print, invoices, menu}) buttonRow->addWidget(b);
  buttonsScroll->setWidget(buttons);
  buttonsScroll->viewport()->setAutoFillBackground(false);
  buttons->setAutoFillBackground(false);
  // Six buttons of 36 and five gaps of 4 make 236, plus 2 to spare: the area never takes more than
  // 238. On a narrower phone it shrinks and the buttons scroll sideways, with no bar shown. A
  // further button needs a new sum here.
  buttonsScroll->setMaximumWidth(6 * kHeaderButton + 5 * 4 + 2);
  buttonsScroll->setFixedHeight(kHeaderButton);
  row->addWidget(buttonsScroll);
  headerRows_->addWidget(iconRow_);

  // The search row.
  searchRow_ = new QWidget(headerRows_);
  auto* searchLayout = new QHBoxLayout(searchRow_);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->setSpacing(6);
  search_ = new QLineEdit(searchRow_);
  search_->setObjectName(QStringLiteral("posMobileSearchField"));
  search_->setFixedHeight(kHeaderButton);
  // Lets eventFilter see presses on the field before the field handles them.
  search_->installEventFilter(this);
  searchLayout->addWidget(search_, 1);
  PosTileButton* closeSearch = squareButton(QStringLiteral("posMobileSearchClose"), LineIcon::close, searchRow_);
  searchLayout->addWidget(closeSearch);
  // In scanner mode the search row stays for good: the menu (tables, settings, pages) is reached from it.
  PosTileButton* searchMenu = squareButton(QStringLiteral("posMobileSearchMenu"), LineIcon::menu, searchRow_);
  searchMenu->setTooltipText(orvo::tr(QStringLiteral("pos.menu.open")));
  searchLayout->addWidget(searchMenu);
  headerRows_->addWidget(searchRow_);

  connect(scanner, &PosTileButton::tapped, this, [self, c] {
    if (!self) return;
    self->setSearchVisible(true);
    // The focus is set one turn of the event loop later, when the tap and the switch of rows have
    // been dealt with. The screen is tested again because it may go in that turn.
    QTimer::singleShot(0, self, [self, c] {
      if (!self) return;
      self->search_->setFocus();
      // Without a scanner the cashier types by hand, so the keyboard is allowed along with the
      // focus. In scanner mode it takes a press on the field, seen by eventFilter.
      if (!c->read(appSettingsProvider).barcodeScannerEnabled) PosSoftKeyboard::allowIme(self->search_);
    });
  });
  connect(closeSession, &PosTileButton::tapped, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->closeSession(posViewContextOf(self), *c); },
          "phone.closeSession");
  });
  connect(searchButton, &PosTileButton::tapped, this, [self] {
    if (!self) return;
    // In scanner mode ensureBarcodeSearchReady covers both steps, showing the row and leaving the
    // focus to the keeper, so the plain path below is not taken.
    if (self->scannerMode()) {
      self->ensureBarcodeSearchReady();
      return;
    }
    self->setSearchVisible(true);
    QTimer::singleShot(0, self, [self] {
      if (self) self->search_->setFocus();
    });
  });
  connect(refresh, &PosTileButton::tapped, actions_, &PosSellingActions::refreshCatalogue);
  connect(print, &PosTileButton::tapped, this, &PosMobileScreen::printLastInvoice);
  connect(invoices, &PosTileButton::tapped, this, &PosMobileScreen::openTransactions);
  connect(menu, &PosTileButton::tapped, this, &PosMobileScreen::openMenu);
  connect(closeSearch, &PosTileButton::tapped, this, &PosMobileScreen::closeSearch);
  connect(searchMenu, &PosTileButton::tapped, this, &PosMobileScreen::openMenu);
  connect(search_, &QLineEdit::textChanged, this, [c](const QString& text) {
    // The comparison ends the round trip between field and provider: refreshHeader writes the
    // provider's text into the field, which emits textChanged with the very text the provider
    // holds.
    if (c->read(posSearchQueryProvider) != text) c->notifier(posSearchQueryProvider).setState(text);
  });
  connect(search_, &QLineEdit::returnPressed, this, [self] {
    if (self) self->submitBarcode(self->search_->text());
  });
  return header;
}

void PosMobileScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tokensOf(this).colors.background);
}

// Read from the settings on each call, so there is no copy to keep in step with the switch.
bool PosMobileScreen::scannerMode() const { return container_.read(appSettingsProvider).barcodeScannerEnabled; }

bool PosMobileScreen::eventFilter(QObject* watched, QEvent* event) {
  // Only a press allows the keyboard here, not a focus set by the program. The event is passed on
  // afterwards, so the field still places its cursor.
  if (watched == search_ && event->type() == QEvent::MouseButtonPress) PosSoftKeyboard::allowIme(search_);
  return QWidget::eventFilter(watched, event);
}

// Searches all descendants by object name and gives null for an unknown one. refreshHeader uses
// the result without a test, so the names there must match those in buildHeader.
PosTileButton* PosMobileScreen::headerButton(const QString& name) const { return findChild<PosTileButton*>(name); }

// An empty id stands for the chip of all categories, which carries the bare name without a suffix.
// Null when there is no such chip.
PosTileButton* PosMobileScreen::categoryChip(const QString& id) const {
  return chipRow_->findChild<PosTileButton*>(id.isEmpty() ? QStringLiteral("posMobileChip") : QStringLiteral("posMobileChip_") + id);
}

// Asks for the strip's own hidden flag. isVisible() would also be false whenever the screen around
// it is not shown.
bool PosMobileScreen::categoryStripShown() const { return !chipScroll_->isHidden(); }

QString PosMobileScreen::productPage() const {
  QWidget* page = content_->currentWidget();
  if (page == empty_) return QStringLiteral("empty");
  if (page == hint_) return QStringLiteral("hint");
  if (page == gridSpinner_) return QStringLiteral("loading");
  return QStringLiteral("grid");
}

// The only place that changes the flag and the shown row, and it changes them together.
// refreshHeader and ensureBarcodeSearchReady go by the flag alone, so flipping the stack elsewhere
// would mislead them.
void PosMobileScreen::setSearchVisible(bool visible) {
  searchVisible_ = visible;
  headerRows_->setCurrentWidget(visible ? searchRow_ : iconRow_);
}

void PosMobileScreen::closeSearch() {
  search_->clear();
  container_.notifier(posSearchQueryProvider).setState(QString());
  if (scannerMode()) {
    // The row stays in scanner mode: only its text goes.
    ensureBarcodeSearchReady();
    return;
  }
  setSearchVisible(false);
  spawn(this, [&] { return PosSoftKeyboard::hide(); }, "phone.keyboard");
}

// Callers need not check the mode, since outside scanner mode nothing happens. The row is shown
// before the focus is asked for, because the field lies in it; the delay is left to the keeper.
void PosMobileScreen::ensureBarcodeSearchReady(int delayMs) {
  if (!scannerMode()) return;
  if (!searchVisible_) setSearchVisible(true);
  focusKeeper_->requestFocus(delayMs);
}

void PosMobileScreen::scheduleRefresh() { refresh_.request(); }

// Redraws everything from the current provider values. It takes no account of what changed, so it
// can run for any reason once the widgets exist.
void PosMobileScreen::refreshAll() {
  refreshHeader();
  refreshChips();
  refreshProducts();
  const CartState cart = container_.read(cartProvider);
  bar_->setInputs(cartAmountDue(cart.lines, cart.cartDiscountAmount, cart.cartDiscountPercent),
                  posMobileItemCount(cart.lines), actions_->checkoutBusy());
}

void PosMobileScreen::refreshHeader() {
  const AppSettings settings = container_.read(appSettingsProvider);
  const PosSessionState session = container_.read(posSessionProvider);
  headerButton(QStringLiteral("posMobileCloseSession"))->setVisible(session.info.isOpen);
  headerButton(QStringLiteral("posMobilePrint"))
      ->setVisible(isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kReceipt)));
  // Only switching the scanner on moves the header. When it is switched off, the search row stays
  // until the cashier closes it.
  const bool scanner = settings.barcodeScannerEnabled;
  search_->setPlaceholderText(orvo::tr(scanner ? QStringLiteral("pos.barcode.scan_hint") : QStringLiteral("pos.search_placeholder")));
  // With the scanner switch on the search row stays.
  if (scanner && !searchVisible_) setSearchVisible(true);
  const QString query = container_.read(posSearchQueryProvider);
  // Written only when the texts differ: setText puts the cursor at the end, which would disturb
  // someone typing in the middle of the text.
  if (search_->text() != query) search_->setText(query);
}

void PosMobileScreen::refreshChips() {
  const AppSettings settings = container_.read(appSettingsProvider);
  const QString query = container_.read(posSearchQueryProvider);
  const bool hideUntilSearch = settings.hideProductsUntilSearch && query.trimmed().isEmpty();
  const AsyncValue<std::vector<PosCategory>> categories = container_.read(posCategoriesProvider);
  // A list that is reloading but still has its earlier value counts neither as loading nor as
  // failed, so its chips stay in view. After a failure without a value, both the chips and the
  // blank strip are hidden.
  const bool loading = !categories.hasValue() && !categories.hasError();
  const bool failed = !categories.hasValue() && categories.hasError();
  chipBlank_->setVisible(loading && !hideUntilSearch);
  chipScroll_->setVisible(!loading && !failed && !hideUntilSearch);
  if (!categories.hasValue()) return;
  const std::optional<QString> chosen = container_.read(selectedPosCategoryIdProvider);
  const QString language = phoneLanguage();
  // Sums up what the chips were built from: the language, the choice and each category's id and
  // name, for example "en|<all>|7:Drinks|9:Food". If it is unchanged, the existing chips stay,
  // since this method runs on many refreshes that have nothing to do with categories.
  QString signature = language + QLatin1Char('|') + chosen.value_or(QStringLiteral("<all>"));
  for (const PosCategory& category : categories.value()) signature += QLatin1Char('|') + category.id + QLatin1Char(':') + category.name;
  if (signature == chipSignature_) return;
  chipSignature_ = signature;
  // The last layout item is left in place, and addChip inserts each chip just ahead of it, which
  // keeps the chips in the order they are added.
  while (chipLayout_->count() > 1) {
    QLayoutItem* item = chipLayout_->takeAt(0);
    if (QWidget* w = item->widget()) {
      // The old chip lives on until the event loop deletes it, which matters when its own tap led
      // here. Without its name, categoryChip cannot find it in place of the new chip with the same
      // id.
      w->setObjectName(QString());
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  ProviderContainer* c = &container_;
  const auto addChip = [this, c](const QString& name, const QString& label, bool selected, std::optional<QString> id) {
    auto* chip = new PosTileButton(chipRow_);
    chip->setObjectName(name);
    chip->setLabel(label);
    chip->setLabelPx(13);
    chip->setBold(selected);
    chip->setTone(selected ? PosTone::accent : PosTone::plain);
    chip->setCornerRadius(16);
    chip->setPadding(12, 4, 4);
    chip->setFixedHeight(32);
    chipLayout_->insertWidget(chipLayout_->count() - 1, chip);
    // The tap only sets the provider. The watcher's refresh then rebuilds the chips, since the
    // choice is part of the signature, and that marks the new one.
    connect(chip, &PosTileButton::tapped, this, [c, id] { c->notifier(selectedPosCategoryIdProvider).setState(id); });
  };
  addChip(QStringLiteral("posMobileChip"), orvo::tr(QStringLiteral("pos.mobile.all_categories")), !chosen, std::nullopt);
  for (const PosCategory& category : categories.value()) {
    addChip(QStringLiteral("posMobileChip_") + category.id, categoryDisplayName(category, language),
            chosen && *chosen == category.id, category.id);
  }
}

void PosMobileScreen::rebuildIndexes() {
  followIndexedProducts(container_.read(posAllProductsProvider), allProducts_);
  followIndexedProducts(container_.read(posProductsProvider), categoryProducts_);
  // The grid's list is recognised by its address alone. After a rebuild a new list could lie where
  // the old one was, so the address is forgotten and the next refresh hands the list over again.
  gridSource_ = nullptr;
}

// Chooses one page, and the first condition that holds wins: empty catalogue, hint to search, sync
// spinner, then the grid. The grid gets a new list only when the source has changed.
void PosMobileScreen::refreshProducts() {
  const AppSettings settings = container_.read(appSettingsProvider);
  const QString query = container_.read(posSearchQueryProvider);
  const std::optional<QString> category = container_.read(selectedPosCategoryIdProvider);
  const PosCatalogSyncState sync = container_.read(posCatalogSyncProvider);
  const AsyncValue<PosProductList> all = container_.read(posAllProductsProvider);
  grid_->setLanguage(phoneLanguage());
  empty_->setCanOpenManagement(UserAccessWidgetRef{container_.read(effectiveUserAccessProvider)}.canAccessManagementNav());
  const auto show = [this](QWidget* page) {
    if (content_->currentWidget() != page) content_->setCurrentWidget(page);
  };
  if (isPosCatalogEmpty(all, query, category, sync)) {
    show(empty_);
    return;
  }
  if (settings.hideProductsUntilSearch && query.trimmed().isEmpty()) {
    show(hint_);
    return;
  }
  if (sync.isSyncing) {
    show(gridSpinner_);
    return;
  }
  // A search covers the whole catalogue whatever category is chosen.
  const bool searching = !query.trimmed().isEmpty();
  const bool fromAll = searching || !category;
  const std::optional<PosProductList>& products = fromAll ? allProducts_ : categoryProducts_;
  // Without a value when nothing is searched, which is different from an empty list, the result of
  // a search without matches.
  std::optional<std::vector<std::size_t>> shown;
  if (searching && products) shown = products->searchIndex().matching(query, container_.read(posSearchModeProvider));
  if (!products) {
    // Nothing loaded yet (or it failed): an empty grid says "no products".
    grid_->setProducts(std::make_shared<const std::vector<Product>>(), std::nullopt);
    // No list is held now, so the next one that loads is taken for new and handed over.
    gridSource_ = nullptr;
  } else if (gridSource_ != &products->products()) {
    gridSource_ = &products->products();
    grid_->setProducts(products->shared(), std::move(shown));
  } else {
    // Same list as before: only the selection of rows changes, so each typed letter costs a search
    // but no new list.
    grid_->setShown(std::move(shown));
  }
  show(grid_);
}

// --- actions ---

void PosMobileScreen::tapProduct(const Product& product) {
  actions_->calmKeyboard();
  spawn(container_, [&] { return quickAddPosProduct(posViewContextOf(this), container_, product); }, "phone.tapProduct");
  // Does not wait for the product to be added. If a dialog opens over the screen, the route
  // observer asks for the focus again once it has closed.
  ensureBarcodeSearchReady(40);
}

void PosMobileScreen::customiseProduct(const Product& product) {
  actions_->calmKeyboard();
  spawn(container_, [&] { return addPosProductViaCustomizeDialog(posViewContextOf(this), container_, product); },
        "phone.customiseProduct");
  ensureBarcodeSearchReady(80);
}

void PosMobileScreen::submitBarcode(const QString& text) {
  // Enter hands over a code only in scanner mode. A code that comes while another is handled waits its
  // turn in the queue.
  if (!scannerMode()) return;
  const QString code = text.trimmed();
  if (code.isEmpty()) return;
  // The field is emptied before the code is queued, so a scan that follows at once starts from an
  // empty field instead of being appended to this code.
  search_->clear();
  container_.notifier(posSearchQueryProvider).setState(QString());
  scanQueue_->submit(code);
}

void PosMobileScreen::openCartSheet() {
  if (container_.read(cartProvider).lines.isEmpty()) {
    actions_->toast(orvo::tr(QStringLiteral("pos.cart.no_items")), PosSellingTone::error);
    return;
  }
  const QPointer<PosMobileScreen> self(this);
  PosMobileCartSheet::Actions sheetActions;
  // The sheet holds only callbacks, each guarded against a screen that has gone. Payment comes
  // back through openCheckoutSheet, which checks the cart and the table itself.
  sheetActions.checkout = [self] {
    if (self) self->openCheckoutSheet();
  };
  sheetActions.editLine = [self](const CartLine& line) {
    if (self) self->actions_->editLine(line);
  };
  spawn(container_, [&] { return PosMobileCartSheet::show(this, container_, actions_->checkoutBusy(), std::move(sheetActions)); },
        "phone.cartSheet");
}

// True only if an order type is selected that requires a table, does not leave the choice
// optional, and no table with an id is set. Without a selected type no table is asked for.
bool PosMobileScreen::needsTableFirst() const {
  const PosOrderTypesState order = container_.read(posOrderTypesProvider);
  const std::optional<OrderType> type = order.selectedOrderType();
  const bool hasTable = order.selectedTable && !order.selectedTable->id.isEmpty();
  return type && type->requiresTable && !type->tableSelectionOptional && !hasTable;
}

void PosMobileScreen::openCheckoutSheet() {
  // Tested again although openCartSheet did so: the cart may have changed while its sheet was
  // open, and tableThenCheckoutFlow also comes here.
  if (container_.read(cartProvider).lines.isEmpty()) {
    actions_->toast(orvo::tr(QStringLiteral("pos.cart.no_items")), PosSellingTone::error);
    return;
  }
  if (needsTableFirst()) {
    // The order type needs a table: the sale asks for it, then goes on to payment.
    spawn(this, [&] { return tableThenCheckoutFlow(QPointer<PosMobileScreen>(this)); }, "phone.tableThenCheckout");
    return;
  }
  // The sheet answers with a request and the run is started here by actions_. The guarded pointer
  // drops an answer that comes after the screen has gone.
  const QPointer<PosSellingActions> actions(actions_);
  spawn(container_, [&] { return PosMobileCheckoutSheet::show(this, container_, actions_->checkoutBusy(),
                                     [actions](const MobileCheckoutRequest& request) {
                                       if (!actions) return;
                                       PosSellingActions::CheckoutRun run;
                                       // Built from the payment method, not from the status:
                                       // paying with "cash" gives "phone:cash", and so does
                                       // keep-open when its method is "cash".
                                       run.actionId = QStringLiteral("phone:") + request.paymentMethod;
                                       run.paymentMethod = request.paymentMethod;
                                       run.paymentStatus = request.paymentStatus;
                                       run.cashPaid = request.cashPaid;
                                       run.payments = request.payments;
                                       actions->startCheckout(run);
                                     }); },
        "phone.checkoutSheet");
}

QCoro::Task<> PosMobileScreen::tableThenCheckoutFlow(QPointer<PosMobileScreen> self) {
  // One picker at a time: a second checkout tap while the first still waits ends here.
  if (!self || self->pickingTable_) co_return;
  ProviderContainer* c = &self->container_;
  self->pickingTable_ = true;
  // A copy from before the picker opens, compared afterwards to tell whether the picker replaced
  // the cart.
  const QList<CartLine> before = c->read(cartProvider).lines;
  std::exception_ptr failure;
  try {
    auto picking = c->read(posScreenRoutesProvider)->runTablePickerFlow(posViewContextOf(self), *c, {}, {}, false);
    co_await std::move(picking);
  } catch (...) {
    // Held back until the flag below is cleared and then thrown on. Leaving at once would keep
    // pickingTable_ set and block each later attempt.
    failure = std::current_exception();
  }
  if (self) self->pickingTable_ = false;
  if (failure) std::rethrow_exception(failure);
  if (!self) co_return;
  self->ensureBarcodeSearchReady(80);
  // A dismissed picker leaves the sale where it was; an occupied table's bill replaced the cart, which the
  // cashier sees before paying.
  if (self->needsTableFirst() || c->read(cartProvider).lines != before) co_return;
  // needsTableFirst() is false by now, so this goes on to the payment sheet and does not start the
  // picker again.
  self->openCheckoutSheet();
}

void PosMobileScreen::printLastInvoice() { spawn(this, [&] { return printLastFlow(QPointer<PosMobileScreen>(this)); },
                                                 "phone.printLast"); }

// Finds the newest invoice and prints it: loads the list if it is empty, adds the local cache if
// the list is filtered, lets posNewestIssuedInvoice choose and reports the outcome as a toast.
// printingLast_ turns away further taps until this one is done.
QCoro::Task<> PosMobileScreen::printLastFlow(QPointer<PosMobileScreen> self) {
  if (!self || self->printingLast_) co_return;
  ProviderContainer* c = &self->container_;
  self->printingLast_ = true;
  std::exception_ptr failure;
  try {
    auto& transactions = c->notifier(posTransactionsProvider);
    if (c->read(posTransactionsProvider).invoices.isEmpty()) {
      auto loading = transactions.load();
      co_await std::move(loading);
      // Leaving without clearing printingLast_ is right here, as the flag went with the screen.
      if (!self) co_return;
    }
    const PosTransactionsState state = c->read(posTransactionsProvider);
    QList<InvoiceRecord> candidates = state.invoices;
    // A list narrowed by a search or a date range may miss the newest invoice: the branch's newest are
    // in the local cache.
    if (state.filters.usesApiQuery()) {
      // Without a company and branch in the session the cache cannot be read, and the filtered
      // list has to do.
      if (const std::optional<CatalogScope> scope = scopeOfSession(*c->read(sessionStorageProvider))) {
        auto reading = c->read(posRecentInvoicesRepositoryProvider)->getInvoices(*scope);
        const std::vector<InvoiceRecord> cached = co_await std::move(reading);
        if (!self) co_return;
        // The cached invoices stand in front on purpose or not, but with effect:
        // posNewestIssuedInvoice keeps the first of equal times and falls back to the first entry
        // when none has a time, so the cached copy wins over the listed one.
        candidates = QList<InvoiceRecord>(cached.begin(), cached.end()) + candidates;
      }
    }
    const std::optional<InvoiceRecord> newest = posNewestIssuedInvoice(candidates);
    if (!newest) {
      self->actions_->toast(orvo::tr(QStringLiteral("pos.transactions.empty")), PosSellingTone::error);
    } else {
      auto printing = c->read(posCheckoutProvider)->printInvoice(newest->id);
      // No value means the print was sent; a value is the message to show the cashier.
      const std::optional<QString> error = co_await std::move(printing);
      if (!self) co_return;
      if (!error) {
        self->actions_->toast(orvo::tr(QStringLiteral("pos.transactions.print_sent")), PosSellingTone::success);
      } else {
        self->actions_->toast(*error, PosSellingTone::error);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached after success and failure alike, so a failed print does not block the next one. The
  // failure is thrown on only afterwards.
  if (self) self->printingLast_ = false;
  if (failure) std::rethrow_exception(failure);
}

void PosMobileScreen::openTransactions() {
  spawn(this, [&] { return transactionsFlow(QPointer<PosMobileScreen>(this)); }, "phone.transactions");
}

QCoro::Task<> PosMobileScreen::transactionsFlow(QPointer<PosMobileScreen> self) {
  if (!self) co_return;
  auto showing = showPosMobileTransactionsSheet(self, self->container_);
  // Resumes when the sheet has closed, and only then is the scanner focus asked for again.
  co_await std::move(showing);
  if (self) self->ensureBarcodeSearchReady(80);
}

void PosMobileScreen::openMenu() {
  // While a menu is held, another tap on either menu button opens no second one.
  if (menu_) return;
  const QPointer<PosMobileScreen> self(this);
  menu_ = PosSideMenu::open(container_, this, [self] {
    if (self) self->actions_->openTablePicker();
  });
}

}  // namespace orvo
