/*
 * Assembles the selling page from a top bar, a catalogue, a drag handle and a cart panel, and
 * carries data between them and the providers. Signals from the parts go out to the cart notifier,
 * the selling actions or the screen routes. Changes come back through the provider watches, which
 * ask for a refresh that reads the state again and hands each part its inputs. The split is laid
 * out by hand in placePanes, which has to run after a change of size, direction or cart width.
 * Work that waits on a dialog holds the screen through a QPointer, since the screen may be gone
 * when the answer comes.
 */
#include "features/pos/modern/pos_modern_screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "core/auth/access_rules.h"
#include "core/layout/pos_column_resize_handle.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/modern/pos_modern_cart_panel.h"
#include "features/pos/modern/pos_modern_catalogue.h"
#include "features/pos/modern/pos_modern_rules.h"
#include "features/pos/modern/pos_modern_side_menu.h"
#include "features/pos/modern/pos_modern_toast_stack.h"
#include "features/pos/modern/pos_modern_top_bar.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_customer_discount_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/realtime/pos_route_observer.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "features/pos/screens/pos_toolbar_inputs.h"
#include "features/pos/services/pos_barcode_scan_queue.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_product_entry.h"
#include "features/pos/widgets/pos_icons.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

QString screenLanguage() { return TranslationLoader::instance().language(); }

// The switch has no default, so a compiler that warns about unhandled enum values points out a
// tone added later. Neutral leaves the switch and takes the info circle.
LineIcon toastIcon(PosSellingTone tone) {
  switch (tone) {
    case PosSellingTone::success:
      return LineIcon::checkCircle;
    case PosSellingTone::error:
      return LineIcon::alertTriangle;
    case PosSellingTone::neutral:
      break;
  }
  return LineIcon::infoCircle;
}

// Behind both the cart's void button and voidOrder(). The pointer is taken by value, so the
// coroutine keeps its own copy while the dialog is open. An empty cart ends it before anything is
// asked.
QCoro::Task<> runVoid(QPointer<PosModernScreen> self, ProviderContainer* container) {
  if (!self || container->read(cartProvider).lines.isEmpty()) co_return;
  PosConfirmRequest request;
  request.title = orvo::tr(QStringLiteral("pos.modern.void_title"));
  request.message = orvo::tr(QStringLiteral("pos.modern.void_message"));
  request.confirmLabel = orvo::tr(QStringLiteral("pos.modern.void_confirm"));
  request.confirmColor = kPosConfirmModernRed;
  request.modern = true;
  auto asking = container->read(posCheckoutDialogsProvider)->confirm(posViewContextOf(self), request);
  const bool confirmed = co_await std::move(asking);
  // The screen can be destroyed while the question is open, for example when it is built again, so
  // it is tested again before its actions are used. Any answer but yes leaves the order as it was.
  if (!self || !confirmed) co_return;
  // The void comes before the capture, so that the active tab is captured from the cart as the
  // void left it, not with the lines just removed.
  container->notifier(cartProvider).voidOrder();
  container->notifier(posOrderTabsProvider).captureActiveTab();
  self->actions()->toast(orvo::tr(QStringLiteral("pos.modern.order_voided")), PosSellingTone::success);
}

}  // namespace

// Supplies only the starting width. After that the drag handler replaces it through setState, and
// a new screen reads that value in its constructor.
double PosModernCartWidthNotifier::build(Ref&) { return kPosModernCartStartWidth; }

const NotifierProvider<PosModernCartWidthNotifier> posModernCartWidthProvider{
    {.name = QStringLiteral("posModernCartWidthProvider")}};

