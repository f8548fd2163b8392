/*
 * Runs the filling-station selling screen: a fuel is tapped, an amount in riyals entered, the
 * litres worked out and the sale paid. Watched providers lead to showProducts, which picks the
 * page of area_, while a tapped card sets selected_ through productTapped. The amount is kept just
 * as the text of amount_, and refreshForm derives the quick chips, the summary and the pay button
 * from it. pay puts the fuel line in the cart and then opens the checkout sheet; PosSellingActions
 * runs the sale and its answer resets the form on success. Longer tasks hold the screen through a
 * QPointer, as it may close while they wait.
 */
#include "features/pos/fuel/pos_gas_station_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/providers/global_providers.h"
#include "core/repositories/catalog_names.h"
#include "core/repositories/pos_recent_invoices_repository.h"
#include "core/services/session_storage.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/fuel/fuel_sale_rules.h"
#include "features/pos/phone/pos_mobile_checkout_sheet.h"
#include "features/pos/phone/pos_mobile_customer_sheet.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "features/pos/services/gas_station_quantity.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/session_ui/pos_session_nav_section.h"
#include "features/pos/widgets/pos_catalog_empty_state.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "features/pos/widgets/product_image_cache.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// A fuel's unit as the screen shows it: a litre (no unit, or one of the litre spellings) in the screen's
// language, any other unit as the back end names it.
bool isLitre(const QString& unit) { return fuelUnitSymbol(unit) == QLatin1String("L"); }

QString shownUnitName(const QString& unit) {
  return unit.trimmed().isEmpty() || isLitre(unit) ? orvo::tr(QStringLiteral("pos.gas_station.unit_litre")) : unit.trimmed();
}

QString shownUnitSymbol(const QString& unit) {
  return isLitre(unit) ? orvo::tr(QStringLiteral("pos.gas_station.unit_symbol_litre")) : fuelUnitSymbol(unit);
}

// Used for the grid layout and again in relayout's width sum; both must take the same values, or
// the tiles no longer fit the view.
constexpr int kFuelTilePadding = 8;
constexpr int kFuelTileSpacing = 4;
const QColor kHeaderFill{0x22, 0x2D, 0x3A};
const QColor kPayGreen{0x2E, 0x7D, 0x32};
const QColor kChipGreen{0x2E, 0x7D, 0x32};
const QColor kCardAccents[5] = {QColor(0x5C, 0xB8, 0x5C), QColor(0x33, 0x7A, 0xB7), QColor(0xF0, 0xAD, 0x4E),
                                QColor(0x9B, 0x59, 0xB6), QColor(0xE7, 0x4C, 0x3C)};

// Asked for at each filling of the grid, so the names follow the language in force at that moment.
QString fuelLanguage() { return TranslationLoader::instance().language(); }

// The fuel's picture, filling its box: a grey placeholder with a pump without an address, with a broken
// picture when it cannot be loaded.
class FuelProductImage : public QWidget {
public:
  // The image cache is shared by the cards, so its signal names the address it has settled and a
  // card repaints just for its own. Passing this as context ends the connection with the widget.
  // Without an address there is nothing to wait for.
  FuelProductImage(QString url, QWidget* parent) : QWidget(parent), url_(std::move(url)) {
    if (!url_.isEmpty()) {
      connect(&ProductImageCache::instance(), &ProductImageCache::settled, this, [this](const QString& settled) {
        if (settled == url_) update();
      });
    }
  }

protected:
  // The cache is asked again on each paint. While the picture is not there the box stays plain
  // grey; the settled signal then causes another paint, which finds either the picture or the
  // failure.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0xEE, 0xEE, 0xEE);
    if (url_.isEmpty()) {
      p.fillRect(rect(), grey);
      paintIcon(p, LineIcon::fuelPump);
      return;
    }
    QImage image;
    const ProductImageCache::Status status = ProductImageCache::instance().request(url_, &image);
    if (status == ProductImageCache::Status::loaded && !image.isNull()) {
      // Scales until the box is covered and cuts the overhang evenly. A 200 by 100 picture in a
      // 100 by 100 box stays 200 by 100 and starts at x = -50, losing 50 pixels on either side.
      const QSize scaled = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
      const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
      p.setClipRect(rect());
      p.drawImage(target, image);
      return;
    }
    p.fillRect(rect(), grey);
    if (status == ProductImageCache::Status::failed) paintIcon(p, LineIcon::brokenImage);
  }

private:
  void paintIcon(QPainter& p, LineIcon icon) {
    // A third of the shorter side, but at least 16: a box of 120 by 90 gives 30, one of 30 by 30
    // gives 16.
    const int side = std::max(16, std::min(width(), height()) / 3);
    paintLineIcon(p, icon, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), QColor(0x9E, 0x9E, 0x9E));
  }

  QString url_;
};

