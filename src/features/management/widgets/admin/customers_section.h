#pragma once

// The customers section of the back office: a toolbar, a search on one chosen field, the customers table
// (ManagementTable, rows keyed by the customer's id) and the side editor NewCustomerPanel, which creates or
// edits a customer with its discounts through CustomersNotifier.
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/customer_discount.h"
#include "core/models/mgmt_customer.h"
#include "features/management/widgets/shared/deferred_toolbar_rebuild.h"
#include "features/management/widgets/shared/management_table_model.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QStackedWidget;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class Consumer;
class ManagementEditorScaffold;
class ManagementSectionFrame;
class ManagementTable;
class ManagementToolbarRow;
class ProviderContainer;

// The text a customers table cell shows (and sorts by): "(none)" for an empty text column, "✓" or empty
// for a check-mark column.
QString customerCellValue(const MgmtCustomer& customer, const QString& columnId);
bool customerCellIsNone(const MgmtCustomer& customer, const QString& columnId);
// The ten columns of the customers table, their rows (keyed by id) and the search on one field ("Code",
// "Tax number", "Email", otherwise the name): none for a blank text.
QList<ManagementTableColumn> customerTableColumns();
std::shared_ptr<ManagementTableSource> makeCustomerRows(QList<MgmtCustomer> customers);
std::function<bool(int)> customerSearchFilter(std::shared_ptr<const QList<MgmtCustomer>> customers, QString field,
                                              QString needle);

// One discount while it is edited.
struct CustomerDiscountDraft {
  QString amount;
  QString uses;
  bool fixed = false;
  std::optional<QDate> starts;
  std::optional<QDate> expires;
  // What the draft was opened from; kept so a save sends the discount's code again.
  std::optional<QString> code;

  static CustomerDiscountDraft from(const CustomerDiscount& discount);
  // The discount, or none when the draft is not valid (see the editor's checks).
  std::optional<CustomerDiscount> toDiscount() const;
};

class NewCustomerPanel : public QWidget {
  Q_OBJECT

public:
  NewCustomerPanel(ProviderContainer& container, std::optional<MgmtCustomer> customer, QWidget* parent = nullptr);

  // The translated message of the first failing rule, or none.
  std::optional<QString> validate() const;
  bool canSave() const;
  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QLineEdit* field(const QString& name) const;
  QComboBox* countryBox() const { return country_; }
  void setCustomerType(const QString& type);
  void addDiscount();
  const QList<CustomerDiscountDraft>& discounts() const { return drafts_; }
  void save();

Q_SIGNALS:
  void saved(const QString& customerId);
  void closed();

private:
  QLineEdit* addField(QVBoxLayout* layout, const QString& name, const QString& labelKey, bool business, bool consumer,
                      int digits = 0, int width = 0);
  void rebuildDiscounts();
  void refresh();

  ProviderContainer& container_;
  std::optional<MgmtCustomer> customer_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QHash<QString, QLineEdit*> fields_;
  QList<QWidget*> businessRows_;
  QList<QWidget*> consumerRows_;
  QPushButton* consumerChoice_;
  QPushButton* businessChoice_;
  QComboBox* country_;
  QComboBox* idType_;
  QWidget* discountsBox_;
  QVBoxLayout* discountsLayout_;
  QString type_ = QStringLiteral("c");
  QString countryCode_ = QStringLiteral("SA");
  QList<CustomerDiscountDraft> drafts_;
  bool showErrors_ = false;
  bool saving_ = false;
};

class ManagementCustomersView : public QWidget {
  Q_OBJECT

public:
  ManagementCustomersView(ProviderContainer& container, bool openNewCustomer, QWidget* parent = nullptr);

  ManagementTable* table() const { return table_; }
  // The list as loaded (the table's source).
  const QList<MgmtCustomer>& customers() const { return customers_; }
  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementSectionFrame* frame() const { return frame_; }
  NewCustomerPanel* editor() const { return editor_; }
  QComboBox* searchField() const { return searchField_; }
  QLineEdit* searchInput() const { return searchInput_; }
  QString selectedId() const { return selectedId_; }
  bool showsOfflineNote() const;

  void select(const QString& customerId);
  void openNew();
  void openEdit();
  void refreshList();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void redraw();
  // The list area shows why the list could not be loaded, with the reload button.
  void showLoadFailure(const std::exception_ptr& failure);
  void applySearch();
  // Phone widths stack the field choice over the text input; wider ones keep one row.
  void layOutSearchBar();
  void rebuildToolbar();
  DeferredToolbarRebuild toolbarRebuild_{this, [this] { rebuildToolbar(); }};
  void showEditor(NewCustomerPanel* panel);
  void closeEditor();
  void updateOfflineNote();

  ProviderContainer& container_;
  Consumer* consumer_;
  ManagementSectionFrame* frame_;
  ManagementToolbarRow* toolbar_;
  QStackedWidget* content_;
  QWidget* errorBox_;
  QLabel* offlineNote_;
  bool offline_ = false;
  QLabel* errorText_;
  QWidget* searchBar_;
  QBoxLayout* searchBarLayout_;
  QComboBox* searchField_;
  QLineEdit* searchInput_;
  ManagementTable* table_;
  QPointer<NewCustomerPanel> editor_;
  QList<MgmtCustomer> customers_;
  std::shared_ptr<const QList<MgmtCustomer>> shownList_;
  bool sourceStale_ = true;
  bool loaded_ = false;
  QString selectedId_;
};

}  // namespace orvo