// Builds in order of need: the selling actions and the widgets first, because the connections
// refer to them, then the provider watches, then a first refreshAll. cartWidth_ is read from the
// provider and not from the start constant, which is how a dragged width survives the screen being
// built again.
PosModernScreen::PosModernScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)),
      cartWidth_(container.read(posModernCartWidthProvider)) {
  setObjectName(QStringLiteral("posModernScreen"));
  PosSellingActions::Options options;
  options.modern = true;
  options.resultHoldsRun = true;
  options.clearResetsCustomerDiscount = true;
  // Turns null when the screen is destroyed. The callbacks below that may be called later, from
  // the route observer, the first frame or a running action, test it before touching the screen.
  const QPointer<PosModernScreen> self(this);
  options.toast = [self](const QString& text, PosSellingTone tone) {
    if (self) PosModernToastStack::show(self, text, toastIcon(tone), tone == PosSellingTone::error);
  };
  actions_ = new PosSellingActions(container_, this, options);

  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  topBar_ = new PosModernTopBar(container_, this);
  column->addWidget(topBar_);
  split_ = new QWidget(this);
  split_->setObjectName(QStringLiteral("posModernSplit"));
  column->addWidget(split_, 1);
  // split_ gets no layout, so its three children have no geometry until placePanes sets it. The 14
  // given to the handle is likewise only a start: placePanes sets 10 in a narrow window.
  catalogue_ = new PosModernCatalogue(container_, split_);
  handle_ = new PosColumnResizeHandle(split_, 14);
  handle_->setObjectName(QStringLiteral("posModernSplitHandle"));
  cart_ = new PosModernCartPanel(container_, split_);

  ProviderContainer* c = &container_;
  // Top bar.
  connect(topBar_, &PosModernTopBar::menuRequested, this, &PosModernScreen::openMenu);
  connect(topBar_, &PosModernTopBar::chipRequested, this, &PosModernScreen::onChip);
  connect(topBar_, &PosModernTopBar::printSummaryRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->printDailySummary(posViewContextOf(self), *c); },
          "selling.dailySummary");
  });
  connect(topBar_, &PosModernTopBar::openSessionRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->openSession(posViewContextOf(self), *c, true); },
          "selling.openSession");
  });
  connect(topBar_, &PosModernTopBar::closeSessionRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->closeSession(posViewContextOf(self), *c, true); },
          "selling.closeSession");
  });
  connect(topBar_, &PosModernTopBar::sessionSummaryRequested, this, [c, self] {
    spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->showSessionSummary(posViewContextOf(self), *c, true); },
          "selling.sessionSummary");
  });

  // Catalogue.
  connect(catalogue_, &PosModernCatalogue::productTapped, this, &PosModernScreen::tapProduct);
  connect(catalogue_, &PosModernCatalogue::productCustomized, this, &PosModernScreen::customiseProduct);
  connect(catalogue_, &PosModernCatalogue::refreshRequested, actions_, &PosSellingActions::refreshCatalogue);
  // The signal carries no number, so the count in the message is written here and has to follow
  // the catalogue's limit.
  connect(catalogue_, &PosModernCatalogue::tabLimitReached, this, [this] {
    actions_->toast(orvo::tr(QStringLiteral("pos.tabs.max_reached"), {{QStringLiteral("count"), QStringLiteral("10")}}),
                    PosSellingTone::error);
  });

  // Cart.
  connect(cart_, &PosModernCartPanel::selectLine, this, [c](const QString& id) { c->notifier(cartProvider).selectLine(id); });
  connect(cart_, &PosModernCartPanel::quantityChanged, this,
          [c](const QString& id, double quantity) { c->notifier(cartProvider).updateLineQuantity(id, quantity); });
  connect(cart_, &PosModernCartPanel::editLine, actions_, &PosSellingActions::editLine);
  connect(cart_, &PosModernCartPanel::deleteLine, this, [c](const QString& id) { c->notifier(cartProvider).deleteLine(id); });
  connect(cart_, &PosModernCartPanel::voidRequested, this, [self, c] { spawn(self.data(), [&] { return runVoid(self, c); },
                                                                             "selling.void"); });
  connect(cart_, &PosModernCartPanel::printKot, actions_, &PosSellingActions::printKot);
  connect(cart_, &PosModernCartPanel::payWithMethod, actions_, &PosSellingActions::payWithMethod);
  connect(cart_, &PosModernCartPanel::paymentRequested, actions_, &PosSellingActions::openPayment);
  connect(cart_, &PosModernCartPanel::saveDraftRequested, actions_, &PosSellingActions::saveDraft);
  connect(cart_, &PosModernCartPanel::unpaidBillRequested, actions_, &PosSellingActions::printUnpaidBill);
  connect(cart_, &PosModernCartPanel::printInvoiceChanged, this, [c](bool v) { c->notifier(cartProvider).setPrintInvoice(v); });
  connect(cart_, &PosModernCartPanel::printKitchenChanged, this, [c](bool v) { c->notifier(cartProvider).setPrintKitchen(v); });
  connect(cart_, &PosModernCartPanel::openCashDrawerChanged, this,
          [c](bool v) { c->notifier(cartProvider).setOpenCashDrawer(v); });

  // The busy and reprint states belong to the selling actions and not to a provider, so no watch
  // would report them. Each signal refreshes only the part that shows the state: the cart reads
  // checkoutBusy, and the top bar is filled from the actions.
  connect(actions_, &PosSellingActions::busyChanged, this, &PosModernScreen::refreshCart);
  connect(actions_, &PosSellingActions::reprintChanged, this, &PosModernScreen::refreshTopBar);
  connect(actions_, &PosSellingActions::focusWanted, this, &PosModernScreen::requestBarcodeFocus);

  // The split's handle: dragging towards the catalogue widens the cart.
  connect(handle_, &PosColumnResizeHandle::dragUpdated, this, [this](qreal dx) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const PosModernSplitBounds bounds = posModernSplitBounds(split_->width(), posModernNarrow(window()->width()));
    // dx counts rightwards. Left to right, the cart stands on the right, so a drag of -20 asks for
    // 400 from 380; right to left, the cart is on the left and +20 does the same. The bounds are
    // applied to the result.
    cartWidth_ = posModernCartWidth(cartWidth_ + (rtl ? dx : -dx), bounds);
    // Stored for a screen built later. This screen does not watch the provider, so the panes are
    // placed directly on the next line.
    container_.notifier(posModernCartWidthProvider).setState(cartWidth_);
    placePanes();
  });

  // The new value is ignored, because refreshAll reads each state from the container again. One
  // callback can therefore serve providers of different types.
  const auto later = [this](const auto&) { scheduleRefresh(); };
  consumer_->watch(appSettingsProvider, [this](const AppSettings& s) {
    // The flag keeps later settings changes from adding a second watch. Once started, the watch
    // stays even if the waiter chip is taken off the bar again.
    if (!watchingWaiters_ && s.buttonBarActions.contains(QStringLiteral("waiter"))) {
      // Loaded while the waiter chip is configured, so that its picker has the list.
      watchingWaiters_ = true;
      consumer_->watch(posWaitersProvider, [this](const AsyncValue<QList<PosWaiter>>&) { scheduleRefresh(); });
    }
    scheduleRefresh();
  });
  consumer_->watch(cartProvider, later);
  consumer_->watch(posCategoriesProvider, later);
  consumer_->watch(selectedPosCategoryIdProvider, later);
  consumer_->watch(posAllProductsProvider, later);
  consumer_->watch(posProductsProvider, later);
  consumer_->watch(posCatalogSyncProvider, later);
  consumer_->watch(posSessionProvider, later);
  consumer_->watch(posOrderTypesProvider, later);
  consumer_->watch(selectedPosWaiterProvider, later);
  consumer_->watch(selectedPosCustomerProvider, later);
  consumer_->watch(posCustomerDiscountProvider, later);
  consumer_->watch(posPaymentMethodsListProvider, later);
  consumer_->watch(effectiveUserAccessProvider, later);
  // One keystroke, one pass over the prepared index.
  consumer_->watch(posSearchQueryProvider, [this](const QString&) { catalogue_->refresh(posModernNarrow(window()->width())); });
  consumer_->watch(posSearchModeProvider, later);

  // Back from a dialog, panel or page over the screen: the scanner focus returns and the table poll
  // follows the order type the dialog may have changed.
  posRouteObserver().subscribe(this, [self, c] {
    if (!self) return;
    self->requestBarcodeFocus(80);
    auto& tables = c->notifier(posTableStatusProvider);
    // Decided anew on each return, so an order type changed in the dialog can start the polling as
    // well as end it.
    if (c->read(posOrderTypesProvider).showTableButton()) {
      spawn(self.data(), [&] { return tables.startPolling(); }, "selling.tablePolling");
    } else {
      tables.stopPolling();
    }
  });
  // Coming back from another program asks for the search field's focus, so that the next scan
  // lands there. Passing this as the context ends the connection with the screen.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState state) {
    if (self && state == Qt::ApplicationActive) self->requestBarcodeFocus(80);
  });
  afterFirstFrame(this, [self, c] {
    if (!self) return;
    // Fetches only when there are no methods yet, so a screen built again with the list already
    // loaded sends no request.
    if (c->read(posPaymentMethodsListProvider).isEmpty()) {
      spawn(self.data(), [&] { return c->notifier(posPaymentMethodsProvider).refreshFromApi(); }, "selling.methods");
    }
    self->requestBarcodeFocus(0);
    // Built again for a language chosen in the menu: the menu shows again, in the new language.
    if (PosModernSideMenu::takeReopenRequest()) self->openMenu();
  });
  // Gives the parts their first inputs without waiting for a provider to change. The widths are
  // not final at this point; the resize that comes before the screen is shown asks for another
  // refresh with the real ones.
  refreshAll();
}

// The observer was given this as the subscriber, so the entry has to be removed before the object
// is gone.
PosModernScreen::~PosModernScreen() { posRouteObserver().unsubscribe(this); }

bool PosModernScreen::barcodeScanBusy() const { return catalogue_->scanQueue()->isBusy(); }

void PosModernScreen::requestBarcodeFocus(int delayMs) { catalogue_->requestScannerFocus(delayMs); }

// Paints what shows between and around the cards. The colour is looked up at each paint, so a
// changed look needs only a repaint.
void PosModernScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tokensOf(this).colors.background);
}

void PosModernScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change of direction alters no size, so no resize event would follow it. As the panes are
  // placed by hand, they have to be told to swap sides here.
  if (event->type() == QEvent::LayoutDirectionChange) placePanes();
}

void PosModernScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window width decides whether the top bar is condensed and the screen narrow, so the parts
  // need new inputs as well. The panes are placed at once on the next line, so that they follow
  // the window while it is being dragged.
  scheduleRefresh();
  placePanes();
}

// Run through cartWidthCorrection_ after placePanes has found the kept width outside the bounds.
// It changes cartWidth_ only; the provider still holds the last dragged width.
void PosModernScreen::correctCartWidth() {
  const bool narrow = posModernNarrow(window()->width());
  const double margin = narrow ? 8 : 14;
  // Only against the width the split really has: a screen built again (for a language switch) is not
  // laid out yet, and would clamp the cashier's width to its first default size.
  if (!split_->isVisible()) return;
  cartWidth_ = posModernCartWidth(cartWidth_, posModernSplitBounds(split_->width() + 2 * margin, narrow));
  // The kept width now equals the one shown, so this call asks for no further correction and the
  // two functions do not keep calling for each other.
  placePanes();
}

