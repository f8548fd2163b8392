#pragma once

// What the waiters, custom fields and shifts sections share: the section frame with its toolbar, a
// table kept through reloads (a held list stays shown, with an open editor beside it, while the list loads
// again), the reload and the change of the selected row with their busy tools, failure toasts, and the
// yes-or-no question asked before a destructive step (replaceable by tests).
#include <QList>
#include <QPointer>
#include <QString>
#include <QStackedWidget>
#include <QWidget>

#include <exception>
#include <functional>
#include <span>

#include <qcoro/qcorotask.h>

#include "core/widgets/pos_notifications.h"
#include "features/management/widgets/shared/deferred_toolbar_rebuild.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/reactive/async_value.h"

namespace orvo {

class Consumer;
class ManagementSectionFrame;
class ManagementTable;
class ProviderContainer;

using StaffConfirm = std::function<bool(QWidget* parent, const QString& title, const QString& message, const QString& yes)>;

// A column of a section's table; its label comes from the section's table texts.
struct StaffColumnDef {
  const char* id;
  double width;
  bool centred;
};

class StaffSectionBase : public QWidget {
  Q_OBJECT

public:
  StaffSectionBase(ProviderContainer& container, const QString& objectName, QWidget* parent = nullptr);

  ManagementSectionFrame* frame() const { return frame_; }
  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementTable* table() const { return table_; }
  QWidget* editor() const;
  void setConfirm(StaffConfirm confirm) { confirm_ = std::move(confirm); }

  virtual void openNew() = 0;
  // Opens the editor on the selected row (nothing without one).
  virtual void openEdit() = 0;
  virtual void refreshList() = 0;

protected:
  // The table's columns labelled from the section's texts, its object name, and the name column taking
  // the spare width.
  void setUpTable(const QString& section, const QString& tableName, std::span<const StaffColumnDef> columns);
  // A click on a row selects it; a double click selects it and opens its editor.
  void connectRows(std::function<void(const QString& key)> select);
  // Keeps the list's loading, held and error state for showListState. A reload that fails while a list is
  // held leaves the list in place and shows the failure as a red toast, once per failure.
  template <typename T>
  void takeListState(const AsyncValue<T>& state) {
    const std::exception_ptr before = error_;
    loading_ = state.isLoading();
    hasList_ = state.hasValue();
    error_ = state.hasError() ? state.error() : nullptr;
    if (hasList_ && error_ && !loading_ && error_ != before) showApiErrorNotification(this, error_);
  }
  // The list area by the list's state: loading or an error only while no list is held; else the content
  // (also for an empty list while the editor is open), or the empty text.
  void showListState(bool empty, const QString& emptyText);
  // The tools of a plain list: reload, new, edit and `remove` (both for a selected row only), and help.
  QList<LocalizedToolDef> listTools(const QString& section, bool canAct, std::function<void()> remove);
  // Runs `reload` once at a time, the reload tool busy meanwhile.
  void reloadList(std::function<QCoro::Task<>()> reload, const char* eventName);
  // Runs a change of the selected row (one at a time), its tool busy meanwhile; then the failure's red
  // toast, or a green one with `doneText()` (asked for when the change has ended).
  void changeRow(std::function<QCoro::Task<>()> change, std::function<QString()> doneText, const char* eventName);
  // A tool whose action runs inside its button: a toolbar rebuild asked for meanwhile waits until the action
  // has returned, so the pressed button is never deleted under its own press.
  LocalizedToolDef tool(const QString& section, const char* id, LineIcon icon, bool enabled,
                        std::function<void()> action, const QString& label = {});
  void scheduleToolbar();
  virtual void rebuildToolbar() = 0;
  bool ask(const QString& title, const QString& message, const QString& yes);
  // Opens `editor` beside the list, or closes it, and redraws the list.
  void openEditor(QWidget* editor);
  void closeEditor();
  // Closes the editor without a redraw.
  void closeEditorWidget();
  bool isEditorOpen() const;
  virtual void redraw() = 0;

  ProviderContainer& container_;
  Consumer* consumer_;
  ManagementSectionFrame* frame_;
  ManagementToolbarRow* toolbar_;
  QStackedWidget* content_;  // what the frame shows as the list: the table first, other views of the list after it
  ManagementTable* table_;
  bool loading_ = false;
  bool hasList_ = false;
  std::exception_ptr error_;
  bool refreshing_ = false;
  bool changing_ = false;  // a change of the selected row runs

private:
  DeferredToolbarRebuild toolbarRebuild_{this, [this] { rebuildToolbar(); }};
  StaffConfirm confirm_;
};

}  // namespace orvo
