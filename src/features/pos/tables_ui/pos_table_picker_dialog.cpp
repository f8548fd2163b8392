#include "features/pos/tables_ui/pos_table_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/orders/pos_table_actions.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_tiles.h"
#include "features/pos/tables_ui/tables_ui_icons.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "features/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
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
  const double rounded = std::round(width * 10.0) / 10.0;
  const AppSettings settings = container.read(appSettingsProvider);
  if (std::abs(settings.tablePickerPanelWidth - rounded) < 0.5) return;
  spawn(container.notifier(appSettingsProvider).save(settings.copyWith({.tablePickerPanelWidth = rounded})),
        "tables.storePanelWidth");
}

// ---- PosClassicTableTile ---------------------------------------------------------------------------------

PosClassicTableTile::PosClassicTableTile(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tableTile"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 3 + 6, 8, 6);
  column->setSpacing(4);

  body_ = new TappableFrame(this);
  body_->setObjectName(QStringLiteral("tableTileBody"));
  body_->setCursor(Qt::PointingHandCursor);
  body_->setFocusPolicy(Qt::StrongFocus);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(3);
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  name_ = new ElidedLabel(QString(), body_);
  name_->setObjectName(QStringLiteral("tableTileName"));
  name_->setTextFormat(Qt::PlainText);
  name_->setProperty("role", QStringLiteral("strong"));
  AppUiZoom::setFontPx(name_, 13.5, QFont::Bold);
  top->addWidget(name_, 1);
  pill_ = new TableStatusPill(body_);
  top->addWidget(pill_, 0, Qt::AlignVCenter);
  bodyColumn->addLayout(top);

  total_ = plainTextLabel(QString(), 14, QFont::Bold, "strong", body_);
  total_->setObjectName(QStringLiteral("tableTileTotal"));
  bodyColumn->addWidget(total_);
  durationRow_ = new QWidget(body_);
  auto* durationLine = new QHBoxLayout(durationRow_);
  durationLine->setContentsMargins(0, 0, 0, 0);
  durationLine->setSpacing(4);
  durationLine->addWidget(new TablesIconLabel(LineIcon::clock, lookTokens(Look::Classic).colors.muted, 12, durationRow_));
  duration_ = plainTextLabel(QString(), 11, QFont::Normal, "muted", durationRow_);
  duration_->setObjectName(QStringLiteral("tableTileDuration"));
  durationLine->addWidget(duration_, 1);
  bodyColumn->addWidget(durationRow_);
  noBill_ = plainTextLabel(t("pos.order_type.no_open_bill"), 12, QFont::Normal, "muted", body_);
  noBill_->setObjectName(QStringLiteral("tableTileNoBill"));
  bodyColumn->addWidget(noBill_);
  bodyColumn->addStretch(1);
  column->addWidget(body_, 1);

  actions_ = new QWidget(this);
  actions_->setObjectName(QStringLiteral("tableTileActions"));
  auto* row = new QHBoxLayout(actions_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const TablesUiPalette& palette = classicPalette();
  draft_ = new TableActionChip(t("pos.order_type.table_action_draft"), palette.draftAction, LineIcon::printer, actions_);
  draft_->setObjectName(QStringLiteral("tableActionDraft"));
  kitchen_ = new TableActionChip(t("pos.order_type.table_action_print"), palette.kitchenAction, std::nullopt, actions_);
  kitchen_->setObjectName(QStringLiteral("tableActionPrint"));
  release_ = new TableActionChip(t("pos.order_type.table_action_release"), palette.releaseAction, std::nullopt, actions_);
  release_->setObjectName(QStringLiteral("tableActionRelease"));
  for (TableActionChip* chip : {draft_, kitchen_, release_}) {
    chip->setFixedHeight(26);
    row->addWidget(chip, 1);
  }
  column->addWidget(actions_);

  connect(body_, &TappableFrame::tapped, this, &PosClassicTableTile::tapped);
  connect(draft_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::draft); });
  connect(kitchen_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::print); });
  connect(release_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::release); });
}

QWidget* PosClassicTableTile::body() const { return body_; }

TableActionChip* PosClassicTableTile::actionChip(TableActionKind kind) const {
  switch (kind) {
    case TableActionKind::draft:
      return draft_;
    case TableActionKind::print:
      return kitchen_;
    case TableActionKind::release:
      return release_;
  }
  return nullptr;
}