// One fuel card: picture, name and price per unit; chosen, a 2-pixel border in its accent and a check.
class FuelCard : public QFrame {
public:
  // A card is built for one state and has no setters: a new selection, language or width makes
  // FuelProductGrid::relayout replace it.
  FuelCard(const Product& product, const QString& language, const QColor& accent, bool selected,
           std::function<void()> onTap, QWidget* parent)
      : QFrame(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("fuelCard"));
    setProperty("selected", selected);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#fuelCard { background: white; border: %1px solid %2; border-radius: 2px; }")
                      .arg(selected ? 2 : 1)
                      .arg(selected ? accent.name() : QStringLiteral("#D0D0D0")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    // The stretch gives the picture the height that the name and the price leave.
    column->addWidget(new FuelProductImage(product.imageUrl.value_or(QString()).trimmed(), this), 1);
    // One line, cut with an ellipsis at the card's own width.
    auto* name = new ElidedLabel(productDisplayName(product, language), this);
    name->setObjectName(QStringLiteral("fuelCardName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    if (selected) name->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    column->addWidget(name);
    const QString unit = shownUnitName(product.unit);
    auto* price = new QLabel(orvo::tr(QStringLiteral("pos.gas_station.price_per_unit"),
                                      {{QStringLiteral("price"), formatGasStationProductCardPrice(product)},
                                       {QStringLiteral("unit"), unit}}),
                             this);
    price->setObjectName(QStringLiteral("fuelCardPrice"));
    price->setTextFormat(Qt::PlainText);
    // The width hint is ignored, so a long price does not ask for more room than the tile has.
    price->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    price->setStyleSheet(QStringLiteral("color: #666; font-size: 11px;"));
    column->addWidget(price);
    if (selected) {
      auto* badge = new QLabel(this);
      badge->setObjectName(QStringLiteral("fuelCardCheck"));
      badge->setPixmap(lineIconPixmap(LineIcon::checkCircle, accent, 20));
      badge->setFixedSize(20, 20);
      // Placed by hand, outside the layout, and raised so that it lies over the picture.
      badge->move(6, 6);
      badge->raise();
    }
  }

protected:
  // Accepting the press makes the release arrive at this card, and keeps the press from travelling
  // up to the screen, whose mousePressEvent puts the keyboard away.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the card cancels the tap. The callback comes last because it makes the
    // grid rebuild its cards, and this card is among those scheduled for deletion.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

private:
  std::function<void()> onTap_;
};

// A button of the dark header: a light line icon of 22 pixels, a faint fill under the pointer.
class FuelHeaderButton : public QToolButton {
public:
  FuelHeaderButton(LineIcon icon, QWidget* parent) : QToolButton(parent), icon_(icon) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, isDown() ? 48 : 30));
      p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    constexpr qreal kSide = 22;
    const QRectF box((width() - kSide) / 2.0, (height() - kSide) / 2.0, kSide, kSide);
    // In a right-to-left layout, icons with a direction are flipped. The translate and the scale
    // map x to width - x, and as the box is centred the icon stays where it was.
    const bool mirrored = layoutDirection() == Qt::RightToLeft && isDirectionalLineIcon(icon_);
    if (mirrored) {
      p.translate(width(), 0);
      p.scale(-1, 1);
    }
    paintLineIcon(p, icon_, box, isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 110));
  }

private:
  LineIcon icon_;
};

// An empty tip leaves the button without a tooltip, as for the menu button.
QToolButton* headerButton(LineIcon icon, const QString& name, const QString& tip, QWidget* parent) {
  auto* button = new FuelHeaderButton(icon, parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  if (!tip.isEmpty()) button->setToolTip(tip);
  button->setFixedSize(40, 40);
  return button;
}

// None when either id is missing, so that callers do not ask for invoices without a complete
// company and branch.
std::optional<CatalogScope> fuelBranchScope(ProviderContainer& container) {
  const std::shared_ptr<SessionStorage> session = container.read(sessionStorageProvider);
  const QString companyId = session->companyId().value_or(QString());
  const QString branchId = session->branchId().value_or(QString());
  if (companyId.isEmpty() || branchId.isEmpty()) return std::nullopt;
  return CatalogScope{companyId, branchId};
}

// The issued invoices the reprint chooses from: the listed ones, or, while a search or date range
// narrows the list, the branch's newest invoices kept in the cache.
QCoro::Task<QList<InvoiceRecord>> reprintCandidates(ProviderContainer* container) {
  const PosTransactionsState state = container->read(posTransactionsProvider);
  // With such filters the listed invoices are a search result, and the newest among them need not
  // be the branch's newest.
  if (!state.filters.usesApiQuery()) co_return state.invoices;
  const std::optional<CatalogScope> scope = fuelBranchScope(*container);
  // Without a branch the answer is an empty list, which the caller treats like having no invoices.
  if (!scope) co_return QList<InvoiceRecord>{};
  auto reading = container->read(posRecentInvoicesRepositoryProvider)->getInvoices(*scope);
  const std::vector<InvoiceRecord> cached = co_await std::move(reading);
  co_return QList<InvoiceRecord>(cached.begin(), cached.end());
}

}  // namespace

