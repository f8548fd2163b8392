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
class QScrollArea;

namespace orvo {

class ManagementEditorScaffold;
class ManagementSplitToggle;
class ManagementTable;

// The rows of the reorder mode: each starts with a drag handle; pressing the handle and moving drags the
// row, releasing drops it. A drop reports the old index and the new one, counted before the row is taken
// out (0 to the row count).
class WaiterReorderList : public QWidget {
  Q_OBJECT

public:
  explicit WaiterReorderList(QWidget* parent = nullptr);
  void setWaiters(QList<PosWaiter> waiters, QString selectedId);
  const QList<PosWaiter>& waiters() const { return waiters_; }
  // The widths of the columns as the table has them, in column order.
  void setColumnWidths(QList<int> widths);
  static constexpr int kHandleWidth = 28;
  int rowHeight() const;
  // The centre of the row's drag handle, for pointer events.
  QPoint handleCentre(int row) const;
  // The cell of the row and column (the first column takes the width the others leave); empty for an
  // unknown id.
  QRect cellRect(int row, const QString& columnId) const;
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
  QList<int> columnWidths_;
  QString selectedId_;
  int dragging_ = -1;
  int gap_ = -1;
};

// The header row of the reorder mode: a blank cell over the drag handles, then the table's column labels
// at the table's widths (the first column taking what the others leave), without sort markers. It
// scrolls sideways with the rows. A tap does nothing; the grip at a cell's trailing edge
// resizes the column of the table as its own header does.
class WaiterReorderHeader : public QWidget {
  Q_OBJECT

public:
  explicit WaiterReorderHeader(ManagementTable* table, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // The cell of the column in this widget's coordinates (empty for an unknown id).
  QRect cellRect(const QString& columnId) const;

Q_SIGNALS:
  void columnsResized();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString gripAt(const QPoint& pos) const;
  ManagementTable* table_;
  QString resizing_;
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
  WaiterReorderHeader* reorderHeader() const { return reorderHeader_; }
  QScrollArea* reorderScroll() const { return reorderScroll_; }
  bool reorderMode() const { return reorderMode_; }
  bool isSavingOrder() const { return savingOrders_ > 0; }

  void select(const QString& waiterId);
  void openNew() override;
  void openEdit() override;
  void refreshList() override;
  void toggleStatus();
  void toggleReorderMode();
  // What a drop in reorder mode does: moves the row and saves the new order.
  void moveWaiter(int oldIndex, int newIndex);

protected:
  void rebuildToolbar() override;
  void redraw() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void openEditorFor(std::optional<PosWaiter> waiter);
  void syncReorderWidths();
  std::optional<PosWaiter> selectedWaiter() const;

  QList<PosWaiter> waiters_;
  QString selectedId_;
  QPointer<NewWaiterPanel> editor_;
  WaiterReorderList* reorderList_;
  WaiterReorderHeader* reorderHeader_;
  QScrollArea* reorderScroll_ = nullptr;
  QScrollArea* reorderHeaderStrip_ = nullptr;
  std::optional<QString> waiterTitle_;
  std::optional<bool> online_;
  bool reorderMode_ = false;
  int savingOrders_ = 0;
  std::optional<QStringList> snapshot_;
};

}  // namespace orvo
