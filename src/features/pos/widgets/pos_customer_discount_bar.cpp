/*
 * Keeps a combo box in step with the discount notifier. setCustomer() and notifier changes both
 * lead to refresh(), which rebuilds the list from the customer's usable discounts and selects the
 * effective one. A cashier's pick goes the other way: picked() finds the discount by its key and
 * hands it to the notifier. The keys from discountKey() tie entries to discounts, so both
 * directions must build them with that same function.
 */
#include "features/pos/widgets/pos_customer_discount_bar.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

#include "features/pos/providers/pos_customer_discount_provider.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/modern_field_style.h"

namespace orvo {

QString PosCustomerDiscountBar::shortestDecimal(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
  // A whole number such as 10 comes out as "10" and gets ".0"; text with an exponent, infinity and
  // NaN stay as they are.
  if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
    text += QStringLiteral(".0");
  }
  return text;
}

QString PosCustomerDiscountBar::discountKey(const CustomerDiscount& discount) {
  if (discount.id) return QStringLiteral("id:%1").arg(*discount.id);
  // All three values go into one arg() call, which replaces the markers in a single pass, so a
  // code containing "%1" is kept as it is. A fixed 10 without a code gives "a:10.0|f:true|c:".
  return QStringLiteral("a:%1|f:%2|c:%3")
      .arg(shortestDecimal(discount.amount), discount.isFixed ? QStringLiteral("true") : QStringLiteral("false"),
           discount.code.value_or(QString()));
}

PosCustomerDiscountBar::PosCustomerDiscountBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posCustomerDiscountBar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* caption = new QLabel(orvo::tr(QStringLiteral("pos.customer.discount_select")), this);
  caption->setObjectName(QStringLiteral("posCustomerDiscountCaption"));
  caption->setProperty("role", QStringLiteral("muted"));
  QFont f = caption->font();
  f.setPixelSize(11);
  caption->setFont(f);
  column->addWidget(caption);
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("posCustomerDiscountCombo"));
  combo_->setFixedHeight(36);
  column->addWidget(combo_);
  // activated fires for the user's choice, not when refresh() sets the index.
  connect(combo_, qOverload<int>(&QComboBox::activated), this, &PosCustomerDiscountBar::picked);
  consumer_->watch(posCustomerDiscountProvider, [this](const PosCustomerDiscountState&) { refresh(); });
  setVisible(false);
}

void PosCustomerDiscountBar::setModernStyle() {
  applyModernFieldStyle(combo_);
  combo_->view()->setMinimumWidth(180);
  combo_->view()->setMaximumHeight(240);
}

void PosCustomerDiscountBar::setCustomer(const std::optional<MgmtCustomer>& customer) {
  customer_ = customer;
  refresh();
}

void PosCustomerDiscountBar::refresh() {
  usable_ = customer_ ? CustomerDiscount::usableFrom(customer_->discounts) : QList<CustomerDiscount>{};
  setVisible(!usable_.isEmpty());
  if (usable_.isEmpty()) return;
  const std::optional<CustomerDiscount> effective = container_.notifier(posCustomerDiscountProvider).effectiveDiscount();
  // If this key is not among the entries, findData() below returns -1 and std::max turns it into
  // 0, the entry for no discount.
  const QString current = effective ? discountKey(*effective) : kNoneValue;
  // Refilling the box moves its current index; the flag makes picked() ignore signals until the
  // list is complete.
  updating_ = true;
  combo_->clear();
  combo_->addItem(orvo::tr(QStringLiteral("pos.customer.discount_none")), kNoneValue);
  for (const CustomerDiscount& discount : usable_) combo_->addItem(discount.label(), discountKey(discount));
  // Equal keys name the first discount that has it, as a pick does.
  combo_->setCurrentIndex(std::max(0, combo_->findData(current)));
  updating_ = false;
}

void PosCustomerDiscountBar::picked(int index) {
  if (updating_) return;
  const QString value = combo_->itemData(index).toString();
  auto& notifier = container_.notifier(posCustomerDiscountProvider);
  if (value.isEmpty() || value == kNoneValue) {
    notifier.selectDiscount(std::nullopt);
    return;
  }
  for (const CustomerDiscount& discount : usable_) {
    if (discountKey(discount) == value) {
      notifier.selectDiscount(discount);
      return;
    }
  }
}

}  // namespace orvo