// ---- grid ---------------------------------------------------------------------------------------------

FuelProductGrid::FuelProductGrid(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("fuelProductGrid"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  // Not needed, as relayout sizes the tiles to the width at hand.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tiles_ = new QWidget(this);
  grid_ = new QGridLayout(tiles_);
  grid_->setContentsMargins(kFuelTilePadding, kFuelTilePadding, kFuelTilePadding, kFuelTilePadding);
  grid_->setSpacing(kFuelTileSpacing);
  // Keeps a few tiles together at the top and at the leading edge, which is the right one in a
  // right-to-left layout, instead of spreading them over the view.
  grid_->setAlignment(Qt::AlignTop | Qt::AlignLeading);
  setWidget(tiles_);
}

// Takes list, language and selection together and rebuilds the cards, also when just the selection
// has changed.
void FuelProductGrid::setProducts(std::vector<Product> products, const QString& languageCode,
                                  const std::optional<QString>& selectedId) {
  products_ = std::move(products);
  language_ = languageCode;
  selectedId_ = selectedId;
  // Matches no real width, marking the present layout as out of date until relayout stores the new
  // one.
  laidOutWidth_ = -1;
  relayout();
}

void FuelProductGrid::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // relayout changes the height, which can bring another resize event. Comparing the width alone
  // keeps that from rebuilding the cards a second time.
  if (width() != laidOutWidth_) relayout();
}

// Decides the column count and whether the grid scrolls, drops the old cards and then creates new
// ones for the present width. The width is stored first, so resize events caused further down find
// it already up to date.
void FuelProductGrid::relayout() {
  const int available = width();
  laidOutWidth_ = available;
  columns_ = fuelGridColumns(available);
  const int count = static_cast<int>(products_.size());
  // A height means the rows are shown in full without scrolling; none means the grid scrolls
  // inside the room it gets.
  const std::optional<int> fixedHeight = fuelGridFixedHeight(available, count);
  scrolls_ = !fixedHeight.has_value();
  // Rows plus the padding above and below; a scrolling grid takes what it is given.
  if (fixedHeight) {
    setFixedHeight(*fixedHeight + 2 * kFuelTilePadding);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    // setFixedHeight pins both the minimum and the maximum, so an earlier fixed layout has to be
    // undone on both sides.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  for (QWidget* card : std::as_const(cards_)) {
    // Out of the layout at once: a card waiting to be deleted must not size the rows of the new ones.
    grid_->removeWidget(card);
    card->hide();
    // Deletion has to wait: relayout can be running inside the mouse release of one of these very
    // cards.
    card->deleteLater();
  }
  cards_.clear();
  // Room for the bar is set aside whenever the grid may scroll, so the tiles keep their width
  // whether or not the bar is showing.
  const int scrollbar = scrolls_ ? verticalScrollBar()->sizeHint().width() : 0;
  // What is left after the bar, the padding and the gaps is shared by the columns. With a width of
  // 400, three columns and no bar that is (400 - 16 - 8) / 3 = 125. Tiles do not go below 40, and
  // the inner max keeps the division from zero.
  const int tileWidth = std::max(
      40, (available - scrollbar - 2 * kFuelTilePadding - (columns_ - 1) * kFuelTileSpacing) / std::max(1, columns_));
  // Slightly wider than high: a width of 125 gives a height of 119.
  const int tileHeight = static_cast<int>(std::floor(tileWidth / 1.05));
  for (int i = 0; i < count; ++i) {
    // A copy, because the tap handler keeps it beyond this loop and products_ may be replaced in
    // the meantime.
    const Product product = products_[static_cast<size_t>(i)];
    // The accent goes by position and repeats after five cards: the sixth, i = 5, has the colour
    // of the first.
    auto* card = new FuelCard(product, language_, kCardAccents[i % 5], selectedId_ && *selectedId_ == product.id,
                              [this, product] { Q_EMIT productTapped(product); }, tiles_);
    card->setFixedSize(tileWidth, tileHeight);
    // Fills row by row: with three columns, i = 4 lands in row 1, column 1, both counted from
    // zero.
    grid_->addWidget(card, i / columns_, i % columns_);
    card->show();
    cards_.append(card);
  }
}

// ---- screen -------------------------------------------------------------------------------------------

