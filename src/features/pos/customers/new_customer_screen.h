#pragma once

// Creates a customer at the till: a full-screen form for a consumer or a business (a business needs its
// 15-digit tax number and its address), with the discounts the customer may use. Saving sends the form
// to the back end; the page closes with the created customer, which the opener makes the sale's.
//
//   auto creating = openNewCustomerPage(view->widget(), container);
//   const std::optional<MgmtCustomer> created = co_await std::move(creating);
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/models/mgmt_customer.h"
#include "features/pos/customers/customer_selection_rules.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class PosCustomerDialogFooter;
class ProviderContainer;

// Pushes the form on the page stack of `context`'s window; completes with the created customer, or none
// when the form was closed (or the window has no page stack).
QCoro::Task<std::optional<MgmtCustomer>> openNewCustomerPage(const QWidget* context, ProviderContainer& container);

class NewCustomerScreen : public QWidget {
  Q_OBJECT

public:
  // Below this width (a phone) each label stands above its field and the fields take the form's width.
  static constexpr int kCompactBelow = 600;

  // The form's text fields, in order.
  enum Field {
    nameEn, nameAr, customerNo, email, phone, vatNumber, crNo, unifiedNumber, shortAddress, buildingNumber,
    streetName, secondaryNo, district, city, postalCode, additionalId, fieldCount
  };
  // Asks for a date: the initial date, the first and last selectable ones; none when dismissed.
  using DatePicker = std::function<QCoro::Task<std::optional<QDate>>(QWidget* over, QDate initial, QDate first, QDate last)>;

  explicit NewCustomerScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~NewCustomerScreen() override;

  QLineEdit* field(Field which) const { return fields_[which]; }
  void setCustomerType(const QString& type);
  QString customerType() const { return type_; }
  bool nameFramedRed() const;
  bool isSaving() const { return saving_; }
  PosCustomerDialogFooter* footer() const { return footer_; }
  QComboBox* countryBox() const { return country_; }

  // Discounts.
  void addDiscount();
  void removeDiscount(int index);
  int discountCount() const { return static_cast<int>(drafts_.size()); }
  NewCustomerDiscountDraft discountDraft(int index) const { return drafts_[index]; }
  void setDiscountAmount(int index, const QString& text);
  void setDiscountUses(int index, const QString& text);
  void setDiscountFixed(int index, bool fixed);
  // Opens the date picker for the start (0) or expiry (1) date of a discount.
  void pickDiscountDate(int index, int which);
  void clearDiscountDate(int index, int which);
  // Where dates are picked (a calendar over the page by default).
  void setDatePicker(DatePicker picker) { datePicker_ = std::move(picker); }

  NewCustomerForm form() const;
  void save();

  bool isCompact() const { return compact_; }
  QScrollArea* formScroll() const { return scroll_; }

Q_SIGNALS:
  void finished(std::optional<MgmtCustomer> customer);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // A part of the form that keeps a set width on a wide page and at most that width on a narrow one.
  struct SizedPart {
    QWidget* widget;
    int width;
  };

  void fitWidth(int available);
  void refresh();
  void rebuildDiscounts();
  static QCoro::Task<> runSave(QPointer<NewCustomerScreen> self, CustomerFormValues values,
                               QList<CustomerDiscount> discounts);
  static QCoro::Task<> runDatePick(QPointer<NewCustomerScreen> self, int index, int which);

  ProviderContainer& container_;
  QLineEdit* fields_[fieldCount] = {};
  QString type_ = QStringLiteral("c");
  bool nameTouched_ = false;
  bool saving_ = false;
  bool done_ = false;
  QList<NewCustomerDiscountDraft> drafts_;
  DatePicker datePicker_;

  QPushButton* consumerChoice_ = nullptr;
  QPushButton* businessChoice_ = nullptr;
  QComboBox* country_ = nullptr;
  QComboBox* idType_ = nullptr;
  QList<QWidget*> businessRows_;
  QList<QWidget*> consumerRows_;
  QPushButton* addDiscount_ = nullptr;
  QWidget* discounts_ = nullptr;
  QVBoxLayout* discountsLayout_ = nullptr;
  PosCustomerDialogFooter* footer_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* formRows_ = nullptr;
  QList<QBoxLayout*> rowLines_;
  QList<QLabel*> rowLabels_;
  QList<SizedPart> sized_;
  bool compact_ = false;
  bool laidOut_ = false;
};

}  // namespace orvo
