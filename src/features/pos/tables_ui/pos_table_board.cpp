/*
 * Supplies the table pickers with what a tile shows and carries out what the cashier starts on a
 * table. Filtering and tile facts are plain calculations on a table. The board object holds the
 * state: the filter and the action running on each table, with a signal when either changes. A
 * started action runs as a coroutine that marks the table, awaits the service, reports the result
 * and clears the mark. The view can close during any wait, so the coroutines check the board again
 * before they touch it.
 */
#include "features/pos/tables_ui/pos_table_board.h"

#include <QWidget>

#include "core/utils/money.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/dialogs/pos_confirm_dialog.h"
#include "features/pos/orders/pos_table_actions.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/services/pos_passcode_guard.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

// Free and occupied are two separate tests, not opposites: a table that passes neither appears
// under "all" alone. The order of the tables is kept.
QList<PosTable> filterTables(const QList<PosTable>& tables, TableFilter filter) {
  QList<PosTable> kept;
  for (const PosTable& table : tables) {
    const bool keep = filter == TableFilter::all || (filter == TableFilter::free && isPosTableAvailable(table)) ||
                      (filter == TableFilter::occupied && isPosTableOccupied(table));
    if (keep) kept << table;
  }
  return kept;
}

QString tableBillTotal(const PosTable& table) {
  const std::optional<QString> total = draftInvoiceTotalDisplay(table.currentInvoice);
  // The dash stands for a missing total, so it can be told apart from a bill of zero.
  if (!total) return QStringLiteral("SAR —");
  return formatSar(total->toDouble());
}

// Showing the bill is looser than showing the actions. With drafts on a table that is neither
// occupied nor available, the bill shows but the actions do not, while canRelease depends on the
// drafts alone.
TableTileFacts TableTileFacts::classic(const PosTable& table) {
  TableTileFacts facts;
  facts.available = isPosTableAvailable(table);
  facts.occupied = isPosTableOccupied(table);
  facts.draftIds = getDraftInvoiceIdsToRelease(table);
  const bool drafts = !facts.draftIds.isEmpty();
  facts.showBill = drafts && (facts.occupied || !facts.available);
  facts.showActions = drafts && facts.occupied;
  facts.canRelease = drafts;
  facts.total = tableBillTotal(table);
  return facts;
}

// Here one condition decides bill, actions and release: the table is occupied and has drafts. The
// classic case of a bill without actions cannot arise.
TableTileFacts TableTileFacts::modern(const PosTable& table) {
  TableTileFacts facts;
  facts.available = isPosTableAvailable(table);
  facts.occupied = isPosTableOccupied(table);
  facts.draftIds = getDraftInvoiceIdsToRelease(table);
  facts.showBill = facts.occupied && !facts.draftIds.isEmpty();
  facts.showActions = facts.showBill;
  facts.canRelease = facts.showBill;
  facts.total = tableBillTotal(table);
  return facts;
}

// The view is the parent, so the board is destroyed with it. The container is held by reference
// and has to outlive the board.
PosTableBoard::PosTableBoard(ProviderContainer& container, QWidget* view, bool modern)
    : QObject(view), container_(container), view_(view), modern_(modern) {}

void PosTableBoard::setFilter(TableFilter filter) {
  if (filter_ == filter) return;
  filter_ = filter;
  Q_EMIT changed();
}

std::optional<TableActionKind> PosTableBoard::runningAction(const QString& tableId) const {
  const auto it = running_.constFind(tableId);
  if (it == running_.constEnd()) return std::nullopt;
  return *it;
}

// A table has at most one entry, as inserting replaces the old one; no kind means the action is
// over. Listeners are told in both cases so that the tiles can follow.
void PosTableBoard::setRunning(const QString& tableId, std::optional<TableActionKind> kind) {
  if (kind) {
    running_.insert(tableId, *kind);
  } else {
    running_.remove(tableId);
  }
  Q_EMIT changed();
}

void PosTableBoard::refreshIfIdle() {
  const PosTableStatusState status = container_.read(posTableStatusProvider);
  // Leaves a load that is already under way alone; refresh() below asks again regardless.
  if (status.loading || status.refreshing) return;
  spawn(container_, [&] { return container_.notifier(posTableStatusProvider).refreshNow(); }, "tables refresh");
}

