#pragma once

// What the classic table picker and the modern table dialog share below their looks: the filters, what a
// table's tile shows of its open bill, and the three actions on an occupied table (print the open bill,
// print the kitchen order, release the table after a confirmation and the passcode), each running at most
// once at a time per table, with its answer shown as a toast while the picker is still open.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/pos_table.h"

class QWidget;

namespace orvo {

class ProviderContainer;

enum class TableFilter { all, free, occupied };
enum class TableActionKind { draft, print, release };

// The tables a filter keeps, in the board's order: all of them, those that isPosTableAvailable, or those
// that isPosTableOccupied.
QList<PosTable> filterTables(const QList<PosTable>& tables, TableFilter filter);

// What one tile shows of its table.
struct TableTileFacts {
  bool available = false;  // isPosTableAvailable
  bool occupied = false;   // isPosTableOccupied
  QStringList draftIds;    // getDraftInvoiceIdsToRelease
  bool showBill = false;     // the open bill's total instead of "no open bill"
  bool showActions = false;  // the action row
  bool canRelease = false;   // the release action is offered
  QString total;             // the bill's total: "SAR —" without a total, else formatSar of it

  // The classic look: the bill while the table holds drafts and is occupied or not available; the
  // actions while it holds drafts and is occupied; release whenever it holds drafts.
  static TableTileFacts classic(const PosTable& table);
  // The modern look: bill, actions and release while the table is occupied and holds drafts.
  static TableTileFacts modern(const PosTable& table);
};

// The total of the table's current invoice as a tile shows it.
QString tableBillTotal(const PosTable& table);

class PosTableBoard : public QObject {
  Q_OBJECT

public:
  // `view` is the picker's content: toasts, the confirmation and the passcode show over its window, and
  // answers that come after it went are dropped.
  PosTableBoard(ProviderContainer& container, QWidget* view, bool modern);

  TableFilter filter() const { return filter_; }
  void setFilter(TableFilter filter);
  // The action running on the table, if any.
  std::optional<TableActionKind> runningAction(const QString& tableId) const;

  // A refresh of the board unless one is already running (the picker's opening).
  void refreshIfIdle();
  // The refresh button.
  void refresh();

  void printDraftBill(const PosTable& table);
  void printKitchenOrder(const PosTable& table);
  // Asks to confirm, then the passcode, then releases.
  void release(const PosTable& table);

Q_SIGNALS:
  // The filter or the running actions changed.
  void changed();

private:
  static QCoro::Task<> runAction(QPointer<PosTableBoard> self, ProviderContainer* container, TableActionKind kind,
                                 PosTable table);
  static QCoro::Task<> releaseFlow(QPointer<PosTableBoard> self, ProviderContainer* container, PosTable table);
  void setRunning(const QString& tableId, std::optional<TableActionKind> kind);

  ProviderContainer& container_;
  QPointer<QWidget> view_;
  bool modern_;
  TableFilter filter_ = TableFilter::all;
  QHash<QString, TableActionKind> running_;
};

}  // namespace orvo
