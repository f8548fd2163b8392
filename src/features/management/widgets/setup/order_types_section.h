#pragma once

// The order types section of the back office: a toolbar (reload, new, edit, disable, help), the order types
// table (ManagementTable, rows keyed by id; disabled types stay listed with a muted status) and the side
// editor NewOrderTypePanel. The list lives in mgmtOrderTypesProvider; every change goes through
// MgmtOrderTypesNotifier, which hands it on to the selling side.
#include <QList>
#include <QPointer>
#include <QString>
#include <QDialog>
#include <QHash>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/order_type.h"
#include "features/management/widgets/shared/deferred_toolbar_rebuild.h"
#include "features/management/widgets/shared/management_table_model.h"


class QLineEdit;
class QRadioButton;

namespace orvo {

class Consumer;
class ManagementEditorScaffold;
class ManagementSectionFrame;
class ManagementSplitToggle;
class ManagementTable;
class ManagementToolbarRow;
class ProviderContainer;

// The text a cell of the order types table shows and sorts by.
QString orderTypeCellValue(const OrderType& orderType, const QString& columnId);
QList<ManagementTableColumn> orderTypeTableColumns();
std::shared_ptr<ManagementTableSource> makeOrderTypeRows(QList<OrderType> orderTypes);

// The side editor of one order type, new or existing. Besides what the back end keeps it edits three
// choices this device keeps for the signed-in company and branch: a required table may be skipped, the
// unpaid-bill actions are offered, this type is the device's primary one. They are stored once the back
// end has accepted the order type.
class NewOrderTypePanel : public QWidget {
  Q_OBJECT

public:
  NewOrderTypePanel(ProviderContainer& container, std::optional<OrderType> orderType, QWidget* parent = nullptr);

  bool isEdit() const { return orderType_.has_value(); }
  // The record the editor works on (none for a new one).
  const std::optional<OrderType>& orderType() const { return orderType_; }
  // A fresher copy of the same record (after a reload); the form keeps what was typed.
  void updateOrderType(const OrderType& fresh);
  bool canSave() const;
  bool saving() const { return saving_; }
  void save();

  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* codeField() const { return code_; }
  QLineEdit* sortOrderField() const { return sortOrder_; }
  // "requires_table", "show_unpaid_bill", "requires_customer", "requires_delivery", "active", "primary".
  ManagementSplitToggle* toggle(const QString& id) const;
  QWidget* tableModeSelector() const { return modeBox_; }
  QRadioButton* tableRequiredOption() const { return required_; }
  QRadioButton* tableOptionalOption() const { return optional_; }
  bool nameShowsError() const;

protected:
  void showEvent(QShowEvent* event) override;

Q_SIGNALS:
  void saved(const QString& orderTypeId);
  // A new order type exists in the back end although a later step of its save failed: the editor now
  // works on it, so saving again changes it rather than creating another one.
  void created(const QString& orderTypeId);
  void closed();

private:
  struct SaveInput;
  static QCoro::Task<> runSave(QPointer<NewOrderTypePanel> self, ProviderContainer* container, SaveInput input);
  static QCoro::Task<> loadLocalPrefs(QPointer<NewOrderTypePanel> self, ProviderContainer* container, QString id);
  void onNameChanged(const QString& text);
  void adoptCreated(const OrderType& created);
  void setTableOptional(bool optional);
  void refresh();

  ProviderContainer& container_;
  std::optional<OrderType> orderType_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QLineEdit* name_;
  QLineEdit* code_;
  QLineEdit* sortOrder_;
  QHash<QString, ManagementSplitToggle*> toggles_;
  QWidget* modeBox_;
  QRadioButton* required_;
  QRadioButton* optional_;
  bool tableOptional_ = false;
  bool tableModeTouched_ = false;
  bool unpaidBillTouched_ = false;
  bool codeByHand_ = false;
  bool nameTouched_ = false;
  bool saving_ = false;
};

class ManagementOrderTypesView : public QWidget {
  Q_OBJECT

public:
  explicit ManagementOrderTypesView(ProviderContainer& container, QWidget* parent = nullptr);

  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementSectionFrame* frame() const { return frame_; }
  ManagementTable* table() const { return table_; }
  NewOrderTypePanel* editor() const { return editor_; }
  QDialog* disableDialog() const { return disableDialog_; }
  QString selectedId() const { return selectedId_; }
  const QList<OrderType>& orderTypes() const { return list_; }
  bool refreshing() const { return refreshing_; }
  bool disabling() const { return disabling_; }

  void select(const QString& id);
  void openNew();
  void openEdit();
  void reload();
  // Asks before the selected order type is disabled.
  void disableSelected();

private:
  static QCoro::Task<> runReload(QPointer<ManagementOrderTypesView> self, ProviderContainer* container);
  static QCoro::Task<> runDisable(QPointer<ManagementOrderTypesView> self, ProviderContainer* container, QString id);
  std::optional<OrderType> findSelected() const;
  void openEditor(std::optional<OrderType> orderType);
  void closeEditor();
  void redraw();
  void rebuildToolbar();

  ProviderContainer& container_;
  Consumer* consumer_;
  ManagementSectionFrame* frame_;
  ManagementToolbarRow* toolbar_;
  ManagementTable* table_;
  QPointer<NewOrderTypePanel> editor_;
  QPointer<QDialog> disableDialog_;
  QList<OrderType> list_;
  QString selectedId_;
  bool loaded_ = false;
  bool refreshing_ = false;
  bool disabling_ = false;
  DeferredToolbarRebuild toolbarRebuild_{this, [this] { rebuildToolbar(); }};
};

}  // namespace orvo
