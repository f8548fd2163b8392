/*
 * Sets up the frame and toolbar of a paged list section and switches its body between loading,
 * error and table. On a state change the owner first calls showLoadingOrError; if that returns
 * false, it shows the table or its own empty state. The body holds the error page and the table as
 * stack pages, while the frame shows the loading state itself. The load-more row is built here but
 * placed in the table by the owner, and showTable keeps it up to date.
 */
#include "features/management/widgets/shared/management_list_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"

namespace orvo {

// The owner must not have a layout yet, as Qt does not install a second one. The toolbar starts
// without tools, so the caller adds them through the returned pointer.
std::pair<ManagementSectionFrame*, ManagementToolbarRow*> fillWithListFrame(QWidget* owner, const QString& toolbarName) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ManagementSectionFrame(owner);
  layout->addWidget(frame);
  auto* toolbar = new ManagementToolbarRow({}, 76, 88);
  toolbar->setObjectName(toolbarName);
  frame->setToolbar(toolbar);
  return {frame, toolbar};
}

// Ignoring an empty text lets callers pass on the outcome of an action without testing whether
// there is anything to say.
void showListMessage(const QWidget* context, const QString& text, bool isError) {
  if (text.isEmpty()) return;
  if (isError) {
    showPosErrorNotification(context, text);
  } else {
    showPosNotification(context, text);
  }
}

ManagementListBody::ManagementListBody(ManagementSectionFrame* frame, const QString& name, LoadMoreKeys loadMoreKeys,
                                       QWidget* parent)
    : QStackedWidget(parent), frame_(frame), loadMoreKeys_(std::move(loadMoreKeys)) {
  if (frame_) frame_->keep(this);
  // Created without a parent because it belongs under the table's rows, not in this stack; the
  // owner must hand it to the table.
  loadMoreBox_ = new QWidget;
  loadMoreBox_->setObjectName(name + QStringLiteral("LoadMoreBox"));
  auto* loadMoreLayout = new QHBoxLayout(loadMoreBox_);
  loadMoreLayout->setContentsMargins(0, 12, 0, 12);
  loadMore_ = new QPushButton(loadMoreBox_);
  loadMore_->setObjectName(name + QStringLiteral("LoadMore"));
  // Reached by Tab, not taken by a click: a clicked button that is disabled while the next page loads would
  // hand the focus to the rows, whose first row then becomes current and scrolls the list back to its top.
  loadMore_->setFocusPolicy(Qt::TabFocus);
  loadMoreLayout->addStretch(1);
  loadMoreLayout->addWidget(loadMore_);
  loadMoreLayout->addStretch(1);

  errorBox_ = new QWidget;
  auto* errorLayout = new QVBoxLayout(errorBox_);
  errorLayout->setContentsMargins(24, 24, 24, 24);
  errorLayout->addStretch(1);
  errorText_ = new QLabel(errorBox_);
  errorText_->setObjectName(name + QStringLiteral("Error"));
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  // Errors other than "load_failed" are shown as received, so plain format keeps markup in them
  // from being interpreted.
  errorText_->setTextFormat(Qt::PlainText);
  QPalette errorPalette = errorText_->palette();
  errorPalette.setColor(QPalette::WindowText, QColor(0x77, 0x77, 0x77));
  errorText_->setPalette(errorPalette);
  errorLayout->addWidget(errorText_);
  errorLayout->addSpacing(12);
  retry_ = new QPushButton(commonLabel(QStringLiteral("retry")), errorBox_);
  retry_->setObjectName(name + QStringLiteral("Retry"));
  errorLayout->addWidget(retry_, 0, Qt::AlignCenter);
  errorLayout->addStretch(1);
  // As the first page added, the error box becomes the stack's current page until setTable selects
  // the table.
  addWidget(errorBox_);
}

// Must be called before showTable, which switches to this widget. Inserting a page ahead of the
// current one leaves the current one showing, so the table has to be selected explicitly.
void ManagementListBody::setTable(QWidget* table) {
  table_ = table;
  insertWidget(0, table);
  setCurrentWidget(table);
}

// Handles just the cases of an empty list. An error wins over loading, so a retry in progress
// keeps the error page while the error is still set. With rows present it returns false even on an
// error, and the rows stay visible.
bool ManagementListBody::showLoadingOrError(bool loading, bool empty, const std::optional<QString>& error,
                                            const QString& loadFailedKey) {
  if (loading && empty && !error) {
    frame_->showLoading();
    return true;
  }
  if (error && empty) {
    // "load_failed" is a code, replaced by the section's translated text; other values are taken
    // as ready to read.
    errorText_->setText(*error == u"load_failed" ? orvo::tr(loadFailedKey) : *error);
    setCurrentWidget(errorBox_);
    frame_->showContent(this);
    return true;
  }
  return false;
}

void ManagementListBody::showTable(bool hasMore, bool loadingMore) {
  updateLoadMore(hasMore, loadingMore);
  setCurrentWidget(table_);
  frame_->showContent(this);
}

// Without further pages the row is hidden and the rest skipped, so the button keeps its last text
// and state until a call with hasMore brings it up to date.
void ManagementListBody::updateLoadMore(bool hasMore, bool loadingMore) {
  loadMoreBox_->setVisible(hasMore);
  if (!hasMore) return;
  // Has to come before the button is disabled, because Qt moves the focus on by itself when a
  // focused widget is disabled.
  if (loadingMore && loadMore_->hasFocus()) setFocus(Qt::OtherFocusReason);  // the place in the list stays
  loadMore_->setEnabled(!loadingMore);
  loadMore_->setText(orvo::tr(loadingMore ? loadMoreKeys_.loading : loadMoreKeys_.idle));
  loadMore_->setIcon(loadingMore ? QIcon() : lineIconSet(LineIcon::chevronDown, QColor(0x00, 0xA1, 0xE4), 18));
  // The spinner is looked up among the button's children instead of being kept in a member, so
  // repeated calls during one load do not add a second.
  auto* spinner = loadMore_->findChild<BusySpinner*>();
  if (loadingMore && !spinner) {
    spinner = new BusySpinner(16, QColor(0x77, 0x77, 0x77), 2.0, loadMore_);
    spinner->move(8, (loadMore_->height() - 16) / 2);
    spinner->show();
  } else if (!loadingMore && spinner) {
    spinner->deleteLater();
  }
}

QList<LocalizedToolDef> managementListTools(const QString& section, bool refreshing, std::function<void()> refresh) {
  // Captures section by reference, which is sound because the helper is used just within this
  // call. The id serves both as the tool's identity and as the key for its label.
  const auto tool = [&section](const char* id, LineIcon icon, bool busy, std::function<void()> action) {
    return LocalizedToolDef{.id = QString::fromLatin1(id), .icon = icon,
                            .label = toolbarLabel(section, QString::fromLatin1(id)), .busy = busy,
                            .onPressed = std::move(action)};
  };
  // Help is listed with a null action, so a press handler for it is not supplied here.
  return {tool("refresh", LineIcon::refresh, refreshing, std::move(refresh)),
          tool("help", LineIcon::helpCircle, false, nullptr)};
}

}  // namespace orvo
