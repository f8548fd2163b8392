#pragma once

// The cashier view page: the cashier sessions of a period (today when it opens) and, for the session
// tapped, its cash ledger with running cash. A bar with the period and a refresh button, the sessions
// over the transactions (equal heights), and a footer with the number of ledger rows, the running total
// and a close button. Framed like the sales history; the data is cashierViewProvider's.
//
//   auto* page = new CashierViewScreen(container, stack);
//   connect(page, &CashierViewScreen::closeRequested, page, [page] { PosPageStack::close(page); });
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "features/history/models/sales_history_mapper.h"
#include "features/history/providers/cashier_view_provider.h"

class QLabel;
class QPushButton;

namespace orvo {

class BusySpinner;
class Consumer;
class ProviderContainer;
class SalesHistoryFilterButton;
class SalesHistoryFooter;
class SalesHistorySection;

class CashierViewScreen : public QWidget {
  Q_OBJECT

public:
  explicit CashierViewScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~CashierViewScreen() override;

  bool isModern() const { return modern_; }
  HistoryDateRange dateRange() const { return dateRange_; }
  QString dateRangeLabel() const;

  SalesHistoryFilterButton* periodButton() const { return period_; }
  QPushButton* refreshButton() const { return refresh_; }
  SalesHistorySection* sessionsSection() const { return sessions_; }
  SalesHistorySection* transactionsSection() const { return transactions_; }
  SalesHistoryFooter* footer() const { return footer_; }
  QLabel* sessionsError() const { return sessionsError_; }
  QLabel* movementsError() const { return movementsError_; }

  QCoro::Task<> pickDateRange();

Q_SIGNALS:
  void closeRequested();

private:
  void render(const CashierViewState& state);

  ProviderContainer* container_;
  Consumer* consumer_;
  bool modern_ = false;
  HistoryDateRange dateRange_;
  SalesHistoryFilterButton* period_ = nullptr;
  QPushButton* refresh_ = nullptr;
  BusySpinner* refreshSpinner_ = nullptr;
  SalesHistorySection* sessions_ = nullptr;
  SalesHistorySection* transactions_ = nullptr;
  SalesHistoryFooter* footer_ = nullptr;
  QLabel* sessionsError_ = nullptr;
  QLabel* movementsError_ = nullptr;
};

}  // namespace orvo
