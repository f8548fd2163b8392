/*
 * Offers the tables as tiles in a side panel and returns the outcome of the choice. The panel and
 * its tile add layout and painting to the shared picker classes, whose board_ and status_ hold the
 * filter and the tables. A filter button changes only board_; rebuild() then reads both and
 * settles on the spinner, a message or the tiles. Each tile takes its table through setTable(),
 * which also places the action chips by hand.
 */
#include "features/pos/tables_ui/pos_modern_table_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_tiles.h"
#include "features/pos/tables_ui/tables_ui_icons.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

QString t(const char* key, const QVariantMap& args = {}) { return orvo::tr(QString::fromLatin1(key), args); }

// Built on the first call and kept until the program ends, so painting a tile does not build it
// again.
const TablesUiPalette& modernPalette() {
  static const TablesUiPalette palette = tablesUiPalette(Look::Modern);
  return palette;
}

constexpr int kActionHeight = 28;
// The room left at both sides of the chips and below them.
constexpr int kActionInset = 8;

}  // namespace

// ---- PosModernTableTile ----------------------------------------------------------------------------------

PosModernTableTile::PosModernTableTile(QWidget* parent)
    : TablePickerTile(14, QFont::DemiBold, 15,
                      {.draft = modernPalette().draftAction,
                       .kitchen = modernPalette().kitchenAction,
                       .release = modernPalette().releaseAction,
                       .draftIcon = std::nullopt},
                      parent) {
  setObjectName(QStringLiteral("modernTableTile"));
  // The layout belongs to body_, not to the tile, because placeActions() sets the geometry of the
  // body and of the chips itself.
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(12, 10, 12, 8);
  column->setSpacing(6);
  column->addWidget(name_);
  column->addWidget(pill_, 0, Qt::AlignLeading);
  column->addStretch(1);
  column->addWidget(total_);
  column->addWidget(noBill_);
  for (TableActionChip* chip : {draft_, kitchen_, release_}) chip->setFadesWhenDisabled(true);
}

void PosModernTableTile::setTable(const PosTable& table, bool selected, bool receiptJobOn, bool kitchenJobOn,
                                  std::optional<TableActionKind> running) {
  const TableTileFacts facts = TableTileFacts::modern(table);
  showTable(table, selected, facts, !facts.occupied,
            facts.occupied ? modernPalette().tableOccupied : modernPalette().tableFree, receiptJobOn, kitchenJobOn,
            true, running);
  // A new table can change which chips are shown without changing the tile's size, so no resize
  // event would place them again.
  placeActions();
  update();
}

void PosModernTableTile::resizeEvent(QResizeEvent*) { placeActions(); }

void PosModernTableTile::placeActions() {
  // Leaves room at the top for the colour band that paintEvent() draws.
  const int strip = 4;
  // isVisibleTo() tells whether the row would show along with the tile; isVisible() would be false
  // for as long as the tile itself is not on screen. With chips, the body gives up 28 + 8 = 36
  // pixels and ends where they begin.
  const int actionsHeight = actions_->isVisibleTo(this) ? kActionHeight + kActionInset : 0;
  body_->setGeometry(0, strip, width(), height() - strip - actionsHeight);
  if (!actionsHeight) return;
  const int rowWidth = width() - 2 * kActionInset;
  actions_->setGeometry(kActionInset, height() - kActionInset - kActionHeight, rowWidth, kActionHeight);
  QList<TableActionChip*> shown;
  for (TableActionChip* chip : {draft_, kitchen_, release_}) {
    if (chip->isVisibleTo(actions_)) shown << chip;
  }
  // Without this, the width below would be divided by zero.
  if (shown.isEmpty()) return;
  // The chips share the row equally with gaps of 4. In a tile 200 wide the row is 184, so three
  // chips get (184 - 8) / 3, about 58.7 each, and start at 0, 62.7 and 125.3. Rounding waits until
  // the geometry is set, so it does not add up along the row.
  const double each = (rowWidth - 4.0 * (shown.size() - 1)) / shown.size();
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < shown.size(); ++i) {
    double x = i * (each + 4);
    // Mirrors the place within the row: in the example the first chip moves from 0 to 125.3, the
    // right end.
    if (rightToLeft) x = rowWidth - x - each;
    shown[i]->setGeometry(QRectF(x, 0, each, kActionHeight).toRect());
  }
}

void PosModernTableTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal frame = isSelected() ? 1.5 : 1.0;
  // A pen draws half its width on either side of the path, so the box shrinks by half the frame to
  // keep the whole line inside the tile.
  const QRectF box = QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, 16, 16);
  painter.fillPath(shape, lookTokens(Look::Modern).colors.surface);
  painter.save();
  // The clip rounds the band's upper corners. It is lifted before the frame is drawn, as it would
  // cut off the outer half of that line.
  painter.setClipPath(shape);
  painter.fillRect(QRectF(box.left(), box.top(), box.width(), 4), statusColor());
  painter.restore();
  painter.setPen(QPen(isSelected() ? statusColor() : modernPalette().tileFrame, frame));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
}