void PosClassicTableTile::setTable(const PosTable& table, bool selected, bool receiptJobOn, bool kitchenJobOn,
                                   std::optional<TableActionKind> running) {
  table_ = table;
  selected_ = selected;
  setProperty("tableId", table.id);
  const TableTileFacts facts = TableTileFacts::classic(table);
  const TablesUiPalette& palette = classicPalette();
  statusColor_ = facts.available ? palette.tableFree : palette.tableOccupied;
  name_->setText(table.name);
  pill_->setStatus(facts.available ? t("pos.order_type.table_available") : t("pos.order_type.table_occupied"),
                   statusColor_);
  total_->setPlainText(facts.total);
  total_->setVisible(facts.showBill);
  const QString since = facts.showBill ? occupiedDurationLabel(table) : QString();
  duration_->setPlainText(since.isEmpty() ? QString()
                                     : t("pos.order_type.table_occupied_duration", {{QStringLiteral("duration"), since}}));
  durationRow_->setVisible(!since.isEmpty());
  noBill_->setVisible(!facts.showBill);

  actions_->setVisible(facts.showActions);
  draft_->setVisible(receiptJobOn);
  kitchen_->setVisible(kitchenJobOn);
  release_->setVisible(facts.canRelease);
  const bool idle = !running.has_value();
  draft_->setState(running == TableActionKind::draft, idle);
  kitchen_->setState(running == TableActionKind::print, idle);
  release_->setState(running == TableActionKind::release, idle);
  update();
}

void PosClassicTableTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal frame = selected_ ? 2.0 : 1.0;
  const QRectF box = QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, 6, 6);
  painter.fillPath(shape, QColor(Qt::white));
  painter.save();
  painter.setClipPath(shape);
  painter.fillRect(QRectF(box.left(), box.top(), box.width(), 3), statusColor_);
  painter.restore();
  painter.setPen(QPen(selected_ ? statusColor_ : classicPalette().tileFrame, frame));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
}

// ---- PosTablePickerPanel ---------------------------------------------------------------------------------

PosTablePickerPanel::PosTablePickerPanel(ProviderContainer& container, std::optional<PosTable> selectedTable,
                                         PosBlurredDialogShell& shell, QWidget* parent)
    : QWidget(parent), container_(container), selected_(std::move(selectedTable)), shell_(&shell) {
  setObjectName(QStringLiteral("tablePickerPanel"));
  board_ = new PosTableBoard(container, this, false);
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
  refresh_ = new TablesIconButton(LineIcon::refresh, colors.onSurface, 20, 34, header);
  refresh_->setObjectName(QStringLiteral("tablePickerRefresh"));
  refresh_->setToolTip(t("pos.order_type.refresh_tables"));
  connect(refresh_, &QToolButton::clicked, this, [this] { board_->refresh(); });
  headerRow->addWidget(refresh_);
  if (selected_) {
    clear_ = new QPushButton(t("pos.order_type.clear_table"), header);
    clear_->setObjectName(QStringLiteral("tablePickerClearTable"));
    clear_->setProperty("variant", QStringLiteral("link"));
    connect(clear_, &QPushButton::clicked, this, [this] { finishWith(TablePickerOutcome::clearTable()); });
    headerRow->addWidget(clear_);
  }
  auto* close = new TablesIconButton(LineIcon::close, colors.onSurface, 20, 34, header);
  close->setObjectName(QStringLiteral("tablePickerClose"));
  close->setToolTip(t("common.close"));
  connect(close, &QToolButton::clicked, this, [this] { finishWith(TablePickerOutcome::dismissed()); });
  headerRow->addWidget(close);
  column->addWidget(header);

  auto* chipRow = new QHBoxLayout;
  chipRow->setContentsMargins(16, 12, 16, 4);
  chipRow->setSpacing(8);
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
  body_->addWidget(loadingPage_);

  grid_ = new TileGrid;
  scroll_ = plainScrollArea(grid_, body_);
  scroll_->setObjectName(QStringLiteral("tablePickerScroll"));
  body_->addWidget(scroll_);

  message_ = plainTextLabel(QString(), 14, QFont::Normal, "muted", body_);
  message_->setObjectName(QStringLiteral("tablePickerMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setContentsMargins(24, 24, 24, 24);
  body_->addWidget(message_);
  column->addWidget(body_, 1);

  connect(board_, &PosTableBoard::changed, this, &PosTablePickerPanel::rebuild);
  consumer_ = new Consumer(this, container);
  consumer_->watch(posTableStatusProvider, [this](const PosTableStatusState& status) {
    status_ = status;
    rebuild();
  });
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    receiptJobOn_ = isPrintJobEnabled(settings.printJobs, QString::fromLatin1(PrintJobSetting::kReceipt));
    kitchenJobOn_ = isPrintJobEnabled(settings.printJobs, QString::fromLatin1(PrintJobSetting::kKitchenTicket));
    rebuild();
  });
  QPointer<PosTableBoard> board(board_);
  afterFirstFrame(this, [board] {
    if (board) board->refreshIfIdle();
  });
}

