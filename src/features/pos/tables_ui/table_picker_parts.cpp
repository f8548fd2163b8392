/*
 * Builds the parts of a tile and the workings of a picker panel, which the subclasses arrange in
 * their own look. Changes of the board, the table status or the print settings are stored and lead
 * to the subclass's rebuild(), which can pass tables to showTiles. Input travels the other way: a
 * tile only signals, and the panel turns the signal into a board action or into the outcome that
 * finishes the shell. The subclass has to set body_ before addGridAndMessagePages, and call
 * startWatching after that.
 */
#include "features/pos/tables_ui/table_picker_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

#include "core/layout/app_ui_zoom.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/tables_ui/pos_table_tiles.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

QString t(const char* key, const QVariantMap& args = {}) { return orvo::tr(QString::fromLatin1(key), args); }

}  // namespace

// ---- TablePickerTile -------------------------------------------------------------------------------------

TablePickerTile::TablePickerTile(qreal namePx, QFont::Weight nameWeight, qreal totalPx, const ActionLooks& looks,
                                 QWidget* parent)
    : QWidget(parent) {
  body_ = new TappableFrame(this);
  body_->setObjectName(QStringLiteral("tableTileBody"));
  body_->setCursor(Qt::PointingHandCursor);
  body_->setFocusPolicy(Qt::StrongFocus);
  name_ = new ElidedLabel(QString(), body_);
  name_->setObjectName(QStringLiteral("tableTileName"));
  // Table names are data, so characters that look like markup are shown literally.
  name_->setTextFormat(Qt::PlainText);
  name_->setProperty("role", QStringLiteral("strong"));
  AppUiZoom::setFontPx(name_, namePx, nameWeight);
  pill_ = new TableStatusPill(body_);
  total_ = plainTextLabel(QString(), totalPx, QFont::Bold, "strong", body_);
  total_->setObjectName(QStringLiteral("tableTileTotal"));
  // A narrow tile (three columns on a phone) cuts the text with an ellipsis rather than mid-letter.
  noBill_ = new ElidedLabel(t("pos.order_type.no_open_bill"), body_);
  noBill_->setProperty("role", QStringLiteral("muted"));
  AppUiZoom::setFontPx(noBill_, 12, QFont::Normal);
  noBill_->setObjectName(QStringLiteral("tableTileNoBill"));

  // The chips start outside body_, the frame whose tap chooses the table, so that pressing one is
  // reported as an action and not as a choice.
  actions_ = new QWidget(this);
  actions_->setObjectName(QStringLiteral("tableTileActions"));
  draft_ = new TableActionChip(t("pos.order_type.table_action_draft"), looks.draft, looks.draftIcon, actions_);
  draft_->setObjectName(QStringLiteral("tableActionDraft"));
  kitchen_ = new TableActionChip(t("pos.order_type.table_action_print"), looks.kitchen, std::nullopt, actions_);
  kitchen_->setObjectName(QStringLiteral("tableActionPrint"));
  release_ = new TableActionChip(t("pos.order_type.table_action_release"), looks.release, std::nullopt, actions_);
  release_->setObjectName(QStringLiteral("tableActionRelease"));

  connect(body_, &TappableFrame::tapped, this, &TablePickerTile::tapped);
  connect(draft_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::draft); });
  connect(kitchen_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::print); });
  connect(release_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::release); });
}

QWidget* TablePickerTile::body() const { return body_; }