PosGasStationScreen::PosGasStationScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posGasStationScreen"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("gasHeader"));
  bar->setStyleSheet(QStringLiteral("#gasHeader { background: %1; }").arg(kHeaderFill.name()));
  buildHeader(bar);
  column->addWidget(bar);

  // showProducts addresses these pages by index, so the order in which they are added is fixed: 0
  // spinner, 1 message with retry, 2 empty catalogue, 3 grid.
  area_ = new QStackedWidget(this);
  auto* spinnerPage = new QWidget(area_);
  auto* spinnerBox = new QVBoxLayout(spinnerPage);
  areaSpinner_ = new BusySpinner(32, kPayGreen, 3.0, spinnerPage);
  spinnerBox->addWidget(areaSpinner_, 0, Qt::AlignCenter);
  area_->addWidget(spinnerPage);
  auto* messagePage = new QWidget(area_);
  auto* messageBox = new QVBoxLayout(messagePage);
  messageBox->addStretch(1);
  areaMessage_ = new QLabel(messagePage);
  areaMessage_->setObjectName(QStringLiteral("gasAreaMessage"));
  areaMessage_->setAlignment(Qt::AlignCenter);
  areaMessage_->setWordWrap(true);
  areaMessage_->setTextFormat(Qt::PlainText);
  areaMessage_->setStyleSheet(QStringLiteral("color: #777;"));
  messageBox->addWidget(areaMessage_);
  retry_ = new QPushButton(orvo::tr(QStringLiteral("common.retry")), messagePage);
  retry_->setObjectName(QStringLiteral("gasRetry"));
  ProviderContainer* c = &container_;
  // The outcome is not handled here; it comes back through the watches on the sync state and the
  // products, which call showProducts.
  connect(retry_, &QPushButton::clicked, this,
          [c] { spawn(c, [&] { return c->notifier(posCatalogSyncProvider).refreshFromApi(); }, "fuel.retryCatalog"); });
  messageBox->addWidget(retry_, 0, Qt::AlignCenter);
  messageBox->addStretch(1);
  area_->addWidget(messagePage);
  auto* emptyState = new PosCatalogEmptyState(area_);
  emptyState_ = emptyState;
  area_->addWidget(emptyState);
  connect(emptyState, &PosCatalogEmptyState::openManagementProducts, this, [this] {
    spawn(container_, [&] { return container_.read(posScreenRoutesProvider)
              ->openManagement(posViewContextOf(this), QStringLiteral("products"), true, false, false); },
          "fuel.addProduct");
  });
  auto* gridPage = new QWidget(area_);
  auto* gridBox = new QVBoxLayout(gridPage);
  gridBox->setContentsMargins(0, 0, 0, 0);
  grid_ = new FuelProductGrid(gridPage);
  gridBox->addWidget(grid_);
  // Takes the height a short, fixed grid leaves over, so that the cards stay at the top of the
  // page.
  gridBox->addStretch(1);
  area_->addWidget(gridPage);
  connect(grid_, &FuelProductGrid::productTapped, this, &PosGasStationScreen::selectProduct);
  column->addWidget(area_, 1);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("gasAmountPanel"));
  panel->setStyleSheet(QStringLiteral("#gasAmountPanel { background: white; border-top: 1px solid #DDDDDD; }"));
  buildAmountPanel(panel);
  column->addWidget(panel);

  auto* payBox = new QWidget(this);
  auto* payRow = new QVBoxLayout(payBox);
  payRow->setContentsMargins(12, 8, 12, 12);
  pay_ = new QPushButton(payBox);
  pay_->setObjectName(QStringLiteral("gasPay"));
  pay_->setFixedHeight(50);
  pay_->setCursor(Qt::PointingHandCursor);
  QFont payFont = pay_->font();
  payFont.setBold(true);
  payFont.setPixelSize(16);
  pay_->setFont(payFont);
  pay_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 2px; }"
                                     " QPushButton:disabled { background: #BDBDBD; color: white; }")
                          .arg(kPayGreen.name()));
  // Lies inside the button and starts hidden; refreshForm shows it in place of the text while a
  // checkout runs.
  paySpinner_ = BusySpinner::centredIn(pay_, 20, Qt::white);
  paySpinner_->hide();
  connect(pay_, &QPushButton::clicked, this, &PosGasStationScreen::pay);
  payRow->addWidget(pay_);
  column->addWidget(payBox);

  // The sale runs in this object rather than in the screen. busyChanged locks and unlocks the pay
  // button through refreshForm, and checkoutAnswered reports the outcome.
  actions_ = new PosSellingActions(container_, this, PosSellingActions::Options{});
  connect(actions_, &PosSellingActions::busyChanged, this, &PosGasStationScreen::refreshForm);
  connect(actions_, &PosSellingActions::checkoutAnswered, this,
          [this](const PosCheckoutResult& result) { onCheckoutAnswered(result.success); });

  // The watches come after the header, the pages, the amount panel and the pay button, because
  // their callbacks write to those widgets.
  consumer_->watch(gasStationProductsProvider, [this](const AsyncValue<PosProductList>& value) {
    products_ = value;
    showProducts();
  });
  // The new state is not taken from the argument: showProducts reads it from the container. It
  // matters for an empty catalogue, which looks different during a sync and after a failed one.
  consumer_->watch(posCatalogSyncProvider, [this](const PosCatalogSyncState&) { showProducts(); });
  consumer_->watch(effectiveUserAccessProvider, [this](const auto&) { showProducts(); });
  // The reprint button is there while the receipt print job is switched on in the settings.
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    print_->setVisible(isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kReceipt)));
  });
  consumer_->watch(posSessionProvider,
                   [this](const PosSessionState& state) { closeSession_->setVisible(state.info.isOpen); });
  // Gives the chips, the summary and the pay button their starting look, with no fuel chosen and
  // no amount.
  refreshForm();

  const QPointer<PosGasStationScreen> self(this);
  // Waits for the first frame so that loading the invoices does not hold up the screen. The loaded
  // list is the one reprintCandidates looks at first. The screen may have closed by then, hence
  // the test of self.
  afterFirstFrame(this, [self] {
    if (self) spawn(self->container_, [&] { return self->container_.notifier(posTransactionsProvider).load(); },
                    "fuel.transactions");
  });
}

