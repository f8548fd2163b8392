#pragma once

// The table picker of the classic look: a panel that slides in from the left edge over the selling screen
// with the branch's tables as a grid of tiles. Each tile tells whether its table is free or taken, the
// total of its open bill and for how long it has been taken. The cashier filters the grid (all, free,
// taken), refreshes it, picks the order's table or clears it, and on a taken table prints the open bill,
// prints the kitchen order or releases the table without leaving the picker; those actions take effect
// at once, whatever the picker then answers. The panel's width is dragged with the handle on its edge and
// kept in the settings record.
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

#include "core/models/pos_table.h"
#include "features/pos/tables_ui/table_picker_parts.h"

namespace orvo {

class PosBlurredDialogShell;
class ProviderContainer;
class ReadingLabel;
class TableFilterChip;

// Opens the classic table picker for the order's table (none: no clear button, no tile marked).
QCoro::Task<TablePickerOutcome> showPosTablePickerDialog(const QWidget* context, ProviderContainer& container,
                                                         std::optional<PosTable> selectedTable);

// Keeps a dragged width in the settings record: rounded to one decimal, and only when it differs from the
// stored width by 0.5 or more (not awaited; a failure is not reported).
void storeTablePickerPanelWidth(ProviderContainer& container, double width);

// One table of the classic grid: a strip in the status colour, the name beside the status, the open bill's
// total with how long the table has been taken (or "no open bill"), and the action row.
class PosClassicTableTile : public TablePickerTile {
  Q_OBJECT

public:
  explicit PosClassicTableTile(QWidget* parent = nullptr);

  void setTable(const PosTable& table, bool selected, bool receiptJobOn, bool kitchenJobOn,
                std::optional<TableActionKind> running) override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* durationRow_;
  ReadingLabel* duration_;
};

// The picker's content: header, filter chips and the grid (or a spinner or a message).
class PosTablePickerPanel : public TablePickerPanel {
  Q_OBJECT

public:
  PosTablePickerPanel(ProviderContainer& container, std::optional<PosTable> selectedTable,
                      PosBlurredDialogShell& shell, QWidget* parent = nullptr);

  double tileAspectRatio() const { return ratio_; }
  PosClassicTableTile* tile(const QString& tableId) const {
    return static_cast<PosClassicTableTile*>(tiles_.value(tableId));
  }
  QList<PosClassicTableTile*> visibleTiles() const;
  TableFilterChip* filterChip(TableFilter filter) const { return chips_[static_cast<int>(filter)]; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  TablePickerTile* newTile() override;
  void rebuild() override;

private:
  double ratio_ = 1.6;
  std::array<TableFilterChip*, 3> chips_{};
  QWidget* loadingPage_;
  ReadingLabel* loadingError_;
};

}  // namespace orvo