// Works only from the current sizes, the direction and cartWidth_, so it can be called as often as
// needed.
void PosModernScreen::placePanes() {
  const int windowWidth = window() ? window()->width() : width();
  const bool narrow = posModernNarrow(windowWidth);
  const double margin = narrow ? 8 : 14;
  // The bottom margin is 0 here because the split reaches the lower edge; the pane heights below
  // leave that margin free instead.
  layout()->setContentsMargins(static_cast<int>(margin), static_cast<int>(margin), static_cast<int>(margin), 0);
  // posModernSplitBounds takes the outer margins off, but split_ already lies inside them, so they
  // are added back first. A split 1172 wide passes 1200, which leaves a working width of 1160 and
  // lets the cart be 280 to 560 wide.
  const PosModernSplitBounds b = posModernSplitBounds(split_->width() + 2 * margin, narrow);
  // A width outside the bounds (the window was made smaller) is corrected after the frame; one inside
  // stays as the cashier left it.
  const double shown = posModernCartWidth(cartWidth_, b);
  // The panes already use the clamped width in this pass; only the change of cartWidth_ itself
  // waits.
  if (shown != cartWidth_) cartWidthCorrection_.request();
  const int h = split_->height();
  const int gap = static_cast<int>(b.gap);
  const int handle = static_cast<int>(b.handle);
  const int bottom = static_cast<int>(margin);
  const int cart = static_cast<int>(std::lround(shown));
  // The catalogue takes what is left, never below 0. With a split of 1172 and a cart of 380 it
  // gets 1172 - 380 - 12 - 14 = 766.
  const int catalogue = std::max(0, split_->width() - cart - 2 * gap - handle);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Both cards get the same flag, so they change to their tight form at the same width.
  catalogue_->setCrowded(b.crowded);
  cart_->setSlim(b.crowded);
  handle_->setFixedWidth(handle);
  // With the figures above the catalogue covers 0 to 766, the handle starts at 772 and the cart at
  // 792, ending at 1172. The 8 is free space under the top bar.
  if (!rtl) {
    catalogue_->setGeometry(0, margin > 0 ? 8 : 0, catalogue, h - bottom - 8);
    handle_->setGeometry(catalogue + gap, 8, handle, h - bottom - 8);
    cart_->setGeometry(catalogue + 2 * gap + handle, 8, cart, h - bottom - 8);
  } else {
    // The same widths mirrored: the cart covers 0 to 380, the handle starts at 386 and the
    // catalogue at 406.
    cart_->setGeometry(0, 8, cart, h - bottom - 8);
    handle_->setGeometry(cart + gap, 8, handle, h - bottom - 8);
    catalogue_->setGeometry(cart + 2 * gap + handle, 8, catalogue, h - bottom - 8);
  }
}

