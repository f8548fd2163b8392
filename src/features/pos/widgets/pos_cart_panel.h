#pragma once

// PosCartPanel: the cart column of the classic selling screen. A header of order actions (delete the
// selected line, the customer's name, print a kitchen ticket, void the order), the lines with a quantity
// field and a delete button each, the totals, the receipt / drawer / kitchen switches of the sale and
// the payment buttons that end it.
//
// The panel keeps no state of its own beyond the editing state of each quantity field: the screen hands
// it the values to show (setInputs) and it reports what the cashier does through its signals; it never
// starts a checkout itself. Line rows are kept by line id and updated in place, so a quantity being typed
// stays with its line when lines move.
#include <QList>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

#include "core/models/cart_line.h"
#include "core/models/mgmt_customer.h"
#include "core/models/pos_payment_method.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QCheckBox;

namespace orvo {

class PosCustomerDiscountBar;
class PosTileButton;
class ProviderContainer;

struct PosCartPanelInputs {
  QList<CartLine> lines;
  std::optional<QString> selectedLineId;
  QString customerName;
  std::optional<MgmtCustomer> customer;
  bool showHeader = true;
  std::optional<double> cartDiscountPercent;  // the cart's own discount fields, as the invoice takes them
  std::optional<double> cartDiscountAmount;
  bool printInvoice = true;
  bool printKitchen = false;
  bool openCashDrawer = true;
  bool receiptJobEnabled = false;
  bool kitchenJobEnabled = false;
  bool cashDrawerConfigured = false;
  QList<PosPaymentMethod> paymentMethods;
  bool hasActiveDraft = false;
  bool checkoutBusy = false;
  std::optional<QString> busyAction;
  bool showSaveDraft = false;
  bool showDirectUnpaidBillPrint = false;
  bool canPrintKot = false;          // the kitchen-ticket action is given
  bool canPrintUnpaidBill = false;   // the unpaid-bill action is given
  // The draft row may show for this order (with another order type, or once the cart has lines): while
  // it is hidden its room stays, so the pay buttons above it never move when it comes or goes.
  bool keepDraftRowRoom = false;
  QString languageCode = QStringLiteral("en");
};

// The quantity field of one line.
class PosCartQtyEditor : public QLineEdit {
  Q_OBJECT

public:
  PosCartQtyEditor(const QString& lineId, QWidget* parent = nullptr);

  // "0" for 0 or less; a whole number without decimals; else six decimals without trailing zeros.
  static QString formatQuantity(double quantity);

  void setLine(double quantity, bool selected, bool allowFractions);
  double quantity() const { return quantity_; }

Q_SIGNALS:
  void quantityChanged(const QString& lineId, double quantity);
  void tapped(const QString& lineId);

protected:
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void liveChange(const QString& text);
  void commit();

  QString lineId_;
  double quantity_ = 1;
  bool fractions_ = true;
};

class PosCartPanel : public QWidget {
  Q_OBJECT

public:
  PosCartPanel(ProviderContainer& container, QWidget* parent = nullptr);

  void setInputs(const PosCartPanelInputs& inputs);
  const PosCartPanelInputs& inputs() const { return inputs_; }

  bool isCompact() const { return width() < 280; }
  bool isNarrow() const { return width() < 240; }

  // What the tests and the screen look at.
  PosTileButton* payButton(const QString& methodKey) const;
  PosTileButton* openButton() const { return open_; }
  PosTileButton* splitButton() const { return split_; }
  PosTileButton* saveDraftButton() const { return saveDraft_; }
  PosTileButton* unpaidBillButton() const { return unpaidBill_; }
  PosTileButton* kotButton() const { return kot_; }
  PosTileButton* voidButton() const { return void_; }
  PosTileButton* deleteSelectedButton() const { return deleteSelected_; }
  PosCartQtyEditor* quantityEditor(const QString& lineId) const;
  QWidget* lineRow(const QString& lineId) const;
  QLabel* totalLabel() const { return totalValue_; }

  // The line amount as the rows show it: the total rounded to halalas.
  static QString formatLineAmount(double amount);

Q_SIGNALS:
  void selectLine(const QString& lineId);
  void quantityChanged(const QString& lineId, double quantity);
  void editLine(const CartLine& line);
  void deleteSelected();
  void deleteLine(const QString& lineId);
  void voidOrder();
  void printKot();
  void printInvoiceChanged(bool value);
  void printKitchenChanged(bool value);
  void openCashDrawerChanged(bool value);
  void saveDraft();
  void printUnpaidBill();
  void payWithMethod(const QString& methodKey);
  void openOrder();
  void splitPayment();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  class LineRow;

  void buildHeader();
  void buildFooter();
  void refreshHeader();
  void refreshLines();
  void refreshFooter();
  void refreshButtons();
  void applySizes();
  // The top of the pay row in the visible part of the panel, when the panel is shown.
  std::optional<int> payRowTopInView() const;
  // Lays the panel out at once and scrolls it so that the pay row's top is at `top` again, as far as the
  // panel scrolls: rows that came or went above it in a panel too short for its content leave it there.
  void keepPayRowAt(int top);

  static constexpr int kMinLinesHeight = 96;

  ProviderContainer& container_;
  PosCartPanelInputs inputs_;
  QScrollArea* frame_;
  QWidget* content_;
  int lastSizeClass_ = -1;

  QWidget* header_;
  PosTileButton* deleteSelected_;
  QLabel* customerCell_;
  PosTileButton* kot_;
  PosTileButton* void_;

  QScrollArea* linesScroll_;
  QWidget* linesHost_;
  QVBoxLayout* linesLayout_;
  QLabel* noItems_;
  std::map<QString, LineRow*> rows_;

  QWidget* footer_;
  QVBoxLayout* footerLayout_;
  QWidget* customFields_ = nullptr;
  PosCustomerDiscountBar* discountBar_;
  QLabel* subtotalLabel_;
  QLabel* subtotalValue_;
  QLabel* discountLabel_;
  QLabel* discountValue_;
  QLabel* taxLabel_;
  QLabel* taxValue_;
  QLabel* totalLabel_;
  QLabel* totalValue_;
  QWidget* switches_;
  QCheckBox* printInvoiceSwitch_;
  QCheckBox* drawerSwitch_;
  QCheckBox* kitchenSwitch_;
  QWidget* payRow_;
  QHBoxLayout* payLayout_;
  QLabel* noPaymentMethods_;
  std::map<QString, PosTileButton*> payButtons_;
  QStringList payOrder_;
  PosTileButton* open_;
  PosTileButton* split_;
  QWidget* draftRow_;
  PosTileButton* saveDraft_;
  PosTileButton* unpaidBill_;
};

}  // namespace orvo
