/*
 * Builds the catalogue card and keeps it in step with the providers in the container. User actions
 * go out to the providers or leave as signals: typing sets the search query, a chip sets the
 * category, and a tab press goes to the order tabs. The way back is refresh(), which reads the
 * providers, updates the search row and chips and picks one page of the stacked body. Watches on
 * the product providers renew the two indexed lists that refresh() draws from, while the order
 * tabs follow their own watch. The container is held by reference and must outlive the widget.
 */
#include "features/pos/modern/pos_modern_catalogue.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

#include "core/auth/access_rules.h"
#include "core/repositories/catalog_names.h"
#include "core/search/product_search_filter_buttons.h"
#include "core/search/product_search_mode_labels.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/modern/pos_modern_order_tabs_bar.h"
#include "features/pos/modern/pos_modern_rules.h"
#include "features/pos/modern/pos_modern_sideways_scroll.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/screens/pos_indexed_products.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/services/pos_barcode_scan_queue.h"
#include "features/pos/services/pos_barcode_search_focus_controller.h"
#include "features/pos/widgets/pos_catalog_empty.h"
#include "features/pos/widgets/pos_catalog_empty_state.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_search_bar.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look.h"
#include "platform/ui/modern_field_style.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

QString catalogueLanguage() { return TranslationLoader::instance().language(); }

// How long the selected look takes to move from one category chip to another.
constexpr std::chrono::milliseconds kChipChange{140};

}  // namespace

