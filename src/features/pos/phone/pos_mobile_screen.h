#pragma once

// PosMobileScreen: the selling screen of phone-sized devices, shown for the stored layout "mobile". One
// column: the header (icon row, or the search row while searching or in scanner mode, with the menu at
// its end), the category
// chips, a 4-pixel gap, the product area (a three-column grid, the empty-catalogue view or the search
// hint) and the checkout bar. The cart, the checkout and the issued invoices open as bottom sheets; the
// classic side menu is the screen's end drawer.
//
// A sale whose order type needs a table asks for the table (the table picker) before the checkout sheet.
//
// The screen holds no sale state. Its checkout runs, results, reprints and catalogue refresh are the
// selling actions the desktop screens share; scanned codes go through the scan queue (a code submitted
// while another is handled waits its turn) and the focus keeper holds the search field for the scanner.
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "core/models/product.h"
#include "core/search/product_search_index.h"
#include "features/pos/phone/pos_mobile_rules.h"
#include "features/pos/providers/pos_product_list.h"
#include "features/pos/services/pos_next_turn.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QHBoxLayout;
class QStackedWidget;

namespace orvo {

class BusySpinner;
class Consumer;
class PosBarcodeScanQueue;
class PosBarcodeSearchFocusController;
class PosCatalogEmptyState;
class PosProductGrid;
class PosSearchProductsHint;
class PosSellingActions;
class PosSessionNavSection;
class PosSideMenu;
class PosTileButton;
class ProviderContainer;

// The checkout bar: the cart tile with its item badge, the total, and the green checkout button.
class PosMobileCheckoutBar : public QWidget {
  Q_OBJECT

public:
  explicit PosMobileCheckoutBar(QWidget* parent = nullptr);
  void setInputs(double total, int itemCount, bool busy);
  PosTileButton* cartTile() const { return cartTile_; }
  PosTileButton* checkoutButton() const { return checkout_; }
  QLabel* badge() const { return badge_; }
  QLabel* totalLabel() const { return total_; }

Q_SIGNALS:
  void cartTapped();
  void checkoutTapped();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  PosTileButton* cartTile_;
  QLabel* badge_;
  QLabel* total_;
  PosTileButton* checkout_;
};

class PosMobileScreen : public QWidget {
  Q_OBJECT

public:
  explicit PosMobileScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~PosMobileScreen() override;

  PosSellingActions* actions() const { return actions_; }
  PosProductGrid* grid() const { return grid_; }
  PosMobileCheckoutBar* checkoutBar() const { return bar_; }
  QLineEdit* searchField() const { return search_; }
  bool searchVisible() const { return searchVisible_; }
  PosBarcodeScanQueue* scanQueue() const { return scanQueue_; }
  // The header button of that object name ("posMobilePrint", "posMobileCloseSession", ...).
  PosTileButton* headerButton(const QString& name) const;
  // The chip of a category id ("" for all).
  PosTileButton* categoryChip(const QString& id) const;
  bool categoryStripShown() const;
  // Which page the product area shows: "empty", "hint" or "grid".
  QString productPage() const;

  // The cashier's actions, as the screen's parts start them (tests call them too).
  void tapProduct(const Product& product);
  void customiseProduct(const Product& product);
  void submitBarcode(const QString& text);
  void openCartSheet();
  void openCheckoutSheet();
  void printLastInvoice();
  void openTransactions();
  void openMenu();
  // Asks for the search field's focus after `delayMs` (scanner mode only); turns the header into the
  // search row first.
  void ensureBarcodeSearchReady(int delayMs = 16);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* buildHeader();
  void scheduleRefresh();
  void refreshAll();
  void refreshHeader();
  void refreshChips();
  void refreshProducts();
  void rebuildIndexes();
  void setSearchVisible(bool visible);
  void closeSearch();
  bool scannerMode() const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Whether the order type needs a table the order has not got yet.
  bool needsTableFirst() const;
  static QCoro::Task<> tableThenCheckoutFlow(QPointer<PosMobileScreen> self);
  static QCoro::Task<> printLastFlow(QPointer<PosMobileScreen> self);
  static QCoro::Task<> transactionsFlow(QPointer<PosMobileScreen> self);

  ProviderContainer& container_;
  Consumer* consumer_;
  PosSellingActions* actions_;
  PosBarcodeSearchFocusController* focusKeeper_ = nullptr;
  PosBarcodeScanQueue* scanQueue_ = nullptr;
  bool searchVisible_ = false;
  PosNextTurn refresh_{this, [this] { refreshAll(); }};
  bool printingLast_ = false;
  bool pickingTable_ = false;

  QStackedWidget* headerRows_ = nullptr;
  QWidget* iconRow_ = nullptr;
  QWidget* searchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  PosSessionNavSection* session_ = nullptr;
  QScrollArea* chipScroll_ = nullptr;
  QWidget* chipRow_ = nullptr;
  QHBoxLayout* chipLayout_ = nullptr;
  QWidget* chipBlank_ = nullptr;
  QString chipSignature_;
  QStackedWidget* content_ = nullptr;
  PosCatalogEmptyState* empty_ = nullptr;
  PosSearchProductsHint* hint_ = nullptr;
  PosProductGrid* grid_ = nullptr;
  QWidget* gridSpinner_ = nullptr;
  PosMobileCheckoutBar* bar_ = nullptr;
  QPointer<PosSideMenu> menu_;

  std::optional<PosProductList> allProducts_;
  std::optional<PosProductList> categoryProducts_;
  const std::vector<Product>* gridSource_ = nullptr;
};

}  // namespace orvo

#include "features/pos/fuel/pos_gas_station_screen.h"
#include "features/pos/screens/pos_mobile_screen_factory.h"

namespace orvo {

// What the program hands PosScreen for the "mobile" and the filling-station layouts.
class PosMobileScreenMaker final : public PosMobileScreenFactory {
public:
  QWidget* create(ProviderContainer& container, QWidget* parent) override { return new PosMobileScreen(container, parent); }
  QWidget* createGasStation(ProviderContainer& container, QWidget* parent) override {
    return new PosGasStationScreen(container, parent);
  }
};

}  // namespace orvo
