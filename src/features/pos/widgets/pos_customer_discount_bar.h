#pragma once

// PosCustomerDiscountBar: above the cart totals, the choice of which of the sale's customer's discounts
// (usable now) applies to the sale, or none. The choice is held by the customer discount notifier; the
// bar shows it and passes the cashier's pick on. Without usable discounts the bar takes no space.
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/models/customer_discount.h"
#include "core/models/mgmt_customer.h"

class QComboBox;

namespace orvo {

class Consumer;
class ProviderContainer;

class PosCustomerDiscountBar : public QWidget {
  Q_OBJECT

public:
  static inline const QString kNoneValue = QStringLiteral("__none__");

  PosCustomerDiscountBar(ProviderContainer& container, QWidget* parent = nullptr);

  // The sale's customer; none hides the bar.
  void setCustomer(const std::optional<MgmtCustomer>& customer);
  QComboBox* combo() const { return combo_; }
  // The modern look's select box: the modern field style, a pop-up list at least 180 wide and at most
  // 240 high.
  void setModernStyle();

  // "id:" + id; without an id "a:" + amount (shortest form with a decimal point) + "|f:" + fixed flag +
  // "|c:" + code (empty without one).
  static QString discountKey(const CustomerDiscount& discount);
  // The shortest text that reads back as the number, with at least one decimal ("10.0", "12.5").
  static QString shortestDecimal(double value);

private:
  void refresh();
  void picked(int index);

  ProviderContainer& container_;
  Consumer* consumer_;
  QComboBox* combo_;
  std::optional<MgmtCustomer> customer_;
  QList<CustomerDiscount> usable_;
  bool updating_ = false;
};

}  // namespace orvo