// ---- PosModernTablePanel ---------------------------------------------------------------------------------

PosModernTablePanel::PosModernTablePanel(ProviderContainer& container, std::optional<PosTable> selectedTable,
                                         PosBlurredDialogShell& shell, QWidget* parent)
    : TablePickerPanel(container, std::move(selectedTable), shell, true, parent) {
  setObjectName(QStringLiteral("modernTablePanel"));
  const ColorTokens colors = lookTokens(Look::Modern).colors;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 14, 10, 12);
  headerRow->setSpacing(8);
  headerRow->addWidget(new TablesIconLabel(LineIcon::table, colors.primary, 22, header));
  QLabel* title = plainTextLabel(t("pos.order_type.select_table"), 17, QFont::DemiBold, "title", header);
  title->setObjectName(QStringLiteral("dialogTitle"));
  headerRow->addWidget(title, 1);
  addHeaderButtons(headerRow, header, colors.onSurface, 18, nullptr, false);
  column->addWidget(header);

  auto* filterRow = new QHBoxLayout;
  filterRow->setContentsMargins(14, 0, 14, 12);
  filterRow->setSpacing(8);
  // The position in this list is also the TableFilter value and the index in filters_, so all
  // three must keep the same order.
  const std::array<const char*, 3> names{"tablesFilterAll", "tablesFilterFree", "tablesFilterOccupied"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(names[i]));
    button->setMinimumWidth(10);
    // The text's width is ignored, so the three buttons stay equally wide whatever rebuild()
    // writes on them.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const auto filter = static_cast<TableFilter>(i);
    connect(button, &QPushButton::clicked, this, [this, filter] { board_->setFilter(filter); });
    filters_[i] = button;
    filterRow->addWidget(button, 1);
  }
  column->addLayout(filterRow);
  column->addWidget(dialogRule(Qt::Horizontal, this));

  body_ = new QStackedWidget(this);
  loadingPage_ = new QWidget(body_);
  auto* loadingColumn = new QVBoxLayout(loadingPage_);
  auto* spinner = new BusySpinner(28, colors.primary, 3.0, loadingPage_);
  spinner->setObjectName(QStringLiteral("tablePickerSpinner"));
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  body_->addWidget(loadingPage_);
  addGridAndMessagePages(13);
  grid_->setFixedHeightLayout(ModernTableGrid::kInset, ModernTableGrid::kGap, ModernTableGrid::kTileHeight);
  column->addWidget(body_, 1);

  // Comes last because rebuild() needs the filter buttons and the pages.
  startWatching();
}

double PosModernTablePanel::tileWidth() const { return grid_->tileWidth(); }

TablePickerTile* PosModernTablePanel::newTile() { return new PosModernTableTile(grid_); }

void PosModernTablePanel::rebuild() {
  refresh_->setBusy(status_.refreshing);
  for (int i = 0; i < 3; ++i) {
    filters_[i]->setText(filterText(static_cast<TableFilter>(i)));
    setStyleProperty(filters_[i], "variant",
                     static_cast<int>(board_->filter()) == i ? QStringLiteral("primary") : QString());
  }
  const QList<PosTable> visible = filterTables(status_.tables, board_->filter());
  // The spinner is only for a first load with no tables yet; a reload keeps the tiles. If tables
  // exist but none passes the filter, the message for that filter shows instead, even during a
  // load.
  if (status_.loading && status_.tables.isEmpty()) {
    body_->setCurrentWidget(loadingPage_);
  } else if (visible.isEmpty()) {
    message_->setPlainText(noTablesText(board_->filter()));
    body_->setCurrentWidget(message_);
  } else {
    showTiles(visible);
    // Skips clearTiles(), which is meant for the two pages without tiles.
    return;
  }
  clearTiles();
}

QCoro::Task<TablePickerOutcome> showPosModernTableDialog(const QWidget* context, ProviderContainer& container,
                                                         std::optional<PosTable> selectedTable) {
  ProviderContainer* c = &container;
  // The table is captured by value, so the builder does not depend on this function's parameter.
  PosDialogBuilder builder = [c, selectedTable](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosModernTablePanel(*c, selectedTable, shell);
  };
  auto shown = showPosModernSidePanel<TablePickerOutcome>(context, std::move(builder), 480, 720, 360);
  const std::optional<TablePickerOutcome> outcome = co_await std::move(shown);
  // Closing without a choice becomes the dismissed outcome, so the caller has no empty case to
  // handle.
  co_return outcome.value_or(TablePickerOutcome::dismissed());
}

}  // namespace orvo
