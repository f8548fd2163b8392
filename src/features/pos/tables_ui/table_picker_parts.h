#pragma once

// What the classic table picker and the modern table dialog share of their screens: a tile's parts and
// what it shows of its table, and the panel around the grid (the board it watches, the header buttons,
// the grid, the message page, the tiles it keeps for the board's tables and what a tap on them does).
// Each look lays these parts out and paints them its own way.
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/models/pos_table.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/tables_ui/pos_table_board.h"
#include "features/pos/tables_ui/table_picker_layout.h"
#include "features/pos/tables_ui/tables_ui_icons.h"

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace orvo {

class Consumer;
class ElidedLabel;
class PosBlurredDialogShell;
class ProviderContainer;
class ReadingLabel;
class TableActionChip;
class TableStatusPill;
class TablesIconButton;
class TappableFrame;
class TileGrid;

// One table of a picker's grid: the tappable body with the table's name, its status, the open bill's total
// or "no open bill", and the row of actions on its open bill.
class TablePickerTile : public QWidget {
  Q_OBJECT

public:
  const PosTable& table() const { return table_; }
  QColor statusColor() const { return statusColor_; }
  bool isSelected() const { return selected_; }
  QWidget* body() const;
  TableActionChip* actionChip(TableActionKind kind) const;
  TableStatusPill* statusPill() const { return pill_; }

  // Shows the table as its look's tile does; `running` is the action running on it, if any.
  virtual void setTable(const PosTable& table, bool selected, bool receiptJobOn, bool kitchenJobOn,
                        std::optional<TableActionKind> running) = 0;

Q_SIGNALS:
  void tapped();
  void actionPressed(orvo::TableActionKind kind);

protected:
  // The colours (and the draft action's icon) of the action chips.
  struct ActionLooks {
    QColor draft;
    QColor kitchen;
    QColor release;
    std::optional<LineIcon> draftIcon;
  };

  // Builds the parts, to be laid out by the look: the name in `namePx` at `nameWeight`, the total in
  // `totalPx`; the action chips in `actions()`.
  TablePickerTile(qreal namePx, QFont::Weight nameWeight, qreal totalPx, const ActionLooks& looks,
                  QWidget* parent);

  // Shows what every tile shows: the name, the status (free or taken) in its colour, the bill or "no open
  // bill", and which actions are offered and whether one runs.
  void showTable(const PosTable& table, bool selected, const TableTileFacts& facts, bool free,
                 const QColor& statusColor, bool receiptJobOn, bool kitchenJobOn, bool releaseOffered,
                 std::optional<TableActionKind> running);

  TappableFrame* body_;
  ElidedLabel* name_;
  TableStatusPill* pill_;
  ReadingLabel* total_;
  ElidedLabel* noBill_;
  QWidget* actions_;
  TableActionChip* draft_;
  TableActionChip* kitchen_;
  TableActionChip* release_;

private:
  PosTable table_;
  QColor statusColor_;
  bool selected_ = false;
};

// A picker's content below its look: the board and what it watches (the tables' status and the print
// jobs), the grid of tiles and the message page, and the answer the picker gives.
class TablePickerPanel : public QWidget {
  Q_OBJECT

public:
  PosTableBoard* board() const { return board_; }
  int columns() const;

protected:
  TablePickerPanel(ProviderContainer& container, std::optional<PosTable> selectedTable, PosBlurredDialogShell& shell,
                   bool modern, QWidget* parent);

  // Adds the refresh button, the clear-table button (with a table chosen) and the close button to the
  // header's row, their icons in `ink` at `iconSize`; `clearVariant` styles the clear button when given,
  // and the classic look gives the icon buttons their tooltips.
  void addHeaderButtons(QHBoxLayout* row, QWidget* header, const QColor& ink, int iconSize,
                        const char* clearVariant, bool withTooltips);
  // The grid in its scroll area and the message label (its text in `messagePx`) as pages of `body_`.
  void addGridAndMessagePages(qreal messagePx);
  // Watches the tables' status and the print jobs (each change rebuilds) and refreshes the board once the
  // picker has shown its first frame. Called once the look has built its parts.
  void startWatching();

  // The tile of the look for a table not shown before.
  virtual TablePickerTile* newTile() = 0;
  // Shows the board's state.
  virtual void rebuild() = 0;

  // The label of a filter with the number of the board's tables it keeps.
  QString filterText(TableFilter filter) const;
  // Shows these tables' tiles in the grid, keeping the tiles of tables shown before.
  void showTiles(const QList<PosTable>& visible);
  // Empties the grid.
  void clearTiles();
  // The text shown when the filter keeps no table.
  static QString noTablesText(TableFilter filter);
  void finishWith(const TablePickerOutcome& outcome);

  ProviderContainer& container_;
  std::optional<PosTable> selected_;
  QPointer<PosBlurredDialogShell> shell_;
  PosTableBoard* board_;
  Consumer* consumer_ = nullptr;
  PosTableStatusState status_;
  bool receiptJobOn_ = false;
  bool kitchenJobOn_ = false;

  TablesIconButton* refresh_ = nullptr;
  QPushButton* clear_ = nullptr;
  QStackedWidget* body_;
  QScrollArea* scroll_ = nullptr;
  TileGrid* grid_ = nullptr;
  ReadingLabel* message_ = nullptr;
  QHash<QString, TablePickerTile*> tiles_;
};

}  // namespace orvo
