#pragma once

// PosClassicScreen: the classic selling page. The toolbar across the full width; below it the cart panel
// and the product area side by side (the cart at the start, with a draggable divider), or stacked with
// the cart on top when the window is phone-sized (300 to 599 pixels wide). The product area holds the
// search bar with the order tabs and, below it, the category row and product grid, a search's results,
// a chosen category's products, or one of the catalogue's empty states. The side menu slides in from the
// end edge.
//
// The screen holds no business state: it watches the selling state and sends the cashier's actions to
// the notifiers and services. What runs (one checkout run at a time, its action id marking the button
// that runs, and the two reprints, each guarded on its own) is held by its selling actions
// (PosSellingActions), which the modern screen shares. A second press while a checkout runs, and any
// product tap meanwhile, is ignored silently.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/cart_line.h"
#include "core/models/pos_category.h"
#include "core/models/product.h"
#include "core/search/product_search_index.h"
#include "features/pos/providers/pos_product_list.h"
#include "core/utils/json.h"
#include "features/pos/checkout/pos_checkout_result.h"
#include "features/pos/services/pos_next_turn.h"
#include "features/pos/widgets/pos_side_menu.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace orvo {

class Consumer;
class PosCartPanel;
class PosCatalogEmptyState;
class PosCategoryRow;
class PosLayoutScope;
class PosOrderTabsBar;
class PosProductGrid;
class PosResizableSplit;
class PosSearchBar;
class PosSearchProductsHint;
class PosSellingActions;
class PosTopToolbar;
class ProviderContainer;
class BusySpinner;
struct CompleteSaleOptions;

class PosClassicScreen : public QWidget {
  Q_OBJECT

public:
  // What the product area shows.
  enum class ProductView { emptyCatalogue, searchHint, loading, error, searchResults, category, syncing, allProducts };

  // The cart stacks above the products only for windows 300 to 599 pixels wide.
  static bool stacksCart(int windowWidth);

  PosClassicScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~PosClassicScreen() override;

  // What the tests and the screen's own parts look at.
  PosTopToolbar* toolbar() const { return toolbar_; }
  PosCartPanel* cartPanel() const { return cartPanel_; }
  PosSearchBar* searchBar() const { return searchBar_; }
  PosOrderTabsBar* tabsBar() const { return tabsBar_; }
  PosProductGrid* productGrid() const { return grid_; }
  PosCategoryRow* categoryRow() const { return categoryRow_; }
  PosCatalogEmptyState* emptyState() const { return emptyState_; }
  QWidget* productArea() const { return productArea_; }
  ProductView productView() const { return view_; }
  bool isStacked() const { return stacked_; }
  bool checkoutBusy() const;
  std::optional<QString> busyAction() const;
  PosSellingActions* actions() const { return actions_; }
  // The side menu while it is open.
  PosSideMenu* sideMenu() const { return menu_ && !menu_->isClosing() ? menu_.data() : nullptr; }

  // The cashier's actions, as the screen's parts start them (tests call them too).
  void openSideMenu();
  void tapProduct(const Product& product);
  void customiseProduct(const Product& product);
  void payWithMethod(const QString& methodKey);
  void openOrder();
  void splitPayment();
  void saveDraft();
  void printUnpaidBill();
  void printKot();
  void refreshCatalogue();
  void addTab();
  void openTablePicker();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void buildProductArea();
  void buildBody();
  void applyMetrics();
  void scheduleRefresh();
  void refreshAll();
  void refreshToolbar();
  void refreshCart();
  void refreshProducts();
  void refreshTabs();
  void rebuildIndexes();

  ProviderContainer& container_;
  Consumer* consumer_;
  PosLayoutScope* scope_;
  PosTopToolbar* toolbar_;
  QWidget* body_;
  QVBoxLayout* bodyLayout_;
  PosResizableSplit* split_ = nullptr;
  QWidget* stackedBody_ = nullptr;
  PosCartPanel* cartPanel_;
  QWidget* productArea_;
  PosOrderTabsBar* tabsBar_;
  PosSearchBar* searchBar_;
  QStackedWidget* content_;
  PosCatalogEmptyState* emptyState_;
  PosSearchProductsHint* hint_;
  QWidget* loadingPage_;
  QLabel* errorLabel_;
  QWidget* gridPage_;
  PosCategoryRow* categoryRow_;
  PosProductGrid* grid_;
  QPointer<PosSideMenu> menu_;

  bool stacked_ = false;
  double splitDefaultWidth_ = 0;
  PosNextTurn refresh_{this, [this] { refreshAll(); }};
  bool watchingWaiters_ = false;
  ProductView view_ = ProductView::loading;

  // The catalogue lists with their search indexes; the grid shows positions into them.
  std::optional<PosProductList> allProducts_;
  std::optional<PosProductList> categoryProducts_;
  const std::vector<Product>* gridSource_ = nullptr;

  // The checkout runs and the flows around the sale, shared with the modern screen.
  PosSellingActions* actions_;
};

}  // namespace orvo
