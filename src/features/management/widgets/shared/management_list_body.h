#pragma once

// The body of a paged back-office list (the invoices and the cashier sessions sections): a stack with the
// list's table or its load error with a retry button, the load-more row the table shows under its rows,
// and the section frame's loading, error and table states that go with them.
//
//   std::tie(frame_, toolbar_) = fillWithListFrame(this, QStringLiteral("invoicesToolbar"));
//   body_ = new ManagementListBody(frame_, QStringLiteral("invoices"),
//                                  {QStringLiteral("management.invoices.load_more"),
//                                   QStringLiteral("management.invoices.loading_more")});
//   table_ = new InvoicesTable(..., body_);
//   body_->setTable(table_);
//   table_->setFooter(body_->loadMoreBox());
//   connect(body_->retryButton(), &QPushButton::clicked, ...);      // and loadMoreButton()
//
//   if (body_->showLoadingOrError(loading, empty, state.error, loadFailedKey)) return;
//   ... frame_->showEmpty(text) or body_->showTable(state.hasMore, state.isLoadingMore)
#include <QList>
#include <QStackedWidget>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "features/management/widgets/shared/management_toolbar.h"

class QLabel;
class QPushButton;

namespace orvo {

class ManagementSectionFrame;

// A list section's frame filling `owner`, and its toolbar (named `toolbarName`, tools set later).
std::pair<ManagementSectionFrame*, ManagementToolbarRow*> fillWithListFrame(QWidget* owner, const QString& toolbarName);

// The outcome of a row action: an error or a plain notification; an empty text shows nothing.
void showListMessage(const QWidget* context, const QString& text, bool isError);

class ManagementListBody : public QStackedWidget {
  Q_OBJECT

public:
  // `name` starts the parts' object names (nameError, nameRetry, nameLoadMoreBox, nameLoadMore);
  // The load-more button's translation keys: while idle, and while a page loads.
  struct LoadMoreKeys {
    QString idle;
    QString loading;
  };
  ManagementListBody(ManagementSectionFrame* frame, const QString& name, LoadMoreKeys loadMoreKeys,
                     QWidget* parent = nullptr);

  // The list's table: the page the body shows when the list has rows.
  void setTable(QWidget* table);

  // Parentless until the table takes it as its footer.
  QWidget* loadMoreBox() const { return loadMoreBox_; }
  QPushButton* loadMoreButton() const { return loadMore_; }
  QLabel* errorLabel() const { return errorText_; }
  QPushButton* retryButton() const { return retry_; }

  // While the list is empty: the spinner while a first load or a refresh runs without an error, else the
  // error with its retry button (the text of `loadFailedKey` for "load_failed", else the error as sent).
  // False, showing nothing, when neither applies.
  bool showLoadingOrError(bool loading, bool empty, const std::optional<QString>& error,
                          const QString& loadFailedKey);
  // The table, with the load-more row while more pages are there (busy while one loads).
  void showTable(bool hasMore, bool loadingMore);

private:
  void updateLoadMore(bool hasMore, bool loadingMore);

  ManagementSectionFrame* frame_;
  LoadMoreKeys loadMoreKeys_;
  QWidget* table_ = nullptr;
  QWidget* errorBox_;
  QLabel* errorText_;
  QPushButton* retry_;
  QWidget* loadMoreBox_;
  QPushButton* loadMore_;
};

// The tools of a list section's toolbar: refresh (busy while a refresh runs) and help, labelled from the
// section's toolbar texts.
QList<LocalizedToolDef> managementListTools(const QString& section, bool refreshing, std::function<void()> refresh);

}  // namespace orvo