// The children are made from top to bottom, then connected, and the watches come last because
// their callbacks use tabs_ and the two product lists. The category chips, the field's placeholder
// and the choice of body page are left to refresh().
PosModernCatalogue::PosModernCatalogue(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posModernCatalogue"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 0);
  column->setSpacing(10);

  // Search row.
  auto* search = new QWidget(this);
  search_ = search;
  search->setObjectName(QStringLiteral("posModernSearchRow"));
  search->setFixedHeight(46);
  search->setAttribute(Qt::WA_StyledBackground);
  search->setProperty("surface", QStringLiteral("card"));
  // Two layouts are nested so that the card can change shape: the vertical one normally holds just
  // the horizontal row, and arrangeSearch() puts the mode buttons into it as a row of their own
  // when space is short.
  searchRows_ = new QVBoxLayout(search);
  searchRows_->setContentsMargins(5, 4, 5, 4);
  searchRows_->setSpacing(4);
  auto* searchRow = new QHBoxLayout;
  searchRow_ = searchRow;
  searchRow->setSpacing(6);
  searchRows_->addLayout(searchRow);
  modes_ = new ProductSearchFilterButtons(container_.read(posSearchModeProvider), 36, 36, search);
  searchRow->addWidget(modes_);
  // Frames, as the look's rule is drawn on frames.
  auto* separator = new QFrame(search);
  separator->setObjectName(QStringLiteral("posModernSearchSeparator"));
  searchSeparator_ = separator;
  separator->setFixedSize(1, 26);
  separator->setAttribute(Qt::WA_StyledBackground);
  separator->setProperty("role", QStringLiteral("rule"));
  searchRow->addWidget(separator);
  fieldIcon_ = new QLabel(search);
  fieldIcon_->setFixedSize(18, 18);
  searchRow->addWidget(fieldIcon_);
  field_ = new QLineEdit(search);
  field_->setObjectName(QStringLiteral("posModernSearchField"));
  field_->setProperty("variant", QStringLiteral("bare"));
  field_->setClearButtonEnabled(false);
  // Presses on the field pass through eventFilter() first, which decides what happens to the soft
  // keyboard.
  field_->installEventFilter(this);
  searchRow->addWidget(field_, 1);
  refresh_ = new PosTileButton(search);
  refresh_->setObjectName(QStringLiteral("posModernRefresh"));
  refresh_->setIcon(LineIcon::refresh);
  refresh_->setIconPx(18);
  refresh_->setTone(PosTone::flat);
  refresh_->setFixedSize(36, 36);
  refresh_->setTooltipText(orvo::tr(QStringLiteral("pos.catalog.refresh")));
  searchRow->addWidget(refresh_);
  refreshSpinner_ = new BusySpinner(18, lookTokens(Look::Modern).colors.primary, 2.0, search);
  refreshSpinner_->hide();
  searchRow->addWidget(refreshSpinner_);
  column->addWidget(search);

  // Category chips.
  const SidewaysRow chips = sidewaysRow(this);
  chipScroll_ = chips.scroll;
  chipRow_ = chips.row;
  chipLayout_ = chips.layout;
  chipScroll_->setObjectName(QStringLiteral("posModernCategoryChips"));
  chipScroll_->setFixedHeight(34);
  chipLayout_->setSpacing(6);
  column->addWidget(chipScroll_);

  tabs_ = new PosModernOrderTabsBar(this);
  column->addWidget(tabs_);
  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("posModernCatalogueDivider"));
  divider->setFixedHeight(1);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setProperty("role", QStringLiteral("rule"));
  column->addWidget(divider);

  body_ = new QStackedWidget(this);
  empty_ = new PosCatalogEmptyState(body_);
  hint_ = new PosSearchProductsHint(true, body_);
  error_ = new QLabel(body_);
  error_->setObjectName(QStringLiteral("posModernProductsError"));
  // The text comes from a load error, so it is shown as it stands; a QLabel left to detect the
  // format could take angle brackets in it for markup.
  error_->setTextFormat(Qt::PlainText);
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  error_->setProperty("role", QStringLiteral("muted"));
  syncing_ = new QWidget(body_);
  auto* syncingLayout = new QVBoxLayout(syncing_);
  syncingLayout->addWidget(new BusySpinner(28, lookTokens(Look::Modern).colors.primary, 3.0, syncing_), 0, Qt::AlignCenter);
  noProducts_ = new QWidget(body_);
  noProducts_->setObjectName(QStringLiteral("posModernNoProducts"));
  auto* noLayout = new QVBoxLayout(noProducts_);
  noLayout->addStretch(1);
  auto* noIcon = new QLabel(noProducts_);
  noIcon->setPixmap(lineIconPixmap(LineIcon::search, lookTokens(Look::Modern).colors.muted, 32));
  noIcon->setAlignment(Qt::AlignCenter);
  noLayout->addWidget(noIcon);
  auto* noText = new QLabel(orvo::tr(QStringLiteral("pos.modern.no_products")), noProducts_);
  noText->setObjectName(QStringLiteral("posModernNoProductsText"));
  noText->setAlignment(Qt::AlignCenter);
  noText->setProperty("role", QStringLiteral("muted"));
  noLayout->addWidget(noText);
  noLayout->addStretch(1);
  grid_ = new PosProductGrid(body_);
  // The casts give the braced list one element type, without which the loop would not compile.
  for (QWidget* page : {static_cast<QWidget*>(empty_), static_cast<QWidget*>(hint_), static_cast<QWidget*>(error_),
                        syncing_, noProducts_, static_cast<QWidget*>(grid_)}) {
    body_->addWidget(page);
  }
  column->addWidget(body_, 1);

  ProviderContainer* c = &container_;
  connect(modes_, &ProductSearchFilterButtons::modeChosen, this,
          [c](ProductSearchMode mode) { c->notifier(posSearchModeProvider).setState(mode); });
  // Field and query provider feed each other: typing sets the provider, and refresh() writes the
  // provider's query back into the field. The comparison here and the one in refresh() stop the
  // loop once both hold the same text.
  connect(field_, &QLineEdit::textChanged, this, [c](const QString& text) {
    if (c->read(posSearchQueryProvider) != text) c->notifier(posSearchQueryProvider).setState(text);
  });
  connect(field_, &QLineEdit::returnPressed, this, &PosModernCatalogue::submitScan);
  connect(refresh_, &PosTileButton::tapped, this, &PosModernCatalogue::refreshRequested);
  connect(grid_, &PosProductGrid::productTapped, this, &PosModernCatalogue::productTapped);
  connect(grid_, &PosProductGrid::productCustomized, this, &PosModernCatalogue::productCustomized);
  // The tab signals just change the provider. The bar is redrawn when posOrderTabsProvider reports
  // its new state to the watch below, so the chips show what the provider accepted rather than
  // what was pressed.
  connect(tabs_, &PosModernOrderTabsBar::selectTab, this, [c](const QString& id) { c->notifier(posOrderTabsProvider).selectTab(id); });
  connect(tabs_, &PosModernOrderTabsBar::closeTab, this, [c](const QString& id) { c->notifier(posOrderTabsProvider).closeTab(id); });
  connect(tabs_, &PosModernOrderTabsBar::addTab, this, [c] { c->notifier(posOrderTabsProvider).addTab(); });
  connect(tabs_, &PosModernOrderTabsBar::tabLimitReached, this, &PosModernCatalogue::tabLimitReached);
  connect(empty_, &PosCatalogEmptyState::openManagementProducts, this, [c, this] {
    spawn(this, [&] { return c->read(posScreenRoutesProvider)->openManagement(posViewContextOf(this), QStringLiteral("products"), true, false, true); },
          "selling.openProducts");
  });

  // The focus keeper can act after a delay, so it gets a guarded pointer: once the catalogue is
  // gone the alive check answers false and the window lookup gives null instead of using a dead
  // widget.
  const QPointer<PosModernCatalogue> self(this);
  focusKeeper_ = new PosBarcodeSearchFocusController(
      field_, [c] { return c->read(appSettingsProvider).barcodeScannerEnabled; }, [self] { return !self.isNull(); },
      [self]() -> QWidget* { return self ? self->window() : nullptr; }, this);
  scanQueue_ = new PosBarcodeScanQueue(posViewContextOf(this), container_, true, this);
  // The signal goes out first, so directly connected slots have finished before the field asks for
  // the focus back, 40 ms later, ready for the next scan.
  connect(scanQueue_, &PosBarcodeScanQueue::scanFinished, this, [this] {
    Q_EMIT scanHandled();
    requestScannerFocus(40);
  });
  focusKeeper_->attach();

  // A product change renews the lists only; the grid takes them over at the next refresh().
  consumer_->watch(posAllProductsProvider, [this](const AsyncValue<PosProductList>&) { rebuildIndexes(); });
  consumer_->watch(posProductsProvider, [this](const AsyncValue<PosProductList>&) { rebuildIndexes(); });
  consumer_->watch(posOrderTabsProvider, [this](const PosOrderTabsState& tabs) {
    tabs_->setTabs(tabs.tabs, tabs.activeTabId, PosOrderTabsNotifier::kMaxTabs);
  });
  // Filled once by hand, so that the first refresh() does not depend on a provider having reported
  // a change.
  rebuildIndexes();
}

