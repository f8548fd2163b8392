#pragma once

// PosModernCartPanel: the cart card of the modern selling screen. From the top: a header with the sale's
// customer (initials and name, "Walk-in sale" without one), the waiter and table under it, a kitchen
// ticket button and a void button; the lines (a tap selects, a long press or a right click re-customises,
// minus and plus step the quantity, a remove mark); the footer with the custom-field summary, the
// customer's discount choice, the totals, the print options, the payment-method buttons and the pay row.
//
// Each line row belongs to its line (by id), not to its position: a quantity being typed stays with its
// line while lines above it come or go. The panel holds no sale state: it shows what it is given and
// reports the cashier's actions.
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/models/cart_line.h"
#include "core/models/mgmt_customer.h"
#include "core/models/pos_payment_method.h"

class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace orvo {

class PosCustomerDiscountBar;
class PosTileButton;
class ProviderContainer;

// The quantity of one line: minus, the quantity, plus. Only a line that allows fractions can have its
// quantity typed: a tap on the text turns it into a field, which keeps the leading digits with one point
// and six decimals at most, and sets the quantity when Enter is pressed or editing ends (an empty entry,
// or 0 or less, puts the old text back).
class PosModernQtyControl : public QWidget {
  Q_OBJECT

public:
  PosModernQtyControl(const QString& lineId, QWidget* parent = nullptr);

  // The side of the minus and plus steps (and of a line's remove mark): smaller on a short screen.
  static int stepSize(bool compact) { return compact ? 22 : 26; }

  void setQuantity(double quantity, bool fractional);
  void setCompact(bool compact);
  bool isEditing() const { return editing_; }
  QLineEdit* field() const { return field_; }
  QLabel* text() const { return text_; }
  PosTileButton* minus() const { return minus_; }
  PosTileButton* plus() const { return plus_; }
  // Starts typing, as a tap on the quantity does (nothing without fractions).
  void startEditing();

Q_SIGNALS:
  void stepped(double quantity);
  void set(double quantity);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void commit();

  double quantity_ = 1;
  bool fractional_ = true;
  bool editing_ = false;
  bool typed_ = false;  // the cashier changed the field since editing began
  QLabel* text_;
  QLineEdit* field_;
  PosTileButton* minus_;
  PosTileButton* plus_;
};

struct PosModernCartInputs {
  QList<CartLine> lines;
  std::optional<QString> selectedLineId;
  std::optional<MgmtCustomer> customer;
  QString subtitle;                 // the waiter, then " · " and the table
  std::optional<double> cartDiscountAmount;
  std::optional<double> cartDiscountPercent;
  bool printInvoice = true;
  bool printKitchen = false;
  bool openCashDrawer = false;
  bool invoiceOption = false;       // the receipt job is on
  bool kitchenOption = false;       // the kitchen job is on
  bool drawerOption = false;        // the receipt job's printer opens the drawer
  QList<PosPaymentMethod> paymentMethods;
  bool busy = false;
  bool saveDraftSwitch = false;
  bool draftOpen = false;
  bool unpaidAction = false;        // the order type shows the unpaid bill (and there is a draft or lines)
  QString languageCode = QStringLiteral("en");

  bool operator==(const PosModernCartInputs&) const = default;
};

class PosModernCartPanel : public QWidget {
  Q_OBJECT

public:
  // Below this height the panel is compact: tighter gaps, a smaller header and pay buttons, the totals
  // other than the total side by side and closer lines, so a short counter screen still shows several
  // cart lines above the footer.
  static constexpr int kCompactBelow = 600;
  PosModernCartPanel(ProviderContainer& container, QWidget* parent = nullptr);

  void setInputs(const PosModernCartInputs& in);
  // Slim, in a window too narrow for the split's own widths (the screen's crowded split): a line's name
  // may take two lines, and its price a line of its own above the quantity steps, so the cart is still
  // read. Elsewhere a name keeps its one line.
  void setSlim(bool slim) { applySlim(slim); }

  // What the tests look at.
  QLabel* avatar() const { return avatar_; }
  QLabel* title() const { return title_; }
  QLabel* subtitle() const { return subtitle_; }
  PosTileButton* kotButton() const { return kot_; }
  PosTileButton* voidButton() const { return void_; }
  QWidget* lineRow(const QString& lineId) const { return rows_.value(lineId); }
  PosModernQtyControl* quantityControl(const QString& lineId) const;
  QStringList totalLabels() const;
  QString totalAmount(const QString& label) const;
  PosTileButton* methodButton(const QString& methodKey) const;
  int methodRowHeight() const;
  PosTileButton* paymentButton() const { return payment_; }
  PosTileButton* saveDraftButton() const { return saveDraft_; }
  PosTileButton* unpaidButton() const { return unpaid_; }
  QLabel* noMethodsLabel() const { return noMethods_; }
  PosCustomerDiscountBar* discountBar() const { return discountBar_; }
  QList<QCheckBox*> printOptions() const;
  bool isCompact() const { return compact_; }
  bool isSlim() const { return slim_; }

Q_SIGNALS:
  void selectLine(const QString& id);
  void editLine(const CartLine& line);
  void quantityChanged(const QString& id, double quantity);
  void deleteLine(const QString& id);
  void voidRequested();
  void printKot();
  void payWithMethod(const QString& methodKey);
  void paymentRequested();
  void saveDraftRequested();
  void unpaidBillRequested();
  void printInvoiceChanged(bool on);
  void printKitchenChanged(bool on);
  void openCashDrawerChanged(bool on);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void applyCompact(bool compact);
  void applySlim(bool slim);
  void placeTotals();
  QWidget* makeRow(const CartLine& line);
  void updateRow(QWidget* row, const CartLine& line, bool selected);
  void refreshLines();
  void refreshFooter();

  ProviderContainer& container_;
  PosModernCartInputs in_;
  bool compact_ = false;
  bool slim_ = false;
  QVBoxLayout* column_;
  QLabel* avatar_;
  QHBoxLayout* header_ = nullptr;
  QLabel* title_;
  QLabel* subtitle_;
  PosTileButton* kot_;
  PosTileButton* void_;
  QStackedWidget* body_;
  QScrollArea* scroll_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  QHash<QString, QWidget*> rows_;
  QWidget* customFields_ = nullptr;
  PosCustomerDiscountBar* discountBar_;
  QWidget* totals_;
  QGridLayout* totalsLayout_;
  QList<QWidget*> totalRows_;  // subtotal, discount, tax, total
  QWidget* options_;
  QCheckBox* optInvoice_;
  QCheckBox* optKitchen_;
  QCheckBox* optDrawer_;
  QWidget* methods_;
  QLabel* noMethods_;
  QList<PosTileButton*> methodButtons_;
  QList<PosPaymentMethod> shownMethods_;
  QWidget* payRow_;
  PosTileButton* payment_;
  PosTileButton* saveDraft_;
  PosTileButton* unpaid_;
};

}  // namespace orvo