int PosTablePickerPanel::columns() const { return grid_->columns(); }

QList<PosClassicTableTile*> PosTablePickerPanel::visibleTiles() const {
  QList<PosClassicTableTile*> shown;
  for (QWidget* tile : grid_->tiles()) shown << static_cast<PosClassicTableTile*>(tile);
  return shown;
}

void PosTablePickerPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int columns = TablePickerLayout::columnsForWidth(width());
  ratio_ = TablePickerLayout::tileAspectRatio(columns, width());
  grid_->setAspectLayout(columns, ratio_, TablePickerLayout::kGridInset, TablePickerLayout::kGap);
}

void PosTablePickerPanel::finishWith(const TablePickerOutcome& outcome) {
  if (shell_) shell_->finish(outcome);
}

void PosTablePickerPanel::rebuild() {
  refresh_->setBusy(status_.refreshing);

  const int counts[3] = {static_cast<int>(status_.tables.size()), status_.freeCount(), status_.occupiedCount()};
  const char* keys[3] = {"pos.order_type.tables_all", "pos.order_type.tables_free", "pos.order_type.tables_occupied"};
  for (int i = 0; i < 3; ++i) {
    chips_[i]->setText(t(keys[i], {{QStringLiteral("count"), counts[i]}}));
    chips_[i]->setSelected(static_cast<int>(board_->filter()) == i);
  }

  const QList<PosTable> visible = filterTables(status_.tables, board_->filter());
  if (status_.loading && status_.tables.isEmpty()) {
    loadingError_->setPlainText(status_.error.value_or(QString()));
    loadingError_->setVisible(status_.error.has_value() && !status_.error->isEmpty());
    body_->setCurrentWidget(loadingPage_);
  } else if (!visible.isEmpty()) {
    QList<QWidget*> shown;
    QHash<QString, PosClassicTableTile*> kept;
    for (const PosTable& table : visible) {
      PosClassicTableTile* tile = tiles_.value(table.id);
      if (!tile) {
        tile = new PosClassicTableTile(grid_);
        connect(tile, &PosClassicTableTile::tapped, this, [this, tile] {
          const PosTable tapped = tile->table();
          finishWith(selected_ && selected_->id == tapped.id ? TablePickerOutcome::clearTable()
                                                             : TablePickerOutcome::chosen(tapped));
        });
        connect(tile, &PosClassicTableTile::actionPressed, this, [this, tile](TableActionKind kind) {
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
      tile->setTable(table, selected_ && selected_->id == table.id, receiptJobOn_, kitchenJobOn_,
                     board_->runningAction(table.id));
      kept.insert(table.id, tile);
      shown << tile;
    }
    tiles_ = kept;
    grid_->setTiles(shown);
    body_->setCurrentWidget(scroll_);
  } else {
    if (status_.error && !status_.error->isEmpty() && status_.tables.isEmpty()) {
      message_->setPlainText(*status_.error);
      message_->setProperty("role", QStringLiteral("error"));
    } else {
      const char* key = board_->filter() == TableFilter::all    ? "pos.order_type.no_tables"
                        : board_->filter() == TableFilter::free ? "pos.order_type.no_free_tables"
                                                                : "pos.order_type.no_occupied_tables";
      message_->setPlainText(t(key));
      message_->setProperty("role", QStringLiteral("muted"));
    }
    repolish(message_);
    body_->setCurrentWidget(message_);
  }
  if (body_->currentWidget() != scroll_) {
    tiles_.clear();
    grid_->setTiles({});
  }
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
  co_return outcome.value_or(TablePickerOutcome::dismissed());
}

}  // namespace orvo
