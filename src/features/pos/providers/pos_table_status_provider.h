#pragma once

// The branch's table board: the tables (the back end's tags) with their occupancy, refreshed on demand and,
// while the selling screen's order type shows tables and the program is in the foreground, by a one-shot
// poll re-armed after each refresh: every 60, 45, 30, 15 or 10 seconds as the occupied share passes 20,
// 40, 60 and 80 percent. Nothing polls an empty board.
//
// Refreshes run one after another, so their answers land in the order they were asked for; an answer for
// a branch the board has since left is dropped. After each refresh the selected table of the order is
// replaced by its fresh record (the order keeps the draft it continues).
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/models/pos_table.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/clock.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct PosTableStatusState {
  QList<PosTable> tables;  // in the back end's order
  bool loading = false;     // a refresh runs while no tables are known
  bool refreshing = false;  // a refresh runs while tables are shown
  std::optional<QDateTime> lastRefreshAt;  // local time the last successful refresh ended
  std::optional<QString> error;
  bool pollingEnabled = false;  // a screen wants the poll
  bool screenActive = true;     // the program is in the foreground

  // Tables for which isPosTableOccupied (resp. isPosTableAvailable) holds; counted apart, so they need
  // not add up to the number of tables.
  int occupiedCount() const;
  int freeCount() const;

  bool operator==(const PosTableStatusState&) const = default;
};

// The wait before the next poll of a board with `occupied` of `total` tables occupied (total above 0):
// 60 s up to 20 % occupied, 45 s up to 40 %, 30 s up to 60 %, 15 s up to 80 %, else 10 s (bounds included).
std::chrono::seconds tablePollInterval(int occupied, int total);

class PosTableStatusNotifier : public Notifier<PosTableStatusState> {
public:
  PosTableStatusState build(Ref& ref) override;

  // Turns polling on and refreshes now (in the foreground); completes when that refresh has ended.
  QCoro::Task<> startPolling();
  // Cancels the pending poll; with updateState, polling is turned off too.
  void stopPolling(bool updateState = true);
  // Whether the program is in the foreground: false cancels the pending poll; true arms the next poll
  // after its full interval (no refresh at once). The same value again changes nothing.
  void setScreenActive(bool active);
  // Fetches the board now, after any refresh already under way. Completes when the answer has been
  // applied or has failed; never throws.
  QCoro::Task<> refreshNow();

  // Whether a poll is armed.
  bool pollArmed() const { return pollTimer_ != nullptr; }

private:
  struct Bookkeeping {
    SharedTask<void> lastRefresh;
    int board = 0;  // raised when the branch changes: answers for an earlier board are dropped
  };

  static QCoro::Task<void> runRefresh(PosTableStatusNotifier* self, Ref ref, std::shared_ptr<Bookkeeping> books,
                                      SharedTask<void> previous, int board);
  QCoro::Task<> beginPolling();
  void scheduleNextPoll();
  void cancelPoll() { pollTimer_.reset(); }

  std::shared_ptr<Bookkeeping> books_ = std::make_shared<Bookkeeping>();
  std::unique_ptr<ClockTimer> pollTimer_;
};

extern const NotifierProvider<PosTableStatusNotifier> posTableStatusProvider;

}  // namespace orvo
