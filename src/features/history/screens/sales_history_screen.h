#pragma once

// The sales history page: the issued invoices of a period (today when it opens) with the selected
// invoice's lines. A filter bar (document number, period, refresh, every user's invoices or only the
// signed-in user's), the documents over the lines in a split the user drags, and a footer with the number
// of documents shown, their total and a close button. The modern page frame when the settings record's
// layout is the modern one, else a plain page with a title bar. The page keeps only its filter inputs; the
// data and the loading rules are salesHistoryProvider's.
//
//   auto* page = new SalesHistoryScreen(container, stack);  // made on the page stack: sizes follow the window
//   connect(page, &SalesHistoryScreen::closeRequested, page, [page] { PosPageStack::close(page); });
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "features/history/models/sales_history_mapper.h"
#include "features/history/providers/sales_history_index.h"
#include "features/history/providers/sales_history_provider.h"

class QLabel;

namespace orvo {

class Consumer;
class ProviderContainer;
class SalesHistoryFooter;
class SalesHistorySection;
class SalesHistoryToolbar;
class SalesHistoryVerticalSplit;

class SalesHistoryScreen : public QWidget {
  Q_OBJECT

public:
  explicit SalesHistoryScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~SalesHistoryScreen() override;

  bool isModern() const { return modern_; }
  HistoryDateRange dateRange() const { return dateRange_; }
  QString dateRangeLabel() const;
  SalesHistoryFilters currentFilters() const;

  SalesHistoryToolbar* toolbar() const { return toolbar_; }
  SalesHistorySection* documentsSection() const { return documents_; }
  SalesHistorySection* itemsSection() const { return items_; }
  SalesHistoryVerticalSplit* split() const { return split_; }
  SalesHistoryFooter* footer() const { return footer_; }
  QLabel* invoicesError() const { return invoicesError_; }
  QLabel* itemsError() const { return itemsError_; }

  // The period button's action: opens the period dialog and applies what it gives.
  QCoro::Task<> pickDateRange();

Q_SIGNALS:
  void closeRequested();

private:
  void render(const SalesHistoryState& state);
  void onDocumentNumberChanged();
  QCoro::Task<> onShowAllUsersChanged(bool value);

  ProviderContainer* container_;
  Consumer* consumer_;
  bool modern_ = false;
  bool showAllUsers_ = true;
  bool started_ = false;
  HistoryDateRange dateRange_;
  SalesHistoryToolbar* toolbar_ = nullptr;
  SalesHistorySection* documents_ = nullptr;
  SalesHistorySection* items_ = nullptr;
  SalesHistoryVerticalSplit* split_ = nullptr;
  SalesHistoryFooter* footer_ = nullptr;
  QLabel* invoicesError_ = nullptr;
  QLabel* itemsError_ = nullptr;
  SalesHistoryIndex index_;
};

}  // namespace orvo
