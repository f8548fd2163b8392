#pragma once

// The cashier view: the cashier sessions of a period (the first 100 from the back end, completed with this
// terminal's current session as the selling side holds it) and the ledger of the one session selected.
//
// Answers that no longer fit are dropped: a session list asked for before a newer list load (another
// period, or a refresh) and a ledger of a session that is no longer the one selected, or that a newer
// selection of the same session superseded. The provider lives until the program ends; it is not reset
// when the company or branch changes.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/cashier_session.h"
#include "core/models/cashier_session_transaction.h"
#include "features/history/models/sales_history_mapper.h"
#include "platform/reactive/notifier.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct CashierViewState {
  static constexpr int kPageSize = 100;

  QList<CashierSession> sessions;
  std::optional<QString> selectedSessionId;
  QList<CashierSessionTransaction> transactions;  // the selected session's ledger
  bool loadingSessions = false;
  bool loadingMovements = false;
  bool isRefreshing = false;
  std::optional<QString> sessionsError;
  std::optional<QString> movementsError;
  std::optional<HistoryDateRange> dateRange;
  bool detailLoaded = false;  // the selected session's ledger has been loaded

  std::optional<CashierSession> selectedSession() const;
  QList<HistoryRow> sessionRows() const;
  QList<HistoryRow> transactionRows() const;
  // The last row's running cash when it is not 0, else the sum of the cash effects; 0 for no rows.
  double transactionsTotal() const;

  bool operator==(const CashierViewState&) const = default;
};

class CashierViewNotifier : public Notifier<CashierViewState> {
public:
  CashierViewState build(Ref& ref) override;

  // Keeps the selection (and its ledger) when the new list still holds it.
  QCoro::Task<> initialize(HistoryDateRange range);
  // Clears the selection, the ledger and both errors first.
  QCoro::Task<> applyDateRange(HistoryDateRange range);
  QCoro::Task<> loadSessions();
  // Loads a session's ledger once; again only with forceReload or after a failure. Ids not listed are
  // never selected.
  QCoro::Task<> selectSession(QString id, bool forceReload = false);
  QCoro::Task<> refresh();

  // The list with the terminal's own session merged in: unique by id and newest first when it is added.
  static QList<CashierSession> mergeActiveSession(const QList<CashierSession>& listed,
                                                  const std::optional<CashierSession>& local,
                                                  const std::optional<HistoryDateRange>& range);

private:
  int listLoads_ = 0;
  int ledgerLoads_ = 0;
};

extern const NotifierProvider<CashierViewNotifier> cashierViewProvider;

}  // namespace orvo