TableActionChip* TablePickerTile::actionChip(TableActionKind kind) const {
  switch (kind) {
    case TableActionKind::draft:
      return draft_;
    case TableActionKind::print:
      return kitchen_;
    case TableActionKind::release:
      return release_;
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // when a kind is added.
  return nullptr;
}

// Stores the table first and then refreshes the parts from the arguments. The handlers connected
// in showTiles read the table back through table(), so this call decides what a later tap or
// action applies to.
void TablePickerTile::showTable(const PosTable& table, bool selected, const TableTileFacts& facts, bool free,
                                const QColor& statusColor, bool receiptJobOn, bool kitchenJobOn, bool releaseOffered,
                                std::optional<TableActionKind> running) {
  table_ = table;
  selected_ = selected;
  setProperty("tableId", table.id);
  statusColor_ = statusColor;
  name_->setText(table.name);
  pill_->setStatus(free ? t("pos.order_type.table_available") : t("pos.order_type.table_occupied"), statusColor_);
  total_->setPlainText(facts.total);
  // The total and the "no open bill" text share one flag with opposite senses, so one of them is
  // offered at a time.
  total_->setVisible(facts.showBill);
  noBill_->setVisible(!facts.showBill);
  // Hiding the row hides its chips too, whatever their own flags below say.
  actions_->setVisible(facts.showActions);
  draft_->setVisible(receiptJobOn);
  kitchen_->setVisible(kitchenJobOn);
  release_->setVisible(releaseOffered);
  // One running action holds back all three chips. While print runs, the kitchen chip gets (true,
  // false) and the other two (false, false); with nothing running each gets (false, true), because
  // an empty optional equals no kind.
  const bool idle = !running.has_value();
  draft_->setState(running == TableActionKind::draft, idle);
  kitchen_->setState(running == TableActionKind::print, idle);
  release_->setState(running == TableActionKind::release, idle);
}

// ---- TablePickerPanel ------------------------------------------------------------------------------------

TablePickerPanel::TablePickerPanel(ProviderContainer& container, std::optional<PosTable> selectedTable,
                                   PosBlurredDialogShell& shell, bool modern, QWidget* parent)
    : QWidget(parent), container_(container), selected_(std::move(selectedTable)), shell_(&shell) {
  board_ = new PosTableBoard(container, this, modern);
}

// Needs the grid, so it must not be called before addGridAndMessagePages.
int TablePickerPanel::columns() const { return grid_->columns(); }

void TablePickerPanel::addHeaderButtons(QHBoxLayout* row, QWidget* header, const QColor& ink, int iconSize,
                                        const char* clearVariant, bool withTooltips) {
  refresh_ = new TablesIconButton(LineIcon::refresh, ink, iconSize, 34, header);
  refresh_->setObjectName(QStringLiteral("tablePickerRefresh"));
  if (withTooltips) refresh_->setToolTip(t("pos.order_type.refresh_tables"));
  connect(refresh_, &QToolButton::clicked, this, [this] { board_->refresh(); });
  row->addWidget(refresh_);
  // Decided once, from the table the picker was opened with. Without one, clear_ stays null, and
  // code that uses it has to check.
  if (selected_) {
    clear_ = new QPushButton(t("pos.order_type.clear_table"), header);
    clear_->setObjectName(QStringLiteral("tablePickerClearTable"));
    if (clearVariant) clear_->setProperty("variant", QString::fromLatin1(clearVariant));
    connect(clear_, &QPushButton::clicked, this, [this] { finishWith(TablePickerOutcome::clearTable()); });
    row->addWidget(clear_);
  }
  auto* close = new TablesIconButton(LineIcon::close, ink, iconSize, 34, header);
  close->setObjectName(QStringLiteral("tablePickerClose"));
  if (withTooltips) close->setToolTip(t("common.close"));
  connect(close, &QToolButton::clicked, this, [this] { finishWith(TablePickerOutcome::dismissed()); });
  row->addWidget(close);
}

void TablePickerPanel::addGridAndMessagePages(qreal messagePx) {
  // Created without a parent; the scroll area takes ownership of it in plainScrollArea.
  grid_ = new TileGrid;
  scroll_ = plainScrollArea(grid_, body_);
  scroll_->setObjectName(QStringLiteral("tablePickerScroll"));
  body_->addWidget(scroll_);
  message_ = plainTextLabel(QString(), messagePx, QFont::Normal, "muted", body_);
  message_->setObjectName(QStringLiteral("tablePickerMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setContentsMargins(24, 24, 24, 24);
  body_->addWidget(message_);
}

// Connects the sources that drive rebuild(). As rebuild() is pure virtual here and works on the
// subclass's parts, this belongs at the end of the subclass's constructor or later, not in this
// class's constructor.
void TablePickerPanel::startWatching() {
  connect(board_, &PosTableBoard::changed, this, &TablePickerPanel::rebuild);
  consumer_ = new Consumer(this, container_);
  consumer_->watch(posTableStatusProvider, [this](const PosTableStatusState& status) {
    // Stored before rebuilding, because filterText takes its counts from status_.
    status_ = status;
    rebuild();
  });
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    // Both flags are kept as members since showTiles passes them to each tile on every later
    // rebuild, whichever source caused it.
    receiptJobOn_ = isPrintJobEnabled(settings.printJobs, QString::fromLatin1(PrintJobSetting::kReceipt));
    kitchenJobOn_ = isPrintJobEnabled(settings.printJobs, QString::fromLatin1(PrintJobSetting::kKitchenTicket));
    rebuild();
  });
  // The callback runs later, when the board may already be gone; the guarded pointer then reads
  // null and the refresh is skipped.
  QPointer<PosTableBoard> board(board_);
  afterFirstFrame(this, [board] {
    if (board) board->refreshIfIdle();
  });
}

QString TablePickerPanel::filterText(TableFilter filter) const {
  switch (filter) {
    case TableFilter::all:
      return t("pos.order_type.tables_all", {{QStringLiteral("count"), static_cast<int>(status_.tables.size())}});
    case TableFilter::free:
      return t("pos.order_type.tables_free", {{QStringLiteral("count"), status_.freeCount()}});
    case TableFilter::occupied:
      return t("pos.order_type.tables_occupied", {{QStringLiteral("count"), status_.occupiedCount()}});
  }
  return {};
}

// Matches tables to tiles by id, so a table that stays visible keeps its widget. With tiles for A
// and B and the tables B and C to show, B's tile is reused, C gets a new one and A's entry is
// dropped; if A returns later, it gets a new tile.
void TablePickerPanel::showTiles(const QList<PosTable>& visible) {
  QList<QWidget*> shown;
  QHash<QString, TablePickerTile*> kept;
  for (const PosTable& table : visible) {
    // An unknown id yields a null pointer, which marks the table as new.
    TablePickerTile* tile = tiles_.value(table.id);
    if (!tile) {
      tile = newTile();
      // Connected once, when the tile is created; connecting on each pass would make a reused tile
      // answer a tap several times. The handler captures the tile and not the table, so it sees
      // the data of the latest setTable.
      connect(tile, &TablePickerTile::tapped, this, [this, tile] {
        const PosTable tapped = tile->table();
        finishWith(selected_ && selected_->id == tapped.id ? TablePickerOutcome::clearTable()
                                                           : TablePickerOutcome::chosen(tapped));
      });
      connect(tile, &TablePickerTile::actionPressed, this, [this, tile](TableActionKind kind) {
        // A copy, because a board change can trigger a rebuild that replaces the tile's own table
        // while the action is being started.
        const PosTable table = tile->table();
        switch (kind) {
          case TableActionKind::draft:
            board_->printDraftBill(table);
            break;
          case TableActionKind::print:
            board_->printKitchenOrder(table);
            break;
          case TableActionKind::release:
            board_->release(table);
            break;
        }
      });
    }
    // Runs for new and kept tiles alike; a new tile holds an empty table until this call.
    tile->setTable(table, selected_ && selected_->id == table.id, receiptJobOn_, kitchenJobOn_,
                   board_->runningAction(table.id));
    kept.insert(table.id, tile);
    shown << tile;
  }
  // Replaces the map as a whole, which is what forgets the tiles of tables no longer visible.
  tiles_ = kept;
  grid_->setTiles(shown);
  // Brings the grid back if the message page was showing.
  body_->setCurrentWidget(scroll_);
}

// Clears the map together with the grid, so that a later showTiles cannot pick up tiles the grid
// has let go. The current page stays as it is; switching to the message is left to the caller.
void TablePickerPanel::clearTiles() {
  tiles_.clear();
  grid_->setTiles({});
}

QString TablePickerPanel::noTablesText(TableFilter filter) {
  switch (filter) {
    case TableFilter::all:
      return t("pos.order_type.no_tables");
    case TableFilter::free:
      return t("pos.order_type.no_free_tables");
    case TableFilter::occupied:
      return t("pos.order_type.no_occupied_tables");
  }
  return {};
}

void TablePickerPanel::finishWith(const TablePickerOutcome& outcome) {
  // The guarded pointer turns null when the shell is destroyed, so a late tap then does nothing.
  if (shell_) shell_->finish(outcome);
}

}  // namespace orvo
