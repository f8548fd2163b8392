/*
 * Slides the classic table grid in from the side and answers with what the cashier chose.
 * showPosTablePickerDialog opens the panel at the width kept in the settings and waits for its
 * outcome, while the end of a drag writes the new width back. The panel builds its chips and pages
 * once; after that rebuild picks the page to show from the watched status_ and the board's filter.
 * Tiles come from newTile and are filled by setTable, whose status colour paintEvent then draws.
 */
#include "features/pos/tables_ui/pos_table_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/orders/pos_table_actions.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_tiles.h"
#include "features/pos/tables_ui/tables_ui_icons.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

QString t(const char* key, const QVariantMap& args = {}) { return orvo::tr(QString::fromLatin1(key), args); }

const TablesUiPalette& classicPalette() {
  static const TablesUiPalette palette = tablesUiPalette(Look::Classic);
  return palette;
}

}  // namespace

void storeTablePickerPanelWidth(ProviderContainer& container, double width) {
  // A drag from a stored 420.0 to 420.44 gives 4204.4, rounded to 4204 and so 420.4; that is 0.4
  // away and nothing is saved. A drag to 420.46 gives 420.5, exactly 0.5 away, and is saved.
  const double rounded = std::round(width * 10.0) / 10.0;
  const AppSettings settings = container.read(appSettingsProvider);
  if (std::abs(settings.tablePickerPanelWidth - rounded) < 0.5) return;
  spawn(
      container,
      [&] { return container.notifier(appSettingsProvider).save(settings.copyWith({.tablePickerPanelWidth = rounded})); },
      "tables.storePanelWidth");
}

// ---- PosClassicTableTile ---------------------------------------------------------------------------------

PosClassicTableTile::PosClassicTableTile(QWidget* parent)
    : TablePickerTile(13.5, QFont::Bold, 14,
                      {.draft = classicPalette().draftAction,
                       .kitchen = classicPalette().kitchenAction,
                       .release = classicPalette().releaseAction,
                       .draftIcon = LineIcon::printer},
                      parent) {
  setObjectName(QStringLiteral("tableTile"));
  auto* column = new QVBoxLayout(this);
  // The top margin is the 3 pixels of the status strip that paintEvent draws plus 6 of padding, to
  // match the 6 at the bottom; a change to the strip's height has to be made in both places.
  column->setContentsMargins(8, 3 + 6, 8, 6);
  column->setSpacing(4);

  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(3);
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  top->addWidget(name_, 1);
  top->addWidget(pill_, 0, Qt::AlignVCenter);
  bodyColumn->addLayout(top);
  bodyColumn->addWidget(total_);
  // Icon and text sit in one widget so that setTable can hide both together.
  durationRow_ = new QWidget(body_);
  auto* durationLine = new QHBoxLayout(durationRow_);
  durationLine->setContentsMargins(0, 0, 0, 0);
  durationLine->setSpacing(4);
  durationLine->addWidget(new TablesIconLabel(LineIcon::clock, lookTokens(Look::Classic).colors.muted, 12, durationRow_));
  duration_ = plainTextLabel(QString(), 11, QFont::Normal, "muted", durationRow_);
  duration_->setObjectName(QStringLiteral("tableTileDuration"));
  durationLine->addWidget(duration_, 1);
  bodyColumn->addWidget(durationRow_);
  bodyColumn->addWidget(noBill_);
  bodyColumn->addStretch(1);
  column->addWidget(body_, 1);

  auto* row = new QHBoxLayout(actions_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  for (TableActionChip* chip : {draft_, kitchen_, release_}) {
    chip->setFixedHeight(26);
    row->addWidget(chip, 1);
  }
  column->addWidget(actions_);
}

void PosClassicTableTile::setTable(const PosTable& table, bool selected, bool receiptJobOn, bool kitchenJobOn,
                                   std::optional<TableActionKind> running) {
  const TableTileFacts facts = TableTileFacts::classic(table);
  const TablesUiPalette& palette = classicPalette();
  // The colour follows availability alone, so a table that is neither available nor occupied still
  // gets the occupied colour.
  showTable(table, selected, facts, facts.available, facts.available ? palette.tableFree : palette.tableOccupied,
            receiptJobOn, kitchenJobOn, facts.canRelease, running);
  // No duration is worked out without a bill to show, and an empty duration hides the clock along
  // with its text.
  const QString since = facts.showBill ? occupiedDurationText(table) : QString();
  duration_->setPlainText(since.isEmpty() ? QString()
                                     : t("pos.order_type.table_occupied_duration", {{QStringLiteral("duration"), since}}));
  durationRow_->setVisible(!since.isEmpty());
  update();
}

void PosClassicTableTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal frame = isSelected() ? 2.0 : 1.0;
  // Half the pen's width is taken off each side because a stroke is centred on its path: the
  // selected frame of 2 moves the box in by 1, the plain frame of 1 by 0.5, and neither is cut at
  // the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, 6, 6);
  painter.fillPath(shape, QColor(Qt::white));
  // The clip cuts the strip to the rounded corners. It has to be undone before the outline is
  // drawn, or the outer half of that stroke would be clipped away.
  painter.save();
  painter.setClipPath(shape);
  painter.fillRect(QRectF(box.left(), box.top(), box.width(), 3), statusColor());
  painter.restore();
  painter.setPen(QPen(isSelected() ? statusColor() : classicPalette().tileFrame, frame));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
}