void PosModernScreen::scheduleRefresh() { refresh_.request(); }

// Pulls the whole state again and not just what changed, so it is right whichever watch asked for
// it. The panes come last, from the sizes as they then are.
void PosModernScreen::refreshAll() {
  refreshTopBar();
  refreshCart();
  catalogue_->refresh(posModernNarrow(window() ? window()->width() : width()));
  placePanes();
}

void PosModernScreen::refreshTopBar() {
  const PosSessionState session = container_.read(posSessionProvider);
  PosModernTopBarInputs in;
  in.condensed = posModernCondensed(window() ? window()->width() : width());
  // The right to sell is read at each refresh, and the access provider is watched, so the cash
  // drawer chip comes and goes with the user's rights.
  in.actions = posModernEnabledToolbarActions(container_.read(appSettingsProvider),
                                              canSell(container_.read(effectiveUserAccessProvider)));
  fillPosToolbarOrderInputs(in, container_, *actions_);
  in.sessionLoading = session.isLoading;
  in.session = session.info;
  topBar_->setInputs(in);
}

// Copies the state into one PosModernCartInputs and hands it over whole, so the panel never shows
// half of a change. A new field needs a watch or a signal behind it, or it goes stale.
void PosModernScreen::refreshCart() {
  const AppSettings settings = container_.read(appSettingsProvider);
  const CartState cart = container_.read(cartProvider);
  const PosOrderTypesState orderTypes = container_.read(posOrderTypesProvider);
  const std::optional<PosWaiter> waiter = container_.read(selectedPosWaiterProvider);
  PosModernCartInputs in;
  in.lines = cart.lines;
  in.selectedLineId = cart.selectedLineId;
  in.customer = container_.read(selectedPosCustomerProvider);
  QString subtitle = posWaiterLabel(settings, waiter);
  // A waiter label "Anna" with table "T4" gives "Anna · T4". A table without a name adds nothing,
  // not even the dot.
  if (orderTypes.selectedTable && !orderTypes.selectedTable->name.isEmpty()) {
    subtitle += QStringLiteral(" · ") + orderTypes.selectedTable->name;
  }
  in.subtitle = subtitle;
  in.cartDiscountAmount = cart.cartDiscountAmount;
  in.cartDiscountPercent = cart.cartDiscountPercent;
  in.printInvoice = cart.printInvoice;
  in.printKitchen = cart.printKitchen;
  in.openCashDrawer = cart.openCashDrawer;
  // The three options say whether the settings offer the invoice, the kitchen ticket and the
  // drawer at all; the three values above are the choices made for this sale.
  in.invoiceOption = isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kReceipt));
  in.kitchenOption = isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kKitchenTicket));
  in.drawerOption = anyReceiptJobOpensDrawer(settings);
  in.paymentMethods = container_.read(posPaymentMethodsListProvider);
  in.busy = actions_->checkoutBusy();
  in.saveDraftSwitch = settings.showSaveDraftWithoutOrderType;
  in.draftOpen = orderTypes.hasActiveDraft();
  // Besides an order type that shows these actions there must be something to bill: an open draft,
  // even with an empty cart, or at least one line.
  in.unpaidAction = orderTypes.showUnpaidBillActions() && (in.draftOpen || !cart.lines.isEmpty());
  in.languageCode = screenLanguage();
  cart_->setInputs(in);
}

// The ids must match those of posModernToolbarOrder. "order_type" and "table" are not in that list
// but are handled here as well. An unknown id does nothing.
void PosModernScreen::onChip(const QString& id) {
  ProviderContainer* c = &container_;
  const std::shared_ptr<PosViewContext> view = posViewContextOf(this);
  if (id == QLatin1String("customer")) {
    spawn(this, [&] { return c->read(posScreenRoutesProvider)->openCustomerSelection(view, true); },
          "selling.customer");
  } else if (id == QLatin1String("waiter")) {
    spawn(this, [&] { return c->read(posScreenRoutesProvider)->pickWaiter(view, c->read(selectedPosWaiterProvider), true); },
          "selling.waiter");
  } else if (id == QLatin1String("discount")) {
    actions_->openDiscount();
  } else if (id == QLatin1String("transactions")) {
    spawn(this, [&] { return c->read(posScreenRoutesProvider)->showTransactions(view, true); }, "selling.transactions");
  } else if (id == QLatin1String("cash_drawer")) {
    actions_->openCashDrawer();
  } else if (id == QLatin1String("last_order")) {
    actions_->reprintLastOrder();
  } else if (id == QLatin1String("last_kot")) {
    actions_->reprintLastKot();
  } else if (id == QLatin1String("order_type")) {
    actions_->pickOrderType();
  } else if (id == QLatin1String("table")) {
    actions_->openTablePicker();
  }
}

// Called by the top bar and again by a screen just built for a new language. A language chosen in
// the menu replaces the screen while the menu's task may still run, so the callback tests its
// pointer before opening the table picker.
void PosModernScreen::openMenu() {
  const QPointer<PosModernScreen> self(this);
  spawn(container_, [&] { return PosModernSideMenu::open(container_, this, [self] {
          if (self) self->actions()->openTablePicker();
        }); },
        "selling.menu");
}

// Hands back the task itself instead of spawning it, so the caller can wait for the answer and the
// void.
QCoro::Task<> PosModernScreen::voidOrder() { return runVoid(QPointer<PosModernScreen>(this), &container_); }

void PosModernScreen::tapProduct(const Product& product) {
  // While a checkout runs the tap is dropped, not kept for later, so the order being paid does not
  // change underneath it.
  if (actions_->checkoutBusy()) return;
  actions_->calmKeyboard();
  spawn(container_, [&] { return quickAddPosProduct(posViewContextOf(this), container_, product, false, true); },
        "selling.tapProduct");
  // Asked for without waiting for the add to finish. If the add opens a dialog, the route
  // observer's callback asks again once that is closed.
  requestBarcodeFocus(40);
}

// Follows the same guard and order as tapProduct, but goes through the customise dialog and leaves
// a longer delay before the focus request.
void PosModernScreen::customiseProduct(const Product& product) {
  if (actions_->checkoutBusy()) return;
  actions_->calmKeyboard();
  spawn(container_, [&] { return addPosProductViaCustomizeDialog(posViewContextOf(this), container_, product, true); },
        "selling.customiseProduct");
  requestBarcodeFocus(80);
}

}  // namespace orvo
