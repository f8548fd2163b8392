#pragma once

// The table picker of the modern look, in the modern side panel: the same filters, tile rules, actions
// and answers as the classic picker, with its own grid (tiles at most 168 wide and 148 tall), a tile
// coloured by whether its table is taken, and without errors or how long a table has been taken.
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

#include "core/models/pos_table.h"
#include "features/pos/tables_ui/table_picker_parts.h"

class QPushButton;

namespace orvo {

class PosBlurredDialogShell;
class ProviderContainer;

// Opens the modern table dialog (480 wide, dragged between 360 and 720) for the order's table.
QCoro::Task<TablePickerOutcome> showPosModernTableDialog(const QWidget* context, ProviderContainer& container,
                                                         std::optional<PosTable> selectedTable);

class PosModernTableTile : public TablePickerTile {
  Q_OBJECT

public:
  explicit PosModernTableTile(QWidget* parent = nullptr);

  void setTable(const PosTable& table, bool selected, bool receiptJobOn, bool kitchenJobOn,
                std::optional<TableActionKind> running) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void placeActions();
};

class PosModernTablePanel : public TablePickerPanel {
  Q_OBJECT

public:
  PosModernTablePanel(ProviderContainer& container, std::optional<PosTable> selectedTable,
                      PosBlurredDialogShell& shell, QWidget* parent = nullptr);

  double tileWidth() const;
  PosModernTableTile* tile(const QString& tableId) const {
    return static_cast<PosModernTableTile*>(tiles_.value(tableId));
  }
  QPushButton* filterButton(TableFilter filter) const { return filters_[static_cast<int>(filter)]; }

protected:
  TablePickerTile* newTile() override;
  void rebuild() override;

private:
  std::array<QPushButton*, 3> filters_{};
  QWidget* loadingPage_;
};

}  // namespace orvo