PosGasStationScreen::~PosGasStationScreen() = default;

// Creates print_ and closeSession_, whose visibility the constructor's watches set, so it has to
// run before they are registered.
void PosGasStationScreen::buildHeader(QWidget* bar) {
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 4, 8, 4);
  row->setSpacing(2);
  ProviderContainer* c = &container_;
  const QPointer<PosGasStationScreen> self(this);
  menu_ = headerButton(LineIcon::menu, QStringLiteral("gasMenu"), QString(), bar);
  connect(menu_, &QToolButton::clicked, this, [c, self] {
    if (!self) return;
    // The inner callback runs later, out of the side menu, so it tests the screen again rather
    // than trusting the test made at the click.
    PosSideMenu::open(*c, self, [self] {
      if (self) self->actions_->openTablePicker();
    });
  });
  row->addWidget(menu_);
  refresh_ = headerButton(LineIcon::refresh, QStringLiteral("gasRefresh"), orvo::tr(QStringLiteral("common.refresh")), bar);
  connect(refresh_, &QToolButton::clicked, this, &PosGasStationScreen::refreshCatalog);
  row->addWidget(refresh_);
  print_ = headerButton(LineIcon::printer, QStringLiteral("gasPrintLast"), orvo::tr(QStringLiteral("pos.toolbar.last_order")), bar);
  connect(print_, &QToolButton::clicked, this, &PosGasStationScreen::printLastInvoice);
  row->addWidget(print_);
  transactions_ = headerButton(LineIcon::longReceipt, QStringLiteral("gasTransactions"),
                               orvo::tr(QStringLiteral("pos.toolbar.transactions")), bar);
  connect(transactions_, &QToolButton::clicked, this, [c, self] {
    if (self) spawn(self.data(), [&] { return showPosMobileTransactionsSheet(self, *c); }, "fuel.transactions");
  });
  row->addWidget(transactions_);
  // The title takes the room the buttons and the session block leave, cut with an ellipsis when short.
  title_ = new ElidedLabel(orvo::tr(QStringLiteral("pos.gas_station.title")), bar);
  title_->setObjectName(QStringLiteral("gasTitle"));
  title_->setAlignment(Qt::AlignCenter);
  title_->setStyleSheet(QStringLiteral("color: white; font-weight: 700; font-size: 16px;"));
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(title_, 1);
  sessionBlock_ = PosSessionNavSection::forSellingScreen(container_, true, false, bar);
  row->addWidget(sessionBlock_);
  closeSession_ = headerButton(LineIcon::logout, QStringLiteral("gasCloseSession"),
                               orvo::tr(QStringLiteral("pos.session.close_action")), bar);
  connect(closeSession_, &QToolButton::clicked, this, [c, self] {
    if (self) spawn(self.data(), [&] { return c->read(posScreenRoutesProvider)->closeSession(posViewContextOf(self), *c); },
                    "fuel.closeSession");
  });
  row->addWidget(closeSession_);
}

