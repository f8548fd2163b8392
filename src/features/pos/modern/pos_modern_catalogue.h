#pragma once

// PosModernCatalogue: the catalogue card of the modern selling screen. From the top: the search row (the
// three search modes, the search field that also takes barcode scans, the refresh button), the category
// chips ("All" first; only while not searching), the order tabs, a divider, and the product grid or what
// shows in its place (the empty catalogue, the search hint, a load error, a spinner, "No products found").
//
// The grid is the selling screen's painted grid in its modern style, its columns taken from the settings.
// With the scanner switch on, Enter hands the field's code to the scan queue and empties the field; a
// code scanned while another is being looked up waits its turn.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "core/models/product.h"
#include "core/search/product_search_index.h"
#include "features/pos/providers/pos_product_list.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace orvo {

class BusySpinner;
class Consumer;
class PosBarcodeScanQueue;
class PosBarcodeSearchFocusController;
class PosCatalogEmptyState;
class PosModernOrderTabsBar;
class PosProductGrid;
class PosSearchProductsHint;
class PosTileButton;
class ProductSearchFilterButtons;
class ProviderContainer;

class PosModernCatalogue : public QWidget {
  Q_OBJECT

public:
  // What the body shows.
  enum class View { emptyCatalogue, searchHint, error, syncing, noProducts, grid };

  PosModernCatalogue(ProviderContainer& container, QWidget* parent = nullptr);
  ~PosModernCatalogue() override;

  // Reads the catalogue state and shows it; `narrow` below 900 pixels of window width.
  void refresh(bool narrow);
  // Crowded: the split gives the cart a line's width and this pane the rest, so the grid drops columns
  // rather than shrink its cards below kPosModernCrowdedCardMin.
  void setCrowded(bool crowded);

  QLineEdit* searchField() const { return field_; }
  PosProductGrid* grid() const { return grid_; }
  PosModernOrderTabsBar* tabsBar() const { return tabs_; }
  PosBarcodeScanQueue* scanQueue() const { return scanQueue_; }
  PosTileButton* refreshButton() const { return refresh_; }
  // The category chips shown ("All" first), empty when the row is hidden.
  QList<PosTileButton*> categoryChips() const { return chips_; }
  View view() const { return view_; }
  QString errorText() const;
  // Asks the focus keeper for the search field after `delayMs` (scanner mode only).
  void requestScannerFocus(int delayMs);
  // The search card stacks its mode buttons over the field when its one row cannot hold them whole.
  bool searchStacked() const { return searchStacked_; }

Q_SIGNALS:
  void productTapped(const Product& product);
  void productCustomized(const Product& product);
  void refreshRequested();
  void tabLimitReached();
  // A scanned code has been handled.
  void scanHandled();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void arrangeSearch();

  void rebuildIndexes();
  void submitScan();
  bool scannerMode() const;
  void showView(View view);

  ProviderContainer& container_;
  Consumer* consumer_;
  QWidget* search_;
  QVBoxLayout* searchRows_;
  QHBoxLayout* searchRow_;
  QWidget* searchSeparator_;
  bool searchStacked_ = false;
  ProductSearchFilterButtons* modes_;
  QLineEdit* field_;
  QLabel* fieldIcon_;
  PosTileButton* refresh_;
  BusySpinner* refreshSpinner_;
  QScrollArea* chipScroll_;
  QWidget* chipRow_;
  QHBoxLayout* chipLayout_;
  QList<PosTileButton*> chips_;
  QList<std::optional<QString>> chipIds_;  // the category of each chip; none for "All"
  QString chipsKey_;
  PosModernOrderTabsBar* tabs_;
  QStackedWidget* body_;
  PosCatalogEmptyState* empty_;
  PosSearchProductsHint* hint_;
  QLabel* error_;
  QWidget* syncing_;
  QWidget* noProducts_;
  PosProductGrid* grid_;
  PosBarcodeSearchFocusController* focusKeeper_;
  PosBarcodeScanQueue* scanQueue_;
  View view_ = View::syncing;

  std::optional<PosProductList> allProducts_;
  std::optional<PosProductList> categoryProducts_;
  const std::vector<Product>* gridSource_ = nullptr;
};

}  // namespace orvo
