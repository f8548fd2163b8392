#pragma once

// The selling screen of a filling station: the cashier picks one fuel from a grid, types a money amount
// or taps a quick amount, sees the litres that amount buys at the fuel's price, and pays. Paying makes
// the cart one fuel line (the litres, priced by the amount) and opens the phone checkout sheet in its
// fuel mode; the sale runs through the shared selling actions. The dark header holds the side menu, a
// catalogue refresh, a reprint of the newest issued invoice (while the receipt job is on), the phone
// sheet of the issued invoices, the title (cut with an ellipsis when the room is short) and the
// cashier-session block with its close button.
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "core/models/product.h"
#include "features/pos/providers/pos_product_list.h"
#include "platform/reactive/async_value.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvo {

class BusySpinner;
class ElidedLabel;
class PosCatalogEmptyState;
class Consumer;
class PosSellingActions;
class ProviderContainer;

// The grid of fuel cards: 4 columns from 520 logical pixels of available width, 3 below; as tall as its
// rows while the fuels fill at most two rows, else it takes the height it is given and scrolls.
class FuelProductGrid : public QScrollArea {
  Q_OBJECT

public:
  explicit FuelProductGrid(QWidget* parent = nullptr);

  void setProducts(std::vector<Product> products, const QString& languageCode, const std::optional<QString>& selectedId);
  int columns() const { return columns_; }
  bool scrolls() const { return scrolls_; }
  int cardCount() const { return static_cast<int>(cards_.size()); }
  QWidget* card(int index) const { return cards_.value(index); }

Q_SIGNALS:
  void productTapped(const Product& product);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void relayout();

  std::vector<Product> products_;
  QString language_;
  std::optional<QString> selectedId_;
  QWidget* tiles_;
  QGridLayout* grid_;
  QList<QWidget*> cards_;
  int columns_ = 3;
  bool scrolls_ = false;
  int laidOutWidth_ = -1;
};

class PosGasStationScreen : public QWidget {
  Q_OBJECT

public:
  explicit PosGasStationScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~PosGasStationScreen() override;

  FuelProductGrid* productGrid() const { return grid_; }
  QLineEdit* amountField() const { return amount_; }
  QPushButton* payButton() const { return pay_; }
  QPushButton* quickChip(int index) const { return chips_.value(index); }
  QWidget* summaryBox() const { return summary_; }
  QLabel* litresValue() const { return litres_; }
  QLabel* unitPriceValue() const { return unitPrice_; }
  QToolButton* printButton() const { return print_; }
  QToolButton* closeSessionButton() const { return closeSession_; }
  QToolButton* menuButton() const { return menu_; }
  QToolButton* transactionsButton() const { return transactions_; }
  ElidedLabel* title() const { return title_; }
  QWidget* sessionBlock() const { return sessionBlock_; }
  PosCatalogEmptyState* emptyState() const { return emptyState_; }
  std::optional<Product> selectedProduct() const { return selected_; }
  double amount() const;
  std::optional<double> computedLitres() const;
  bool canPay() const;
  bool paying() const;
  PosSellingActions* actions() const { return actions_; }

  // The header's actions and the pay button's.
  void selectProduct(const Product& product);
  void pay();
  void refreshCatalog();
  void printLastInvoice();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void buildHeader(QWidget* bar);
  void buildAmountPanel(QWidget* panel);
  void showProducts();
  void refreshForm();
  void onCheckoutAnswered(bool success);
  void error(const QString& key);
  static QCoro::Task<> payFlow(QPointer<PosGasStationScreen> self);
  static QCoro::Task<> printLastFlow(QPointer<PosGasStationScreen> self);

  ProviderContainer& container_;
  Consumer* consumer_;
  PosSellingActions* actions_;
  AsyncValue<PosProductList> products_;
  std::optional<Product> selected_;
  bool printing_ = false;

  QToolButton* menu_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QToolButton* print_ = nullptr;
  QToolButton* transactions_ = nullptr;
  QToolButton* closeSession_ = nullptr;
  ElidedLabel* title_ = nullptr;
  QWidget* sessionBlock_ = nullptr;
  QStackedWidget* area_ = nullptr;
  BusySpinner* areaSpinner_ = nullptr;
  QLabel* areaMessage_ = nullptr;
  QPushButton* retry_ = nullptr;
  PosCatalogEmptyState* emptyState_ = nullptr;
  FuelProductGrid* grid_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QList<QPushButton*> chips_;
  QWidget* summary_ = nullptr;
  QLabel* litres_ = nullptr;
  QLabel* unitPrice_ = nullptr;
  QPushButton* pay_ = nullptr;
  BusySpinner* paySpinner_ = nullptr;
};

}  // namespace orvo