void PosGasStationScreen::buildAmountPanel(QWidget* panel) {
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  auto* label = new QLabel(orvo::tr(QStringLiteral("pos.gas_station.enter_amount_sar")), panel);
  label->setStyleSheet(QStringLiteral("color: #555;"));
  column->addWidget(label);

  auto* fieldRow = new QHBoxLayout;
  auto* currency = new QLabel(orvo::tr(QStringLiteral("pos.gas_station.currency")), panel);
  currency->setStyleSheet(QStringLiteral("color: #555; font-size: 18px; font-weight: 600;"));
  fieldRow->addWidget(currency);
  amount_ = new QLineEdit(panel);
  amount_->setObjectName(QStringLiteral("gasAmount"));
  amount_->setPlaceholderText(orvo::tr(QStringLiteral("pos.gas_station.amount_hint")));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QFont big = amount_->font();
  big.setBold(true);
  big.setPixelSize(26);
  amount_->setFont(big);
  amount_->setMinimumHeight(48);
  // Sends the field's presses through eventFilter, where the on-screen keyboard is allowed.
  amount_->installEventFilter(this);
  // Typing, pasting, a quick chip and clear() pass through here alike, since textChanged is also
  // emitted for changes made by code.
  connect(amount_, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString kept = filterFuelAmountInput(text);
    if (kept != text) {
      // setText re-enters this handler, and the inner call refreshes the form, so the outer one
      // just returns. This relies on filterFuelAmountInput leaving its own result unchanged;
      // otherwise the calls would not come to an end.
      amount_->setText(kept);  // comes back here with the kept text
      return;
    }
    refreshForm();
  });
  fieldRow->addWidget(amount_, 1);
  column->addLayout(fieldRow);

  auto* quick = new QLabel(orvo::tr(QStringLiteral("pos.gas_station.quick_amounts")), panel);
  quick->setStyleSheet(QStringLiteral("color: #555;"));
  column->addWidget(quick);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(8);
  // chips_ is filled in the order of kFuelQuickAmounts, and refreshForm pairs the two by index.
  for (int value : kFuelQuickAmounts) {
    auto* chip = new QPushButton(QString::number(value), panel);
    chip->setObjectName(QStringLiteral("gasQuick") + QString::number(value));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumHeight(36);
    // A chip just writes its value into the field. Whether it looks chosen is worked out from the
    // amount, so typing the same value marks it too.
    connect(chip, &QPushButton::clicked, this, [this, value] { amount_->setText(fuelAmountText(value)); });
    chips->addWidget(chip, 1);
    chips_.append(chip);
  }
  column->addLayout(chips);

  summary_ = new QFrame(panel);
  summary_->setObjectName(QStringLiteral("gasSummary"));
  summary_->setStyleSheet(QStringLiteral("#gasSummary { background: #F5F5F5; border-radius: 2px; }"));
  auto* rows = new QVBoxLayout(summary_);
  rows->setContentsMargins(10, 6, 10, 6);
  // value is a reference to the member pointer, so calling this creates the label and stores it in
  // litres_ or unitPrice_.
  const auto summaryRow = [this, rows](const char* key, QLabel*& value, const QString& name) {
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(orvo::tr(QString::fromLatin1(key)), summary_), 1);
    value = new QLabel(summary_);
    value->setObjectName(name);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    // Keeps the number ahead of its unit when the screen itself runs from right to left.
    value->setLayoutDirection(Qt::LeftToRight);
    line->addWidget(value);
    rows->addLayout(line);
  };
  summaryRow("pos.gas_station.liters_dispensed", litres_, QStringLiteral("gasLitres"));
  summaryRow("pos.gas_station.unit_price_label", unitPrice_, QStringLiteral("gasUnitPrice"));
  column->addWidget(summary_);
}

// Parsed from the field at each call, so there is no second copy of the amount to keep in step.
double PosGasStationScreen::amount() const { return fuelAmountValue(amount_->text()); }

// None until a fuel with a price above zero and an amount above zero are both there. refreshForm
// hides the summary for none.
std::optional<double> PosGasStationScreen::computedLitres() const {
  if (!selected_ || selected_->price <= 0 || amount() <= 0) return std::nullopt;
  return computeFuelQuantityFromAmount(amount(), selected_->price);
}

// Without actions_ the screen counts as not paying.
bool PosGasStationScreen::paying() const { return actions_ && actions_->checkoutBusy(); }

// Decides whether the button can be pressed. The price is not part of it: a fuel priced at 0
// leaves the button enabled, and payFlow answers with the invalid price message.
bool PosGasStationScreen::canPay() const { return selected_.has_value() && amount() > 0 && !paying(); }