void PosTableBoard::refresh() { spawn(container_, [&] { return container_.notifier(posTableStatusProvider).refreshNow(); },
                                      "tables refresh"); }

void PosTableBoard::printDraftBill(const PosTable& table) {
  // One action at a time for each table: a second tap during printing is dropped, while other
  // tables stay free to start their own.
  if (running_.contains(table.id)) return;
  spawn(container_, [&] { return runAction(this, &container_, TableActionKind::draft, table); }, "tables.printDraftBill");
}

void PosTableBoard::printKitchenOrder(const PosTable& table) {
  if (running_.contains(table.id)) return;
  spawn(container_, [&] { return runAction(this, &container_, TableActionKind::print, table); }, "tables.printKitchenOrder");
}

void PosTableBoard::release(const PosTable& table) {
  if (running_.contains(table.id)) return;
  spawn(container_, [&] { return releaseFlow(this, &container_, table); }, "tables release");
}

// Asks for confirmation first, then for the passcode, and hands over to runAction only after both.
// The table is not marked as running until then, so a refusal at either step leaves nothing to
// undo. The board comes as a guarded pointer and the table as a copy, since both are used after
// waits.
QCoro::Task<> PosTableBoard::releaseFlow(QPointer<PosTableBoard> self, ProviderContainer* container, PosTable table) {
  if (!self || !self->view_) co_return;
  const bool modern = self->modern_;
  const QWidget* view = self->view_;
  auto asking = showPosConfirmDialog(
      view, tablesUiPalette(modern ? Look::Modern : Look::Classic).releaseConfirm,
      orvo::tr(QStringLiteral("pos.order_type.release_table_confirm")),
      orvo::tr(QStringLiteral("pos.order_type.release_table_body"), {{QStringLiteral("table"), table.name}}),
      orvo::tr(QStringLiteral("pos.order_type.release_table_title")), modern);
  const bool confirmed = co_await std::move(asking);
  // The board or its view may have gone while the question was open, so both are checked before
  // the view is used again, and once more after the passcode.
  if (!confirmed || !self || !self->view_) co_return;
  auto passcode = verifyPosPasscodeForAction(posViewContextOf(self->view_), *container,
                                             PosPasscodeAction::releaseTable, modern);
  const bool allowed = co_await std::move(passcode);
  if (!allowed || !self || !self->view_) co_return;
  auto running = runAction(self, container, TableActionKind::release, table);
  co_await std::move(running);
}

QCoro::Task<> PosTableBoard::runAction(QPointer<PosTableBoard> self, ProviderContainer* container,
                                       TableActionKind kind, PosTable table) {
  if (!self) co_return;
  const QString tableId = table.id;
  // Marked before the first wait, so that the tile shows the action and further taps on this table
  // are turned away.
  self->setRunning(tableId, kind);
  const std::shared_ptr<PosTableActionsService> actions = container->read(posTableActionsProvider);
  std::optional<PosTableActionResult> result;
  std::exception_ptr failure;
  try {
    switch (kind) {
      case TableActionKind::draft: {
        auto printing = actions->printDraftBill(table);
        result = co_await std::move(printing);
        break;
      }
      case TableActionKind::print: {
        auto printing = actions->printKitchenOrder(table);
        result = co_await std::move(printing);
        break;
      }
      case TableActionKind::release: {
        auto releasing = actions->releaseTable(table);
        result = co_await std::move(releasing);
        break;
      }
    }
  } catch (...) {
    // Held back instead of thrown on at once, because the running mark has to be cleared first.
    failure = std::current_exception();
  }
  // With the board gone there is no mark to clear and no view to notify; a failure still reaches
  // whoever awaits this task.
  if (!self) {
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  // After an exception there is no result, so no notification is shown here and the failure goes
  // on to the caller.
  if (result && self->view_) {
    if (result->ok) {
      showPosNotification(self->view_, result->message);
    } else {
      showPosErrorNotification(self->view_, result->message);
    }
  }
  // Must come before the rethrow: a mark left behind would block every later action on this table.
  self->setRunning(tableId, std::nullopt);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvo
