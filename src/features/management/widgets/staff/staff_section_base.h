#pragma once

// What the waiters, custom fields and shifts sections share: the section frame with its toolbar, a
// table kept through reloads (a held list stays shown, with an open editor beside it, while the list loads
// again), failure toasts, and the yes-or-no question asked before a destructive step (replaceable by
// tests).
#include <QPointer>
#include <QString>
#include <QStackedWidget>
#include <QWidget>

#include <exception>
#include <functional>

#include "features/management/widgets/shared/management_toolbar.h"

namespace orvo {

class Consumer;
class ManagementSectionFrame;
class ManagementTable;
class ProviderContainer;


// The red toast of a failed action: an ApiException's message, else the readable text of the failure.
void showStaffFailure(const QWidget* context, const std::exception_ptr& failure);

using StaffConfirm = std::function<bool(QWidget* parent, const QString& title, const QString& message, const QString& yes)>;

class StaffSectionBase : public QWidget {
  Q_OBJECT

public:
  StaffSectionBase(ProviderContainer& container, const QString& objectName, QWidget* parent = nullptr);

  ManagementSectionFrame* frame() const { return frame_; }
  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementTable* table() const { return table_; }
  QWidget* editor() const;
  void setConfirm(StaffConfirm confirm) { confirm_ = std::move(confirm); }

protected:
  // The list area by the list's state: loading or an error only while no list is held; else the content
  // (also for an empty list while the editor is open), or the empty text.
  void showListState(bool loading, bool hasList, const std::exception_ptr& error, bool empty, const QString& emptyText);
  // A tool's action runs inside its button; the toolbar is rebuilt once the action has returned.
  std::function<void()> toolAction(std::function<void()> action);
  LocalizedToolDef tool(const QString& section, const char* id, LineIcon icon, bool enabled,
                        std::function<void()> action, const QString& label = {});
  void scheduleToolbar();
  virtual void rebuildToolbar() = 0;
  bool ask(const QString& title, const QString& message, const QString& yes);
  void openEditorWidget(QWidget* editor);
  void closeEditorWidget();
  bool isEditorOpen() const;

  ProviderContainer& container_;
  Consumer* consumer_;
  ManagementSectionFrame* frame_;
  ManagementToolbarRow* toolbar_;
  QStackedWidget* content_;  // what the frame shows as the list: the table first, other views of the list after it
  ManagementTable* table_;

private:
  int toolDepth_ = 0;
  bool toolbarQueued_ = false;
  StaffConfirm confirm_;
};

}  // namespace orvo
