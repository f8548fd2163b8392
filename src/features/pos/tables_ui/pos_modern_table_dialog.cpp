#include "features/pos/tables_ui/pos_modern_table_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_tiles.h"
#include "features/pos/tables_ui/tables_ui_icons.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "features/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

QString t(const char* key, const QVariantMap& args = {}) { return orvo::tr(QString::fromLatin1(key), args); }

const TablesUiPalette& modernPalette() {
  static const TablesUiPalette palette = tablesUiPalette(Look::Modern);
  return palette;
}

constexpr int kActionHeight = 28;
constexpr int kActionInset = 8;

}  // namespace

// ---- PosModernTableTile ----------------------------------------------------------------------------------

PosModernTableTile::PosModernTableTile(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("modernTableTile"));
  body_ = new TappableFrame(this);
  body_->setObjectName(QStringLiteral("tableTileBody"));
  body_->setCursor(Qt::PointingHandCursor);
  body_->setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(12, 10, 12, 8);
  column->setSpacing(6);
  name_ = new ElidedLabel(QString(), body_);
  name_->setObjectName(QStringLiteral("tableTileName"));
  name_->setTextFormat(Qt::PlainText);
  name_->setProperty("role", QStringLiteral("strong"));
  AppUiZoom::setFontPx(name_, 14, QFont::DemiBold);
  column->addWidget(name_);
  pill_ = new TableStatusPill(body_);
  column->addWidget(pill_, 0, Qt::AlignLeading);
  column->addStretch(1);
  total_ = plainTextLabel(QString(), 15, QFont::Bold, "strong", body_);
  total_->setObjectName(QStringLiteral("tableTileTotal"));
  column->addWidget(total_);
  noBill_ = plainTextLabel(t("pos.order_type.no_open_bill"), 12, QFont::Normal, "muted", body_);
  noBill_->setObjectName(QStringLiteral("tableTileNoBill"));
  column->addWidget(noBill_);

  actions_ = new QWidget(this);
  actions_->setObjectName(QStringLiteral("tableTileActions"));
  const ColorTokens colors = lookTokens(Look::Modern).colors;
  draft_ = new TableActionChip(t("pos.order_type.table_action_draft"), colors.onNeutralTile, std::nullopt, actions_);
  draft_->setObjectName(QStringLiteral("tableActionDraft"));
  kitchen_ = new TableActionChip(t("pos.order_type.table_action_print"), colors.onNeutralTile, std::nullopt, actions_);
  kitchen_->setObjectName(QStringLiteral("tableActionPrint"));
  release_ = new TableActionChip(t("pos.order_type.table_action_release"), modernPalette().releaseAction, std::nullopt,
                                 actions_);
  release_->setObjectName(QStringLiteral("tableActionRelease"));
  for (TableActionChip* chip : {draft_, kitchen_, release_}) chip->setFadesWhenDisabled(true);

  connect(body_, &TappableFrame::tapped, this, &PosModernTableTile::tapped);
  connect(draft_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::draft); });
  connect(kitchen_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::print); });
  connect(release_, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(TableActionKind::release); });
}

QWidget* PosModernTableTile::body() const { return body_; }

TableActionChip* PosModernTableTile::actionChip(TableActionKind kind) const {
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

void PosModernTableTile::setTable(const PosTable& table, bool selected, bool receiptJobOn, bool kitchenJobOn,
                                  std::optional<TableActionKind> running) {
  table_ = table;
  selected_ = selected;
  setProperty("tableId", table.id);
  const TableTileFacts facts = TableTileFacts::modern(table);
  statusColor_ = facts.occupied ? modernPalette().tableOccupied : modernPalette().tableFree;
  name_->setText(table.name);
  pill_->setStatus(facts.occupied ? t("pos.order_type.table_occupied") : t("pos.order_type.table_available"),
                   statusColor_);
  total_->setPlainText(facts.total);
  total_->setVisible(facts.showBill);
  noBill_->setVisible(!facts.showBill);
  actions_->setVisible(facts.showActions);
  draft_->setVisible(receiptJobOn);
  kitchen_->setVisible(kitchenJobOn);
  release_->setVisible(true);
  const bool idle = !running.has_value();
  draft_->setState(running == TableActionKind::draft, idle);
  kitchen_->setState(running == TableActionKind::print, idle);
  release_->setState(running == TableActionKind::release, idle);
  placeActions();
  update();
}

void PosModernTableTile::resizeEvent(QResizeEvent*) { placeActions(); }

void PosModernTableTile::placeActions() {
  const int strip = 4;
  const int actionsHeight = actions_->isVisibleTo(this) ? kActionHeight + kActionInset : 0;
  body_->setGeometry(0, strip, width(), height() - strip - actionsHeight);
  if (!actionsHeight) return;
  const int rowWidth = width() - 2 * kActionInset;
  actions_->setGeometry(kActionInset, height() - kActionInset - kActionHeight, rowWidth, kActionHeight);
  QList<TableActionChip*> shown;
  for (TableActionChip* chip : {draft_, kitchen_, release_}) {
    if (chip->isVisibleTo(actions_)) shown << chip;
  }
  if (shown.isEmpty()) return;
  const double each = (rowWidth - 4.0 * (shown.size() - 1)) / shown.size();
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < shown.size(); ++i) {
    double x = i * (each + 4);
    if (rightToLeft) x = rowWidth - x - each;
    shown[i]->setGeometry(QRectF(x, 0, each, kActionHeight).toRect());
  }
}

void PosModernTableTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal frame = selected_ ? 1.5 : 1.0;
  const QRectF box = QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, 16, 16);
  painter.fillPath(shape, lookTokens(Look::Modern).colors.surface);
  painter.save();
  painter.setClipPath(shape);
  painter.fillRect(QRectF(box.left(), box.top(), box.width(), 4), statusColor_);
  painter.restore();
  painter.setPen(QPen(selected_ ? statusColor_ : modernPalette().tileFrame, frame));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
}

// ---- PosModernTablePanel ---------------------------------------------------------------------------------

PosModernTablePanel::PosModernTablePanel(ProviderContainer& container, std::optional<PosTable> selectedTable,
                                         PosBlurredDialogShell& shell, QWidget* parent)
    : QWidget(parent), container_(container), selected_(std::move(selectedTable)), shell_(&shell) {
  setObjectName(QStringLiteral("modernTablePanel"));
  board_ = new PosTableBoard(container, this, true);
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
  refresh_ = new TablesIconButton(LineIcon::refresh, colors.onSurface, 18, 34, header);
  refresh_->setObjectName(QStringLiteral("tablePickerRefresh"));
  connect(refresh_, &QToolButton::clicked, this, [this] { board_->refresh(); });
  headerRow->addWidget(refresh_);
  if (selected_) {
    auto* clear = new QPushButton(t("pos.order_type.clear_table"), header);
    clear->setObjectName(QStringLiteral("tablePickerClearTable"));
    connect(clear, &QPushButton::clicked, this, [this] { finishWith(TablePickerOutcome::clearTable()); });
    headerRow->addWidget(clear);
  }
  auto* close = new TablesIconButton(LineIcon::close, colors.onSurface, 18, 34, header);
  close->setObjectName(QStringLiteral("tablePickerClose"));
  connect(close, &QToolButton::clicked, this, [this] { finishWith(TablePickerOutcome::dismissed()); });
  headerRow->addWidget(close);
  column->addWidget(header);

  auto* filterRow = new QHBoxLayout;
  filterRow->setContentsMargins(14, 0, 14, 12);
  filterRow->setSpacing(8);
  const std::array<const char*, 3> names{"tablesFilterAll", "tablesFilterFree", "tablesFilterOccupied"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(names[i]));
    button->setMinimumWidth(10);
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
  grid_ = new TileGrid;
  grid_->setFixedHeightLayout(ModernTableGrid::kInset, ModernTableGrid::kGap, ModernTableGrid::kTileHeight);
  scroll_ = plainScrollArea(grid_, body_);
  scroll_->setObjectName(QStringLiteral("tablePickerScroll"));
  body_->addWidget(scroll_);
  message_ = plainTextLabel(QString(), 13, QFont::Normal, "muted", body_);
  message_->setObjectName(QStringLiteral("tablePickerMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setContentsMargins(24, 24, 24, 24);
  body_->addWidget(message_);
  column->addWidget(body_, 1);

  connect(board_, &PosTableBoard::changed, this, &PosModernTablePanel::rebuild);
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

int PosModernTablePanel::columns() const { return grid_->columns(); }

double PosModernTablePanel::tileWidth() const { return grid_->tileWidth(); }

void PosModernTablePanel::finishWith(const TablePickerOutcome& outcome) {
  if (shell_) shell_->finish(outcome);
}

void PosModernTablePanel::rebuild() {
  refresh_->setBusy(status_.refreshing);
  const int counts[3] = {static_cast<int>(status_.tables.size()), status_.freeCount(), status_.occupiedCount()};
  const char* keys[3] = {"pos.order_type.tables_all", "pos.order_type.tables_free", "pos.order_type.tables_occupied"};
  for (int i = 0; i < 3; ++i) {
    filters_[i]->setText(t(keys[i], {{QStringLiteral("count"), counts[i]}}));
    setStyleProperty(filters_[i], "variant",
                     static_cast<int>(board_->filter()) == i ? QStringLiteral("primary") : QString());
  }
  const QList<PosTable> visible = filterTables(status_.tables, board_->filter());
  if (status_.loading && status_.tables.isEmpty()) {
    body_->setCurrentWidget(loadingPage_);
  } else if (visible.isEmpty()) {
    const char* key = board_->filter() == TableFilter::all    ? "pos.order_type.no_tables"
                      : board_->filter() == TableFilter::free ? "pos.order_type.no_free_tables"
                                                              : "pos.order_type.no_occupied_tables";
    message_->setPlainText(t(key));
    body_->setCurrentWidget(message_);
  } else {
    QList<QWidget*> shown;
    QHash<QString, PosModernTableTile*> kept;
    for (const PosTable& table : visible) {
      PosModernTableTile* tile = tiles_.value(table.id);
      if (!tile) {
        tile = new PosModernTableTile(grid_);
        connect(tile, &PosModernTableTile::tapped, this, [this, tile] {
          const PosTable tapped = tile->table();
          finishWith(selected_ && selected_->id == tapped.id ? TablePickerOutcome::clearTable()
                                                             : TablePickerOutcome::chosen(tapped));
        });
        connect(tile, &PosModernTableTile::actionPressed, this, [this, tile](TableActionKind kind) {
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
    return;
  }
  tiles_.clear();
  grid_->setTiles({});
}

QCoro::Task<TablePickerOutcome> showPosModernTableDialog(const QWidget* context, ProviderContainer& container,
                                                         std::optional<PosTable> selectedTable) {
  ProviderContainer* c = &container;
  PosDialogBuilder builder = [c, selectedTable](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosModernTablePanel(*c, selectedTable, shell);
  };
  auto shown = showPosModernSidePanel<TablePickerOutcome>(context, std::move(builder), 480, 720, 360);
  const std::optional<TablePickerOutcome> outcome = co_await std::move(shown);
  co_return outcome.value_or(TablePickerOutcome::dismissed());
}

}  // namespace orvo