// ---- PosTablePickerPanel ---------------------------------------------------------------------------------

PosTablePickerPanel::PosTablePickerPanel(ProviderContainer& container, std::optional<PosTable> selectedTable,
                                         PosBlurredDialogShell& shell, QWidget* parent)
    : TablePickerPanel(container, std::move(selectedTable), shell, false, parent) {
  setObjectName(QStringLiteral("tablePickerPanel"));
  const TablesUiPalette& palette = classicPalette();
  const ColorTokens colors = lookTokens(Look::Classic).colors;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QFrame(this);
  header->setProperty("dialogBand", QStringLiteral("header"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 10, 8, 10);
  headerRow->setSpacing(6);
  QLabel* title = plainTextLabel(t("pos.order_type.select_table"), 17, QFont::Bold, "title", header);
  title->setObjectName(QStringLiteral("dialogTitle"));
  headerRow->addWidget(title, 1);
  addHeaderButtons(headerRow, header, colors.onSurface, 20, "link", true);
  column->addWidget(header);

  auto* chipRow = new QHBoxLayout;
  chipRow->setContentsMargins(16, 12, 16, 4);
  chipRow->setSpacing(8);
  // Both arrays and chips_ are indexed by TableFilter's value (all 0, free 1, occupied 2), which
  // the cast below depends on; a reordered or added filter has to be carried through them and
  // through both loops of 3.
  const std::array<QColor, 3> chipColors{palette.tableFree, palette.tableFree, palette.tableOccupied};
  const std::array<const char*, 3> chipNames{"tablesFilterAll", "tablesFilterFree", "tablesFilterOccupied"};
  for (int i = 0; i < 3; ++i) {
    auto* chip = new TableFilterChip(chipColors[i], palette.chipIdleFrame, this);
    chip->setObjectName(QString::fromLatin1(chipNames[i]));
    const auto filter = static_cast<TableFilter>(i);
    connect(chip, &QAbstractButton::clicked, this, [this, filter] { board_->setFilter(filter); });
    chips_[i] = chip;
    chipRow->addWidget(chip, 1);
  }
  column->addLayout(chipRow);

  body_ = new QStackedWidget(this);
  loadingPage_ = new QWidget(body_);
  auto* loadingColumn = new QVBoxLayout(loadingPage_);
  loadingColumn->addStretch(1);
  auto* spinner = new BusySpinner(28, colors.primary, 3.0, loadingPage_);
  spinner->setObjectName(QStringLiteral("tablePickerSpinner"));
  loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
  loadingError_ = plainTextLabel(QString(), 13, QFont::Normal, "error", loadingPage_);
  loadingError_->setObjectName(QStringLiteral("tablePickerLoadingError"));
  loadingError_->setAlignment(Qt::AlignCenter);
  loadingError_->setWordWrap(true);
  loadingColumn->addWidget(loadingError_);
  loadingColumn->addStretch(1);
  // The first page added to a QStackedWidget becomes its current one, so the spinner page stands
  // there until another is chosen.
  body_->addWidget(loadingPage_);
  addGridAndMessagePages(14);
  column->addWidget(body_, 1);

  startWatching();
}

QList<PosClassicTableTile*> PosTablePickerPanel::visibleTiles() const {
  QList<PosClassicTableTile*> shown;
  for (QWidget* tile : grid_->tiles()) shown << static_cast<PosClassicTableTile*>(tile);
  return shown;
}

void PosTablePickerPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The columns come first, since the ratio depends on them, and both use the panel's own width,
  // so each resize lays the grid out anew.
  const int columns = TablePickerLayout::columnsForWidth(width());
  ratio_ = TablePickerLayout::tileAspectRatio(columns, width());
  grid_->setAspectLayout(columns, ratio_, TablePickerLayout::kGridInset, TablePickerLayout::kGap);
}

