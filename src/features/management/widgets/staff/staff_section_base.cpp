#include "features/management/widgets/staff/staff_section_base.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/models/api_exception.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/management_table.h"
#include "platform/reactive/consumer.h"

namespace orvo {
namespace {

bool askStaffQuestion(QWidget* parent, const QString& title, const QString& message, const QString& yes) {
  QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
  box.addButton(commonLabel(QStringLiteral("cancel")), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == yesButton;
}

}  // namespace

void showStaffFailure(const QWidget* context, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    showPosErrorNotification(context, e.message());
  } catch (...) {
    showPosErrorNotification(context, ApiJson::messageFor(std::current_exception()));
  }
}

StaffSectionBase::StaffSectionBase(ProviderContainer& container, const QString& objectName, QWidget* parent)
    : QWidget(parent), container_(container), confirm_(askStaffQuestion) {
  setObjectName(objectName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new ManagementSectionFrame(this);
  layout->addWidget(frame_);
  toolbar_ = new ManagementToolbarRow({}, 76, 80);
  frame_->setToolbar(toolbar_);
  content_ = new QStackedWidget;
  table_ = new ManagementTable(content_);
  table_->setMinimumColumnWidth(48);
  content_->addWidget(table_);
  consumer_ = new Consumer(this, container_);
}

QWidget* StaffSectionBase::editor() const { return frame_->editor(); }

bool StaffSectionBase::isEditorOpen() const { return frame_->isEditorOpen(); }

void StaffSectionBase::showListState(bool loading, bool hasList, const std::exception_ptr& error, bool empty,
                                     const QString& emptyText) {
  if (!hasList) {
    if (error && !loading) {
      frame_->showError(ApiJson::messageFor(error));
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

std::function<void()> StaffSectionBase::toolAction(std::function<void()> action) {
  return [this, action = std::move(action)] {
    ++toolDepth_;
    action();
    --toolDepth_;
  };
}

LocalizedToolDef StaffSectionBase::tool(const QString& section, const char* id, LineIcon icon, bool enabled,
                                        std::function<void()> action, const QString& label) {
  return LocalizedToolDef{.id = QString::fromLatin1(id),
                          .icon = icon,
                          .label = label.isEmpty() ? toolbarLabel(section, QString::fromLatin1(id)) : label,
                          .enabled = enabled,
                          .onPressed = action ? toolAction(std::move(action)) : std::function<void()>()};
}

// A rebuild asked for while a tool's action runs waits for the next turn of the event loop, so the pressed
// button is never deleted under its own press.
void StaffSectionBase::scheduleToolbar() {
  if (toolDepth_ == 0) {
    toolbarQueued_ = false;
    rebuildToolbar();
    return;
  }
  if (toolbarQueued_) return;
  toolbarQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!toolbarQueued_) return;
        toolbarQueued_ = false;
        rebuildToolbar();
      },
      Qt::QueuedConnection);
}

bool StaffSectionBase::ask(const QString& title, const QString& message, const QString& yes) {
  return confirm_(this, title, message, yes);
}

void StaffSectionBase::openEditorWidget(QWidget* editor) { frame_->openEditor(editor); }

void StaffSectionBase::closeEditorWidget() { frame_->closeEditor(); }

}  // namespace orvo