// The order of the tests matters: first load, failure without data, empty list, then the grid.
// Products already held win over a reload or an error, so a refresh does not take the grid away.
void PosGasStationScreen::showProducts() {
  if (!area_) return;
  const PosCatalogSyncState sync = container_.read(posCatalogSyncProvider);
  if (products_.isLoading() && !products_.hasValue()) {
    area_->setCurrentIndex(0);
    return;
  }
  if (!products_.hasValue() && products_.hasError()) {
    areaMessage_->setText(ApiJson::messageFor(products_.error()));
    // The button belongs to the failed sync below, which shares this page and shows it again.
    retry_->hide();
    area_->setCurrentIndex(1);
    return;
  }
  const std::vector<Product> products = products_.valueOrNull().value_or(PosProductList());
  if (products.empty()) {
    // While a sync runs, an empty list may just not be filled yet, so the spinner stands in for
    // the empty page.
    if (sync.isSyncing) {
      area_->setCurrentIndex(0);
    } else if (sync.error && !sync.error->isEmpty()) {
      areaMessage_->setText(*sync.error);
      retry_->show();
      area_->setCurrentIndex(1);
    } else {
      // The link into product management shows for a user who may open the back office.
      emptyState_->setCanOpenManagement(
          UserAccessWidgetRef{container_.read(effectiveUserAccessProvider)}.canAccessManagementNav());
      area_->setCurrentIndex(2);
    }
    return;
  }
  // A chosen fuel that is gone from the catalogue is let go.
  if (selected_) {
    // The search goes by id, as a reload delivers new Product objects.
    const auto found = std::find_if(products.begin(), products.end(), [this](const Product& p) { return p.id == selected_->id; });
    if (found == products.end()) selected_.reset();
  }
  grid_->setProducts(products, fuelLanguage(), selected_ ? std::optional<QString>(selected_->id) : std::nullopt);
  area_->setCurrentIndex(3);
  // The fuel may just have been let go, which changes the summary and the pay button.
  refreshForm();
}

// Works out the whole lower half from the amount, the chosen fuel and the busy state. It stores no
// state of its own, so calling it once too often does no harm, while a change to one of the three
// needs a call.
void PosGasStationScreen::refreshForm() {
  const double value = amount();
  for (int i = 0; i < chips_.size(); ++i) {
    const bool chosen = fuelQuickChipChosen(value, kFuelQuickAmounts[i]);
    chips_[i]->setProperty("chosen", chosen);
    chips_[i]->setStyleSheet(chosen ? QStringLiteral("QPushButton { border: 1px solid %1; color: %1; background: #E8F5E9; "
                                                     "border-radius: 2px; font-weight: 600; }")
                                          .arg(kChipGreen.name())
                                    : QStringLiteral("QPushButton { border: 1px solid #CCCCCC; background: white; "
                                                     "border-radius: 2px; }"));
  }
  const std::optional<double> litres = computedLitres();
  // The frame is hidden as a whole without litres, so old texts left in its labels are not seen.
  summary_->setVisible(litres.has_value());
  if (litres && selected_) {
    const QString unit = selected_->displayUnit();
    litres_->setText(formatGasStationDecimal(*litres) + QLatin1Char(' ') + shownUnitSymbol(unit));
    unitPrice_->setText(orvo::tr(QStringLiteral("pos.gas_station.unit_price_value"),
                                 {{QStringLiteral("price"), formatGasStationDecimal(selected_->price)},
                                  {QStringLiteral("unit"), shownUnitSymbol(unit)}}));
  }
  const bool busy = paying();
  pay_->setEnabled(canPay());
  // The text gives way to the spinner, which sits in the middle of the same button.
  pay_->setText(busy ? QString() : fuelPayLabel(selected_.has_value(), value));
  paySpinner_->setVisible(busy);
}

// The reference points into the tapped card's own handler. It stays valid while the grid is
// rebuilt, because the old cards are deleted later and not on the spot.
void PosGasStationScreen::selectProduct(const Product& product) {
  selected_ = product;
  grid_->setProducts(products_.valueOrNull().value_or(PosProductList()), fuelLanguage(), product.id);
  refreshForm();
}

void PosGasStationScreen::error(const QString& key) { showPosNotification(this, orvo::tr(key), kPosToastError); }

void PosGasStationScreen::pay() { spawn(this, [&] { return payFlow(QPointer(this)); }, "fuel.pay"); }

// Checks the form, puts the fuel line in the cart and opens the checkout sheet. The screen comes
// in as a QPointer parameter, which lives in the coroutine frame and turns null if the screen is
// destroyed.
QCoro::Task<> PosGasStationScreen::payFlow(QPointer<PosGasStationScreen> self) {
  // A second press during a running checkout ends here, even if it gets past the disabled button.
  if (!self || self->paying()) co_return;
  if (!self->selected_) {
    self->error(QStringLiteral("pos.gas_station.select_product"));
    co_return;
  }
  // Copied together with the amount below, so this sale does not depend on later changes to the
  // form.
  const Product product = *self->selected_;
  if (product.price <= 0) {
    self->error(QStringLiteral("pos.gas_station.invalid_price"));
    co_return;
  }
  const double amount = self->amount();
  if (amount <= 0) {
    self->error(QStringLiteral("pos.gas_station.enter_amount"));
    co_return;
  }
  const double litres = computeFuelQuantityFromAmount(amount, product.price);
  // An amount above zero that still gives no quantity gets the same message as a missing amount,
  // and no line goes into the cart.
  if (litres <= 0) {
    self->error(QStringLiteral("pos.gas_station.enter_amount"));
    co_return;
  }
  ProviderContainer* container = &self->container_;
  // Comes before the sheet opens, so that the line is in the cart by the time the checkout starts.
  container->notifier(cartProvider).setFuelSaleLine(product, litres, amount);
  const QPointer<PosSellingActions> actions(self->actions_);
  auto asking = PosMobileCheckoutSheet::show(
      self, *container, self->paying(),
      [actions](const MobileCheckoutRequest& request) {
        if (!actions) return;
        PosSellingActions::CheckoutRun run;
        // Names the action being run: an open invoice is "open", and a method with the key "cash"
        // is "pay:cash".
        run.actionId = request.paymentStatus == QLatin1String("open") ? QStringLiteral("open")
                                                                      : QStringLiteral("pay:") + request.paymentMethod;
        run.kind = PosSellingActions::CheckoutKind::sale;
        run.paymentMethod = request.paymentMethod;
        run.paymentStatus = request.paymentStatus;
        run.cashPaid = request.cashPaid;
        run.payments = request.payments;
        actions->startCheckout(run);
      },
      true);
  // Nothing below touches self, so it needs no test after the wait.
  co_await std::move(asking);
}