// visibleTiles and tile() cast to PosClassicTableTile without a check, so this must not return
// another kind of tile.
TablePickerTile* PosTablePickerPanel::newTile() { return new PosClassicTableTile(grid_); }

void PosTablePickerPanel::rebuild() {
  refresh_->setBusy(status_.refreshing);

  for (int i = 0; i < 3; ++i) {
    chips_[i]->setText(filterText(static_cast<TableFilter>(i)));
    chips_[i]->setSelected(static_cast<int>(board_->filter()) == i);
  }

  const QList<PosTable> visible = filterTables(status_.tables, board_->filter());
  // The spinner page is only for a load with nothing to show yet. With tables already held, a
  // running load leaves the grid, or the filter's message, in place.
  if (status_.loading && status_.tables.isEmpty()) {
    loadingError_->setPlainText(status_.error.value_or(QString()));
    loadingError_->setVisible(status_.error.has_value() && !status_.error->isEmpty());
    body_->setCurrentWidget(loadingPage_);
  } else if (!visible.isEmpty()) {
    showTiles(visible);
  } else {
    // The error is shown only while no tables are held. With five tables, all occupied, and the
    // free filter on, visible is empty but the list is not, so the filter's own text appears even
    // if an error is set.
    if (status_.error && !status_.error->isEmpty() && status_.tables.isEmpty()) {
      message_->setPlainText(*status_.error);
      message_->setProperty("role", QStringLiteral("error"));
    } else {
      message_->setPlainText(noTablesText(board_->filter()));
      message_->setProperty("role", QStringLiteral("muted"));
    }
    // A changed property does not restyle a widget by itself; the style has to be applied again
    // for the new role to show.
    repolish(message_);
    body_->setCurrentWidget(message_);
  }
  // Checked after the branches, when the page is settled, so tiles from an earlier grid are
  // dropped once a message or the spinner took its place.
  if (body_->currentWidget() != scroll_) clearTiles();
}

QCoro::Task<TablePickerOutcome> showPosTablePickerDialog(const QWidget* context, ProviderContainer& container,
                                                         std::optional<PosTable> selectedTable) {
  ProviderContainer* c = &container;
  PosSlidePanelOptions options;
  options.initialWidth = container.read(appSettingsProvider).tablePickerPanelWidth;
  options.clampWidth = [](double wished, double area) { return TablePickerLayout::clampWidth(wished, area); };
  options.onResizeEnd = [c](double width) { storeTablePickerPanelWidth(*c, width); };
  options.look = Look::Classic;
  PosDialogBuilder builder = [c, selectedTable](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosTablePickerPanel(*c, selectedTable, shell);
  };
  auto shown = showPosSlidePanel<TablePickerOutcome>(context, std::move(options), std::move(builder));
  const std::optional<TablePickerOutcome> outcome = co_await std::move(shown);
  // A panel that closed without an answer gives no value, and that counts as dismissed.
  co_return outcome.value_or(TablePickerOutcome::dismissed());
}

}  // namespace orvo
