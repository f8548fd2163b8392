#pragma once

// The table picker of the modern look, in the modern side panel: the same filters, tile rules, actions
// and answers as the classic picker, with its own grid (tiles at most 168 wide and 148 tall), a tile
// coloured by whether its table is taken, and without errors or how long a table has been taken.
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

#include "core/models/pos_table.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/tables_ui/pos_table_board.h"
#include "features/pos/tables_ui/table_picker_layout.h"

class QLabel;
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

// Opens the modern table dialog (480 wide, dragged between 360 and 720) for the order's table.
QCoro::Task<TablePickerOutcome> showPosModernTableDialog(const QWidget* context, ProviderContainer& container,
                                                         std::optional<PosTable> selectedTable);

class PosModernTableTile : public QWidget {
  Q_OBJECT

public:
  explicit PosModernTableTile(QWidget* parent = nullptr);

  void setTable(const PosTable& table, bool selected, bool receiptJobOn, bool kitchenJobOn,
                std::optional<TableActionKind> running);
  const PosTable& table() const { return table_; }
  QColor statusColor() const { return statusColor_; }
  bool isSelected() const { return selected_; }
  QWidget* body() const;
  TableActionChip* actionChip(TableActionKind kind) const;
  TableStatusPill* statusPill() const { return pill_; }

Q_SIGNALS:
  void tapped();
  void actionPressed(orvo::TableActionKind kind);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void placeActions();

  PosTable table_;
  QColor statusColor_;
  bool selected_ = false;
  TappableFrame* body_;
  ElidedLabel* name_;
  TableStatusPill* pill_;
  ReadingLabel* total_;
  ReadingLabel* noBill_;
  QWidget* actions_;
  TableActionChip* draft_;
  TableActionChip* kitchen_;
  TableActionChip* release_;
};

class PosModernTablePanel : public QWidget {
  Q_OBJECT

public:
  PosModernTablePanel(ProviderContainer& container, std::optional<PosTable> selectedTable,
                      PosBlurredDialogShell& shell, QWidget* parent = nullptr);

  PosTableBoard* board() const { return board_; }
  int columns() const;
  double tileWidth() const;
  PosModernTableTile* tile(const QString& tableId) const { return tiles_.value(tableId); }
  QPushButton* filterButton(TableFilter filter) const { return filters_[static_cast<int>(filter)]; }

private:
  void rebuild();
  void finishWith(const TablePickerOutcome& outcome);

  ProviderContainer& container_;
  std::optional<PosTable> selected_;
  QPointer<PosBlurredDialogShell> shell_;
  PosTableBoard* board_;
  Consumer* consumer_;
  PosTableStatusState status_;
  bool receiptJobOn_ = false;
  bool kitchenJobOn_ = false;

  TablesIconButton* refresh_;
  std::array<QPushButton*, 3> filters_{};
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QScrollArea* scroll_;
  TileGrid* grid_;
  ReadingLabel* message_;
  QHash<QString, PosModernTableTile*> tiles_;
};

}  // namespace orvo