// After a failure the fuel and the amount stay, so the cashier can try again without entering them
// anew.
void PosGasStationScreen::onCheckoutAnswered(bool success) {
  if (!success) return;
  // The sale went through: the form starts again.
  selected_.reset();
  // Clearing a filled field already refreshes the form through textChanged; the call at the end
  // also covers a field that was empty before.
  amount_->clear();
  // Rebuilds the cards without a selection, which removes the thick border and the check.
  grid_->setProducts(products_.valueOrNull().value_or(PosProductList()), fuelLanguage(), std::nullopt);
  refreshForm();
}

void PosGasStationScreen::refreshCatalog() { actions_->refreshCatalogue(); }

void PosGasStationScreen::printLastInvoice() { spawn(this, [&] { return printLastFlow(QPointer(this)); },
                                                     "fuel.printLast"); }

// Finds the newest invoice and prints it again. printing_ turns away a second press until the
// first has ended, whether it succeeded or failed.
QCoro::Task<> PosGasStationScreen::printLastFlow(QPointer<PosGasStationScreen> self) {
  if (!self || self->printing_) co_return;
  self->printing_ = true;
  ProviderContainer* container = &self->container_;
  std::exception_ptr failure;
  try {
    auto listing = reprintCandidates(container);
    QList<InvoiceRecord> invoices = co_await std::move(listing);
    // An empty answer can mean that the list has not been loaded yet, so it is loaded once and
    // looked at again before the screen says there are no invoices.
    if (invoices.isEmpty()) {
      auto loading = container->notifier(posTransactionsProvider).load();
      co_await std::move(loading);
      // printing_ is not reset on this path, as it went away with the screen.
      if (!self) co_return;
      auto again = reprintCandidates(container);
      invoices = co_await std::move(again);
    }
    // Both branches test self, since the waits above may have outlived the screen; in that case
    // nothing is printed or shown.
    if (self && invoices.isEmpty()) {
      self->error(QStringLiteral("pos.transactions.empty"));
    } else if (self) {
      // Dereferenced without a test, relying on newestInvoice finding one in a list that is not
      // empty.
      const InvoiceRecord newest = *newestInvoice(invoices);
      auto printing = container->read(posCheckoutProvider)->printInvoice(newest.id);
      const std::optional<QString> problem = co_await std::move(printing);
      if (self) {
        // A returned text is the problem to show; none means the print was sent.
        if (problem) {
          showPosNotification(self, *problem, kPosToastError);
        } else {
          showPosSuccessNotification(self, orvo::tr(QStringLiteral("pos.transactions.print_sent")));
        }
      }
    }
  } catch (...) {
    // Kept for after the try block, so that printing_ is reset in one place for success and
    // failure, before the message is shown.
    failure = std::current_exception();
  }
  if (self) self->printing_ = false;
  if (failure && self) showPosNotification(self, ApiJson::messageFor(failure), kPosToastError);
}

bool PosGasStationScreen::eventFilter(QObject* watched, QEvent* event) {
  // Reacts to a press on the field, not to focus, so focus set by code does not bring this about.
  // The event is passed on, and the field still places its cursor.
  if (watched == amount_ && event->type() == QEvent::MouseButtonPress) PosSoftKeyboard::allowIme(amount_);
  return QWidget::eventFilter(watched, event);
}

// Reached by presses that the widget under the pointer leaves unhandled; the fuel cards accept
// theirs, so tapping a fuel does not come here.
void PosGasStationScreen::mousePressEvent(QMouseEvent* event) {
  // A tap outside the amount field puts the on-screen keyboard away.
  spawn(this, [&] { return PosSoftKeyboard::hide(); }, "fuel.keyboard");
  QWidget::mousePressEvent(event);
}

}  // namespace orvo