// Detaching in the destructor's body matters: the field and the keeper are child objects, which Qt
// deletes only after this body has run, so both still exist here.
PosModernCatalogue::~PosModernCatalogue() { focusKeeper_->detach(); }

void PosModernCatalogue::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrangeSearch();
}

// One row of 46 while the modes, the field (at least 120 wide) and the refresh button fit in it; else the
// modes on a row of their own over the field, so that nothing in the card is cut.
void PosModernCatalogue::arrangeSearch() {
  // The width is always worked out with the wide margins (12 and 5 a side), even while the narrow
  // ones are in use. The choice thus depends on the card's width alone and cannot flip back and
  // forth as the margins change. The parts besides the mode buttons add up to 199, so buttons 120
  // wide need an inner width of 319, which is a card of 353; at 352 the row is stacked.
  const int inner = width() - 2 * 12 - 2 * 5;
  const int oneRow = modes_->sizeHint().width() + 6 + 1 + 6 + 18 + 6 + 120 + 6 + 36;
  const bool stacked = inner < oneRow;
  if (stacked == searchStacked_) return;
  searchStacked_ = stacked;
  // Both widgets leave the row before either arrangement is made, so neither can end up in two
  // layouts. When stacked, the separator belongs to no layout and is hidden below.
  searchRow_->removeWidget(modes_);
  searchRow_->removeWidget(searchSeparator_);
  if (stacked) {
    // Narrow: the card and the column around it give up some of their margins, and the field its icon.
    searchRows_->insertWidget(0, modes_, 0, Qt::AlignLeading);
    searchRows_->setContentsMargins(2, 4, 2, 4);
    layout()->setContentsMargins(8, 12, 8, 0);
  } else {
    // Positions 0 and 1 bring back the order of the constructor: modes, separator, icon, field,
    // refresh button.
    searchRow_->insertWidget(0, modes_);
    searchRow_->insertWidget(1, searchSeparator_);
    searchRows_->setContentsMargins(5, 4, 5, 4);
    layout()->setContentsMargins(12, 12, 12, 0);
  }
  searchSeparator_->setVisible(!stacked);
  fieldIcon_->setVisible(!stacked);
  // Stacked, the height is 86: a mode row of 36 and a field row of 38, with 4 above, between and
  // below them. The constructor's 46 must match the value used here for one row, since an
  // unchanged arrangement returns early and never sets it.
  search_->setFixedHeight(stacked ? 4 + 36 + 4 + 38 + 4 : 46);
}

