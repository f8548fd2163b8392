/*
 * Builds the frame, toolbar and table that a staff section stands on, and runs its reloads and row
 * changes as coroutines that may outlive the widget. A subclass sets up the columns, connects the
 * rows and supplies the list state, which showListState turns into a loading, error, empty or
 * content view. A reload and a row change follow the same path: set a busy flag, rebuild the
 * toolbar, await the work, then clear the flag and rebuild again. Those rebuilds go through
 * scheduleToolbar, which holds one back while a tool's action is still running.
 */
#include "features/management/widgets/staff/staff_section_base.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/utils/api_json.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/action_outcome.h"
#include "features/management/widgets/shared/management_question.h"
#include "features/management/widgets/shared/management_table.h"
#include "platform/async/spawn.h"
#include "platform/reactive/consumer.h"

namespace orvo {

// The toolbar starts without tools: rebuildToolbar is pure virtual, and a call from this
// constructor could not reach the subclass, so the first build has to be asked for later. The
// consumer likewise watches nothing yet.
StaffSectionBase::StaffSectionBase(ProviderContainer& container, const QString& objectName, QWidget* parent)
    : QWidget(parent), container_(container), confirm_(askManagementQuestion) {
  setObjectName(objectName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new ManagementSectionFrame(this);
  layout->addWidget(frame_);
  toolbar_ = new ManagementToolbarRow({}, 76, 80);
  frame_->setToolbar(toolbar_);
  content_ = new QStackedWidget;
  frame_->keep(content_);
  table_ = new ManagementTable(content_);
  table_->setMinimumColumnWidth(48);
  content_->addWidget(table_);
  consumer_ = new Consumer(this, container_);
}

QWidget* StaffSectionBase::editor() const { return frame_->editor(); }

bool StaffSectionBase::isEditorOpen() const { return frame_->isEditorOpen(); }

void StaffSectionBase::setUpTable(const QString& section, const QString& tableName,
                                  std::span<const StaffColumnDef> columns) {
  QList<ManagementTableColumn> tableColumns;
  for (const StaffColumnDef& def : columns) {
    // The id serves twice, as the column's key and as the key of its label in the section's texts.
    tableColumns << ManagementTableColumn{.id = QString::fromLatin1(def.id),
                                          .label = tableColumnLabel(section, QString::fromLatin1(def.id)),
                                          .width = def.width,
                                          .centred = def.centred};
  }
  table_->setObjectName(tableName);
  table_->setColumns(tableColumns);
  table_->setFillColumn(QStringLiteral("name"));
}

void StaffSectionBase::connectRows(std::function<void(const QString& key)> select) {
  connect(table_, &ManagementTable::rowClicked, this, [select](const QString& key) { select(key); });
  // The double click selects the row itself instead of counting on an earlier click, because
  // openEdit works on the selected row.
  connect(table_, &ManagementTable::rowDoubleClicked, this, [this, select](const QString& key) {
    select(key);
    openEdit();
  });
}

void StaffSectionBase::showListState(bool empty, const QString& emptyText) {
  // With no list held, an error counts only once loading has ended: a retry after a failed first
  // load shows the loading view, not the old message.
  if (!hasList_) {
    if (error_ && !loading_) {
      frame_->showError(ApiJson::messageFor(error_));
    } else {
      frame_->showLoading();
    }
    return;
  }
  if (empty && !frame_->isEditorOpen()) {
    frame_->showEmpty(emptyText);
    return;
  }
  frame_->showContent(content_);
}

QList<LocalizedToolDef> StaffSectionBase::listTools(const QString& section, bool canAct, std::function<void()> remove) {
  QList<LocalizedToolDef> tools;
  LocalizedToolDef refresh = tool(section, "refresh", LineIcon::refresh, true, [this] { refreshList(); });
  // The busy marks are read from the flags when the tools are built, so a changed flag shows only
  // after another toolbar rebuild.
  refresh.busy = refreshing_;
  tools << refresh;
  tools << tool(section, "new", LineIcon::plus, true, [this] { openNew(); });
  tools << tool(section, "edit", LineIcon::pencil, canAct, [this] { openEdit(); });
  LocalizedToolDef removeTool = tool(section, "delete", LineIcon::trash, canAct, std::move(remove));
  removeTool.busy = changing_;
  tools << removeTool;
  tools << tool(section, "help", LineIcon::helpCircle, true, nullptr);
  return tools;
}

void StaffSectionBase::reloadList(std::function<QCoro::Task<>()> reload, const char* eventName) {
  // A request made while a reload runs is dropped, not queued.
  if (refreshing_) return;
  refreshing_ = true;
  scheduleToolbar();
  // The coroutine takes its data as parameters, which are copied into its frame; captures would
  // live in the lambda object, which ends with this function.
  const auto runReload = [](QPointer<StaffSectionBase> self, std::function<QCoro::Task<>()> reload) -> QCoro::Task<> {
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
    if (!self) co_return;
    self->refreshing_ = false;
    self->scheduleToolbar();
  };
  // The reload belongs to the list, which outlives this section: it runs to its end when the section goes.
  spawn(container_, [&] { return runReload(QPointer<StaffSectionBase>(this), std::move(reload)); }, eventName);
}

void StaffSectionBase::changeRow(std::function<QCoro::Task<>()> change, std::function<QString()> doneText,
                                 const char* eventName) {
  changing_ = true;
  scheduleToolbar();
  const auto runChange = [](QPointer<StaffSectionBase> self, std::function<QCoro::Task<>()> change,
                             std::function<QString()> doneText) -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      QCoro::Task<> changing = change();
      co_await std::move(changing);
    } catch (...) {
      // The failure is kept instead of passed on, so the busy flag is cleared on both outcomes.
      failure = std::current_exception();
    }
    // The pointer turns null if the section is destroyed during the await, so members may be
    // touched only after this check.
    if (!self) co_return;
    self->changing_ = false;
    self->scheduleToolbar();
    // doneText() is evaluated before the call, after a failure too, so it must not rely on
    // success.
    showActionOutcome(self, failure, doneText());
  };
  // A change sent to the back end is recorded in the list even when the section goes meanwhile.
  spawn(container_,
        [&] { return runChange(QPointer<StaffSectionBase>(this), std::move(change), std::move(doneText)); },
        eventName);
}

LocalizedToolDef StaffSectionBase::tool(const QString& section, const char* id, LineIcon icon, bool enabled,
                                        std::function<void()> action, const QString& label) {
  return LocalizedToolDef{.id = QString::fromLatin1(id),
                          .icon = icon,
                          .label = label.isEmpty() ? toolbarLabel(section, QString::fromLatin1(id)) : label,
                          .enabled = enabled,
                          .onPressed = toolbarRebuild_.wrap(std::move(action))};
}

void StaffSectionBase::scheduleToolbar() {
  // A deferred request is not lost: toolbarRebuild_ holds its own callback to rebuildToolbar.
  if (toolbarRebuild_.deferWhileRunning()) return;
  rebuildToolbar();
}

bool StaffSectionBase::ask(const QString& title, const QString& message, const QString& yes) {
  return confirm_(this, title, message, yes);
}

void StaffSectionBase::openEditor(QWidget* editor) {
  // The frame changes first because showListState asks it whether an editor is open.
  frame_->openEditor(editor);
  redraw();
}

void StaffSectionBase::closeEditorWidget() { frame_->closeEditor(); }

void StaffSectionBase::closeEditor() {
  closeEditorWidget();
  redraw();
}

}  // namespace orvo
