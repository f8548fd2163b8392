#pragma once

// The waiters section of the back office: the branch's waiters, active and disabled, in a table beside
// the side editor NewWaiterPanel; disabling and enabling the selected waiter; and a reorder mode (online
// only) in which rows are dragged by their handle to set the order the selling side offers waiters in.
// Texts naming the role use the settings' waiter title.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core/models/pos_waiter.h"
#include "features/management/widgets/staff/staff_section_base.h"

class QLineEdit;

namespace orvo {

class ManagementEditorScaffold;
class ManagementSplitToggle;

// The rows of the reorder mode: each starts with a drag handle; pressing the handle and moving drags the
// row, releasing drops it. A drop reports the old index and the new one, counted before the row is taken
// out (0 to the row count).
class WaiterReorderList : public QWidget {
  Q_OBJECT

public:
  explicit WaiterReorderList(QWidget* parent = nullptr);
  void setWaiters(QList<PosWaiter> waiters, QString selectedId);
  const QList<PosWaiter>& waiters() const { return waiters_; }
  static constexpr int kHandleWidth = 28;
  int rowHeight() const;
  // The centre of the row's drag handle, for pointer events.
  QPoint handleCentre(int row) const;
  QSize sizeHint() const override;

Q_SIGNALS:
  void moved(int oldIndex, int newIndex);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int gapAt(int y) const;
  QList<PosWaiter> waiters_;
  QString selectedId_;
  int dragging_ = -1;
  int gap_ = -1;
};

class NewWaiterPanel : public QWidget {
  Q_OBJECT

public:
  NewWaiterPanel(ProviderContainer& container, std::optional<PosWaiter> waiter, QWidget* parent = nullptr);

  bool isEdit() const { return waiter_.has_value(); }
  const std::optional<PosWaiter>& waiter() const { return waiter_; }
  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QLineEdit* field(const QString& name) const;
  ManagementSplitToggle* activeToggle() const { return active_; }
  bool canSave() const;
  bool isSaving() const { return saving_; }
  void save();

Q_SIGNALS:
  // After a successful save, with the saved waiter's name.
  void saved(const QString& name);
  // A new waiter was created (its editor then edits him, whatever follows).
  void created(const QString& waiterId);
  void closed();

private:
  void refresh();
  void becomeEditorOf(const PosWaiter& waiter);

  ProviderContainer& container_;
  std::optional<PosWaiter> waiter_;
  std::optional<QString> waiterTitle_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QLineEdit* name_;
  QLineEdit* nameAr_;
  QLineEdit* code_;
  QLineEdit* sortOrder_;
  ManagementSplitToggle* active_;
  bool submitted_ = false;
  bool saving_ = false;
};

class ManagementWaitersView : public StaffSectionBase {
  Q_OBJECT

public:
  explicit ManagementWaitersView(ProviderContainer& container, QWidget* parent = nullptr);

  const QList<PosWaiter>& waiters() const { return waiters_; }
  // The waiters in the order shown (the dragged order while reorder mode lasts).
  QList<PosWaiter> shownWaiters() const;
  QString selectedId() const { return selectedId_; }
  NewWaiterPanel* waiterEditor() const { return editor_; }
  WaiterReorderList* reorderList() const { return reorderList_; }
  bool reorderMode() const { return reorderMode_; }
  bool isSavingOrder() const { return savingOrders_ > 0; }

  void select(const QString& waiterId);
  void openNew();
  void openEdit();
  void refreshList();
  void toggleStatus();
  void toggleReorderMode();
  // What a drop in reorder mode does: moves the row and saves the new order.
  void moveWaiter(int oldIndex, int newIndex);

protected:
  void rebuildToolbar() override;

private:
  void redraw();
  void openEditorFor(std::optional<PosWaiter> waiter);
  void closeEditor();
  std::optional<PosWaiter> selectedWaiter() const;

  QList<PosWaiter> waiters_;
  bool hasList_ = false;
  bool loading_ = false;
  std::exception_ptr error_;
  QString selectedId_;
  QPointer<NewWaiterPanel> editor_;
  WaiterReorderList* reorderList_;
  std::optional<QString> waiterTitle_;
  std::optional<bool> online_;
  bool refreshing_ = false;
  bool statusChanging_ = false;
  bool reorderMode_ = false;
  int savingOrders_ = 0;
  std::optional<QStringList> snapshot_;
};

}  // namespace orvo