void PosModernCatalogue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The colour is looked up at each paint, so a change of look shows with the next repaint.
  p.setBrush(tokensOf(this).colors.surface);
  p.drawRoundedRect(QRectF(rect()), 22, 22);
}

bool PosModernCatalogue::scannerMode() const { return container_.read(appSettingsProvider).barcodeScannerEnabled; }

// Watches presses on the search field without consuming them, so the field still gets its click.
// Scanner mode is asked first and wins over the virtual keyboard setting; with both off, the soft
// keyboard is suppressed.
bool PosModernCatalogue::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::MouseButtonPress) {
    if (scannerMode()) {
      PosSoftKeyboard::onBarcodeSearchTap();
    } else if (container_.read(appSettingsProvider).enableVirtualKeyboard) {
      PosSoftKeyboard::allowIme(field_);
    } else {
      spawn(this, [&] { return PosSoftKeyboard::suppressSoftKeyboardOnly(); }, "selling.keyboard");
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PosModernCatalogue::requestScannerFocus(int delayMs) { focusKeeper_->requestFocus(delayMs); }

void PosModernCatalogue::submitScan() {
  // Enter hands over a code only in scanner mode; otherwise it does nothing of its own.
  if (!scannerMode()) return;
  // The code is copied out before the field is emptied, and handed over after, so a following scan
  // starts in an empty field. Spaces around it are dropped: " 12345 " is submitted as "12345",
  // while a field of spaces only returns here and stays as it is.
  const QString code = field_->text().trimmed();
  if (code.isEmpty()) return;
  field_->clear();
  container_.notifier(posSearchQueryProvider).setState(QString());
  scanQueue_->submit(code);
}

QString PosModernCatalogue::errorText() const { return error_->text(); }

// Brings both lists in line with their providers: the whole catalogue, used for "All" and for
// searches, and the list of the chosen category. Either may be unset, which refresh() counts as no
// products.
void PosModernCatalogue::rebuildIndexes() {
  followIndexedProducts(container_.read(posAllProductsProvider), allProducts_);
  followIndexedProducts(container_.read(posProductsProvider), categoryProducts_);
  // Forgetting the source makes the next refresh() hand the grid its products again, even if the
  // new list has the same address as the old one.
  gridSource_ = nullptr;
}

// Records the view for view() and brings its page to the front; each value of View has its own
// page in the stack.
void PosModernCatalogue::showView(View view) {
  view_ = view;
  QWidget* page = nullptr;
  switch (view) {
    case View::emptyCatalogue:
      page = empty_;
      break;
    case View::searchHint:
      page = hint_;
      break;
    case View::error:
      page = error_;
      break;
    case View::syncing:
      page = syncing_;
      break;
    case View::noProducts:
      page = noProducts_;
      break;
    case View::grid:
      page = grid_;
      break;
  }
  if (body_->currentWidget() != page) body_->setCurrentWidget(page);
}

void PosModernCatalogue::setCrowded(bool crowded) {
  grid_->setModernMinimumCardWidth(crowded ? kPosModernCrowdedCardMin : 0);
}

// Takes its provider values at the start and works from these copies throughout. The search row,
// chips and grid settings are updated in every case; after that the first matching condition picks
// the body's page and returns, so the order of the checks is their priority.
void PosModernCatalogue::refresh(bool narrow) {
  const AppSettings settings = container_.read(appSettingsProvider);
  const QString query = container_.read(posSearchQueryProvider);
  const ProductSearchMode mode = container_.read(posSearchModeProvider);
  const std::optional<QString> category = container_.read(selectedPosCategoryIdProvider);
  const PosCatalogSyncState sync = container_.read(posCatalogSyncProvider);
  const AsyncValue<PosProductList> all = container_.read(posAllProductsProvider);
  const AsyncValue<PosProductList> categoryList = container_.read(posProductsProvider);
  const QString language = catalogueLanguage();

  // Search row.
  modes_->setCurrentMode(mode);
  const bool scanner = settings.barcodeScannerEnabled;
  field_->setPlaceholderText(scanner ? orvo::tr(QStringLiteral("pos.barcode.scan_hint"))
                                     : ProductSearchModeLabels::placeholder(mode));
  fieldIcon_->setPixmap(lineIconPixmap(scanner ? LineIcon::scanner : LineIcon::search,
                                       lookTokens(Look::Modern).colors.muted, 18));
  // Set only when different, since setText() moves the cursor to the end and would disturb someone
  // typing in the middle of the query.
  if (field_->text() != query) field_->setText(query);
  // The button and the spinner take turns, so a refresh cannot be pressed while a sync is running.
  refresh_->setVisible(!sync.isSyncing);
  refreshSpinner_->setVisible(sync.isSyncing);

  // A query of spaces only does not count as searching: the chips stay and the products remain
  // hidden if the settings hide them until a search.
  const bool searching = !query.trimmed().isEmpty();
  const bool hideUntilSearch = settings.hideProductsUntilSearch && !searching;
  const AsyncValue<std::vector<PosCategory>> categories = container_.read(posCategoriesProvider);
  // Categories without a value, such as before they are loaded, give an empty list, and that hides
  // the chip row.
  const std::vector<PosCategory> categoryValues =
      categories.hasValue() ? categories.value() : std::vector<PosCategory>{};

  // Category chips: "All", then one per category.
  const bool chipsShown = !hideUntilSearch && !searching && !categoryValues.empty();
  chipScroll_->setVisible(chipsShown);
  // The chips are made again only when the categories or the language change; a choice moves the selected
  // look from one chip to the other over 140 ms.
  QString key = language;
  // The key joins the language with each category's id and shown name, such as
  // "en|7:Drinks|9:Snacks", so a renamed, added, removed or reordered category changes it. It is
  // stored only when the row is shown; a change made while the row is hidden is caught when it
  // next appears.
  for (const PosCategory& cat : categoryValues) key += QLatin1Char('|') + cat.id + QLatin1Char(':') + categoryDisplayName(cat, language);
  if (chipsShown && key != chipsKey_) {
    chipsKey_ = key;
    for (PosTileButton* chip : chips_) {
      chipLayout_->removeWidget(chip);
      chip->deleteLater();
    }
    chips_.clear();
    chipIds_.clear();
    const auto addChip = [this](const QString& name, const QString& label, bool selected, std::optional<QString> id) {
      auto* chip = new PosTileButton(chipRow_);
      chip->setObjectName(name);
      chip->setArrangement(PosTileButton::Arrangement::row);
      chip->setLabel(label);
      chip->setLabelPx(13);
      chip->setCornerRadius(17);
      chip->setPadding(14, 4, 4);
      chip->setFixedHeight(34);
      // As wide as its label in bold: a chip keeps its width when it is chosen.
      chip->setBold(true);
      chip->setMinimumWidth(chip->sizeHint().width());
      chip->setBold(selected);
      chip->setTone(selected ? PosTone::accent : PosTone::plain);
      ProviderContainer* c = &container_;
      connect(chip, &PosTileButton::tapped, this, [c, id] { c->notifier(selectedPosCategoryIdProvider).setState(id); });
      // The number of chips made so far is the next free position, which keeps "All" first and the
      // chips ahead of anything else the layout holds. chips_ and chipIds_ grow together, as the
      // loop below pairs them by index.
      chipLayout_->insertWidget(static_cast<int>(chips_.size()), chip);
      chips_ << chip;
      chipIds_ << id;
    };
    addChip(QStringLiteral("posModernCategoryAll"), orvo::tr(QStringLiteral("pos.modern.all_categories")),
            !category.has_value(), std::nullopt);
    for (const PosCategory& cat : categoryValues) {
      addChip(QStringLiteral("posModernCategory_") + cat.id, categoryDisplayName(cat, language),
              category && *category == cat.id, cat.id);
    }
  }
  for (qsizetype i = 0; i < chips_.size(); ++i) {
    PosTileButton* chip = chips_[i];
    // Two empty optionals are equal, so "All", whose id is empty, is selected exactly when no
    // category is chosen. Chips just made already have the right tone and are not animated.
    const bool selected = chipIds_[i] == category;
    const PosTone tone = selected ? PosTone::accent : PosTone::plain;
    chip->setBold(selected);
    if (chip->tone() != tone) chip->animateTone(chip->tone(), tone, kChipChange);
  }

  grid_->setLanguage(language);
  grid_->setModernColumns(posModernGridColumns(settings.gridColumns, settings.productCardSizePercent), narrow);
  empty_->setCanOpenManagement(UserAccessWidgetRef{container_.read(effectiveUserAccessProvider)}.canAccessManagementNav());

  // An empty catalogue comes before the search hint, as there would be nothing to search for.
  if (isPosCatalogEmpty(all, query, category, sync)) {
    showView(View::emptyCatalogue);
    return;
  }
  // This comes before the error check, so with products hidden until a search, a load error is not
  // shown until one begins.
  if (hideUntilSearch) {
    showView(View::searchHint);
    return;
  }
  // A search looks through the whole catalogue, whichever category is chosen.
  const bool fromAll = searching || !category;
  const AsyncValue<PosProductList>& errorSource = category ? categoryList : all;
  if (errorSource.hasError()) {
    error_->setText(ApiJson::messageFor(errorSource.error()));
    showView(View::error);
    return;
  }
  const std::optional<PosProductList>& products = fromAll ? allProducts_ : categoryProducts_;
  // An unset `shown` means the whole list, while an empty one means that the search matched
  // nothing. With 240 products the count is 240 without a search and 3 for a search with three
  // matches; an unset product list counts 0.
  std::optional<std::vector<std::size_t>> shown;
  if (searching && products) shown = products->searchIndex().matching(query, mode);
  const std::size_t count = !products ? 0 : (shown ? shown->size() : products->size());
  if (count == 0) {
    // With nothing to show, a running sync gives the spinner, as products may still arrive;
    // otherwise the card says there are none.
    showView(sync.isSyncing ? View::syncing : View::noProducts);
    return;
  }
  // The address is only compared, to tell whether the grid already has this list. Moving between
  // "All" and a category changes the list and hands it over anew; typing on in a search changes
  // just which of its products are shown.
  if (gridSource_ != &products->products()) {
    gridSource_ = &products->products();
    grid_->setProducts(products->shared(), std::move(shown));
  } else {
    grid_->setShown(std::move(shown));
  }
  showView(View::grid);
}

}  // namespace orvo
