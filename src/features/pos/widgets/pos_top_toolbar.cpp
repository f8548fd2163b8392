/*
 * Builds the toolbar once, then refreshes it from plain values. The constructor creates each cell,
 * wires its taps to the toolbar's own signals and ends with setInputs, which stores the values,
 * sets labels, tones and visibility, and then calls relayout. relayout adds up the width of the
 * end group first and shares what is left among the configured cells through PosToolbarSizing. A
 * resize runs relayout alone, on the stored inputs. The session cell gets its data from relayout
 * too, and works out its running time while painting, so its timer only has to ask for a repaint.
 */
#include "features/pos/widgets/pos_top_toolbar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

#include "core/utils/clamp_safe.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/widgets/pos_text_paint.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

constexpr int kInset = 6;
// Both the layouts' spacing and the width sums in forWidth and relayout use this gap; if they
// differed, the cells would no longer add up to the width they were sized for.
constexpr int kGap = 4;
constexpr int kFullCell = 78;
constexpr int kMenuWidth = 48;

// The height one line of `text` takes in `font`, with the letters of any fallback font it is drawn in
// (Arabic letters stand taller than the Latin font's own line).
double sessionCellLineHeight(const QString& text, const QFont& font) {
  // The font's own height is the floor, so a line of smaller fallback letters does not lower the
  // result.
  double height = QFontMetricsF(font).height();
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    // A line has to be given a width before its height can be read; this one is far wider than any
    // label, so the text stays on a single line.
    line.setLineWidth(1e6);
    height = std::max(height, line.height());
  }
  layout.endLayout();
  return height;
}

}  // namespace

// The gaps come off first and the rest is split evenly: 8 cells in 500 pixels give (500 - 28) / 8
// = 59 each, a scale of 59 / 78 = 0.756, an icon of about 21.2 and a label of about 9.1. A count
// below 1 is taken as 1, which keeps the division valid, and a width too small for the cells ends
// at 44.
PosToolbarSizing PosToolbarSizing::forWidth(int count, double width) {
  const int n = std::max(1, count);
  PosToolbarSizing sizing;
  sizing.cellWidth = clampSafe((width - (n - 1) * kGap) / n, 44.0, 78.0);
  // The narrowest cell would scale by 44 / 78 = 0.564 and is held at 0.62, so its icon is about
  // 17.4; its label would be 7.4 and is raised to 8.
  const double scale = clampSafe(sizing.cellWidth / 78, 0.62, 1.0);
  sizing.iconSize = clampSafe(28 * scale, 16.0, 28.0);
  sizing.labelSize = clampSafe(12 * scale, 8.0, 12.0);
  return sizing;
}

// --- session summary cell ---

PosSessionSummaryCell::PosSessionSummaryCell(QWidget* parent) : QWidget(parent), tick_(new QTimer(this)) {
  setObjectName(QStringLiteral("posSessionSummaryCell"));
  setCursor(Qt::PointingHandCursor);
  tick_->setInterval(30'000);
  connect(tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Runs on each relayout, so also on each step of a resize. The timer is restarted only when the
// start time changed or when its state does not match the session; restarting it each time would
// keep pushing the next 30-second repaint back. Without a start time the timer stays stopped.
void PosSessionSummaryCell::setSession(const PosSessionInfo& info, double iconSize, double labelSize) {
  const bool newStart = info.openedAt != info_.openedAt;
  info_ = info;
  iconSize_ = iconSize;
  labelSize_ = labelSize;
  if (newStart || (info_.openedAt.has_value() != tick_->isActive())) {
    tick_->stop();
    if (info_.openedAt) tick_->start();
  }
  setAccessibleName(cashierText());
  update();
}

QString PosSessionSummaryCell::durationText() const { return posSessionDurationText(info_.openedAt); }

// A cashier name that is empty or only spaces is replaced by the translated action text, so the
// cell has a second line and an accessible name to show.
QString PosSessionSummaryCell::cashierText() const {
  const QString cashier = info_.cashier.trimmed();
  return cashier.isEmpty() ? orvo::tr(QStringLiteral("pos.session.summary_action")) : cashier;
}

bool PosSessionSummaryCell::timerRunning() const { return tick_->isActive(); }

// Paints three centred lines: running time, icon, cashier. The sizes are settled first, from the
// real line heights, and only then is the block placed and drawn from top to bottom.
void PosSessionSummaryCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ColorTokens c = tokensOf(this).colors;
  QColor border = c.success;
  border.setAlphaF(0.55);
  p.setPen(QPen(border, 1));
  p.setBrush(c.surface);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tokensOf(this).cornerRadius,
                    tokensOf(this).cornerRadius);
  const QRectF inner = QRectF(rect()).adjusted(3, 3, -3, -3);
  QFont small = font();
  small.setBold(true);
  PosTextBlock duration{durationText(), small, 1, Qt::AlignCenter, 0};
  const double durationPx = posFittingPixelSize(duration, inner.width(), labelSize_, 7);
  // QFont accepts only pixel sizes above zero, hence the floor of 1.
  duration.font.setPixelSize(std::max(1, qRound(durationPx)));
  PosTextBlock name{cashierText(), font(), 1, Qt::AlignCenter, 0};
  name.font.setBold(true);
  name.font.setPixelSize(std::max(1, qRound(labelSize_)));

  // The three lines fit the cell's height: the icon gives way first (it goes when less than 10 pixels
  // are left for it), then both texts shrink (to 7 pixels).
  constexpr double kGap = 1;
  constexpr double kSmallestIcon = 10;
  const double room = inner.height() - 2 * kGap;
  double lineH = sessionCellLineHeight(duration.text, duration.font);
  double nameH = sessionCellLineHeight(name.text, name.font);
  // The icon takes what the two texts leave. In a cell 54 high the inner height is 48 and the room
  // 46, so two lines of 15 leave 16 for an icon that would otherwise be 26.
  double icon = std::min(clampSafe(iconSize_ - 2, 14.0, iconSize_), room - lineH - nameH);
  if (icon < kSmallestIcon) icon = 0;
  // Both fonts step down a pixel at a time and are measured again, because line height does not
  // follow font size exactly. The loop ends once everything fits or both fonts have reached 7, so
  // it cannot run on in a very low cell.
  while (lineH + nameH + icon > room && (duration.font.pixelSize() > 7 || name.font.pixelSize() > 7)) {
    duration.font.setPixelSize(std::max(7, duration.font.pixelSize() - 1));
    name.font.setPixelSize(std::max(7, name.font.pixelSize() - 1));
    lineH = sessionCellLineHeight(duration.text, duration.font);
    nameH = sessionCellLineHeight(name.text, name.font);
  }
  // Without the icon there is one gap instead of two, as only two lines remain.
  const double block = lineH + icon + nameH + (icon > 0 ? 2 * kGap : kGap);
  // A block higher than the cell starts at the top edge rather than above it.
  double y = inner.top() + std::max(0.0, (inner.height() - block) / 2);
  p.setPen(c.success);
  drawPosText(p, duration, QRectF(inner.left(), y, inner.width(), lineH));
  y += lineH + kGap;
  if (icon > 0) {
    paintLineIcon(p, LineIcon::summary, QRectF(inner.center().x() - icon / 2, y, icon, icon), c.success);
    y += icon + kGap;
  }
  drawPosText(p, name, QRectF(inner.left(), y, inner.width(), nameH));
}

void PosSessionSummaryCell::mouseReleaseEvent(QMouseEvent* event) {
  // The release has to happen inside the cell, so dragging off before letting go cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

// --- toolbar ---

const QStringList& PosTopToolbar::actionOrder() {
  static const QStringList order{QStringLiteral("customer"),    QStringLiteral("waiter"),
                                 QStringLiteral("discount"),    QStringLiteral("transactions"),
                                 QStringLiteral("cash_drawer"), QStringLiteral("last_order"),
                                 QStringLiteral("last_kot")};
  return order;
}

// The common settings of the cells in both groups: a label may take two lines and shrinks before
// it is cut, which matters most when forWidth has made the cells narrow.
PosTileButton* PosTopToolbar::makeCell(const QString& name, LineIcon icon, QWidget* parent) {
  auto* cell = new PosTileButton(parent);
  cell->setObjectName(name);
  cell->setIcon(icon);
  cell->setMaxLines(2);
  cell->setShrinkToFit(true);
  return cell;
}

PosTopToolbar::PosTopToolbar(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("posTopToolbar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, kInset, kInset);
  row->setSpacing(kGap);

  mainScroll_ = new QScrollArea(this);
  mainScroll_->setObjectName(QStringLiteral("posToolbarMainScroll"));
  mainScroll_->setFrameShape(QFrame::NoFrame);
  mainScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mainScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The group fills the viewport when there is room and keeps its cells' fixed widths when there
  // is not; it then becomes wider than the viewport and can be scrolled, though no scroll bar is
  // shown.
  mainScroll_->setWidgetResizable(true);
  mainScroll_->viewport()->setAutoFillBackground(false);
  mainGroup_ = new QWidget;
  mainGroup_->setAutoFillBackground(false);
  mainGroup_->setObjectName(QStringLiteral("posToolbarMain"));
  mainLayout_ = new QHBoxLayout(mainGroup_);
  mainLayout_->setContentsMargins(0, 0, 0, 0);
  mainLayout_->setSpacing(kGap);
  customer_ = makeCell(QStringLiteral("posToolbar_customer"), LineIcon::person, mainGroup_);
  waiter_ = makeCell(QStringLiteral("posToolbar_waiter"), LineIcon::waiter, mainGroup_);
  discount_ = makeCell(QStringLiteral("posToolbar_discount"), LineIcon::percent, mainGroup_);
  transactions_ = makeCell(QStringLiteral("posToolbar_transactions"), LineIcon::receipt, mainGroup_);
  cashDrawer_ = makeCell(QStringLiteral("posToolbar_cash_drawer"), LineIcon::till, mainGroup_);
  orderType_ = makeCell(QStringLiteral("posToolbar_order_type"), LineIcon::restaurant, mainGroup_);
  table_ = makeCell(QStringLiteral("posToolbar_table"), LineIcon::table, mainGroup_);
  lastOrder_ = makeCell(QStringLiteral("posToolbar_last_order"), LineIcon::printer, mainGroup_);
  lastKot_ = makeCell(QStringLiteral("posToolbar_last_kot"), LineIcon::printer, mainGroup_);
  for (PosTileButton* cell : {customer_, waiter_, discount_, transactions_, cashDrawer_, orderType_, table_, lastOrder_,
                              lastKot_}) {
    mainLayout_->addWidget(cell);
  }
  // The stretch takes the spare width, so the cells stay together at the start of the row.
  mainLayout_->addStretch(1);
  mainScroll_->setWidget(mainGroup_);
  mainGroup_->setAutoFillBackground(false);  // setWidget turns it on
  row->addWidget(mainScroll_, 1);
  connect(customer_, &PosTileButton::tapped, this, &PosTopToolbar::customerRequested);
  connect(waiter_, &PosTileButton::tapped, this, &PosTopToolbar::waiterRequested);
  connect(discount_, &PosTileButton::tapped, this, &PosTopToolbar::discountRequested);
  connect(transactions_, &PosTileButton::tapped, this, &PosTopToolbar::transactionsRequested);
  connect(cashDrawer_, &PosTileButton::tapped, this, &PosTopToolbar::cashDrawerRequested);
  connect(orderType_, &PosTileButton::tapped, this, &PosTopToolbar::orderTypeRequested);
  connect(table_, &PosTileButton::tapped, this, &PosTopToolbar::tableRequested);
  connect(table_, &PosTileButton::closeTapped, this, &PosTopToolbar::clearTableRequested);
  connect(lastOrder_, &PosTileButton::tapped, this, &PosTopToolbar::lastOrderRequested);
  connect(lastKot_, &PosTileButton::tapped, this, &PosTopToolbar::lastKotRequested);

  endGroup_ = new QWidget(this);
  endGroup_->setObjectName(QStringLiteral("posToolbarEnd"));
  endLayout_ = new QHBoxLayout(endGroup_);
  endLayout_->setContentsMargins(0, 0, 0, 0);
  endLayout_->setSpacing(kGap);
  // The bell may be null; relayout then leaves out both its width and its gap.
  bell_ = container_.read(posScreenWidgetsProvider)->waiterCallBell(container_, 54, kFullCell, 30, endGroup_);
  if (bell_) endLayout_->addWidget(bell_);
  salesSummary_ = makeCell(QStringLiteral("posToolbarSalesSummary"), LineIcon::printer, endGroup_);
  salesSummary_->setTooltipText(orvo::tr(QStringLiteral("pos.session.sales_report_print_tooltip")));
  connect(salesSummary_, &PosTileButton::tapped, this, &PosTopToolbar::salesSummaryRequested);
  endLayout_->addWidget(salesSummary_);
  sessionSummary_ = new PosSessionSummaryCell(endGroup_);
  connect(sessionSummary_, &PosSessionSummaryCell::tapped, this, &PosTopToolbar::sessionSummaryRequested);
  endLayout_->addWidget(sessionSummary_);
  closeSession_ = makeCell(QStringLiteral("posToolbarCloseSession"), LineIcon::logout, endGroup_);
  connect(closeSession_, &PosTileButton::tapped, this, &PosTopToolbar::closeSessionRequested);
  endLayout_->addWidget(closeSession_);
  openSession_ = makeCell(QStringLiteral("posToolbarOpenSession"), LineIcon::login, endGroup_);
  connect(openSession_, &PosTileButton::tapped, this, &PosTopToolbar::openSessionRequested);
  endLayout_->addWidget(openSession_);
  menu_ = makeCell(QStringLiteral("posToolbarMenu"), LineIcon::menu, endGroup_);
  menu_->setTooltipText(orvo::tr(QStringLiteral("pos.menu.open")));
  connect(menu_, &PosTileButton::tapped, this, &PosTopToolbar::menuRequested);
  endLayout_->addWidget(menu_);
  row->addWidget(endGroup_);
  // Has to stay last: setInputs and relayout use the cells of both groups, the bell and the scroll
  // area, so all of these pointers must be set by now. It also gives the cells their first labels,
  // visibility and sizes.
  setInputs(PosTopToolbarInputs{});
}

// Finds a configured cell by its id and returns null for an unknown one. The numbers in the index
// are positions in the array below, so the two lists must change together. The index is static
// because it is the same for each toolbar, while the array holds this toolbar's own cells.
PosTileButton* PosTopToolbar::cell(const QString& actionId) const {
  static const QHash<QString, int> index{{QStringLiteral("customer"), 0},    {QStringLiteral("waiter"), 1},
                                        {QStringLiteral("discount"), 2},    {QStringLiteral("transactions"), 3},
                                        {QStringLiteral("cash_drawer"), 4}, {QStringLiteral("order_type"), 5},
                                        {QStringLiteral("table"), 6},       {QStringLiteral("last_order"), 7},
                                        {QStringLiteral("last_kot"), 8}};
  const PosTileButton* cells[] = {customer_, waiter_, discount_, transactions_, cashDrawer_, orderType_, table_,
                                  lastOrder_, lastKot_};
  auto it = index.constFind(actionId);
  return it == index.constEnd() ? nullptr : const_cast<PosTileButton*>(cells[*it]);
}

// Walks the known ids instead of taking the size of enabledActions, so an id without a cell does
// not make the others narrower. Three enabled actions and the table button give 3 + 1 + 1 = 5; the
// result is at least 1.
int PosTopToolbar::mainButtonCount() const {
  int count = 0;
  for (const QString& id : actionOrder()) {
    if (inputs_.enabledActions.contains(id)) ++count;
  }
  // The order-type cell counts even while it is not shown.
  return count + (inputs_.showTableButton ? 1 : 0) + 1;
}

void PosTopToolbar::setInputs(const PosTopToolbarInputs& inputs) {
  // Stored before anything else, because mainButtonCount and relayout read inputs_ and not the
  // argument.
  inputs_ = inputs;
  const QSet<QString>& on = inputs_.enabledActions;
  customer_->setLabel(orvo::tr(QStringLiteral("pos.toolbar.customer")));
  waiter_->setLabel(inputs_.waiterLabel);
  waiter_->setBold(inputs_.hasWaiter);
  discount_->setLabel(orvo::tr(QStringLiteral("pos.toolbar.discount")));
  transactions_->setLabel(orvo::tr(QStringLiteral("pos.toolbar.transactions")));
  cashDrawer_->setLabel(orvo::tr(QStringLiteral("pos.toolbar.cash_drawer")));
  orderType_->setIcon(inputs_.orderTypeIcon);
  orderType_->setLabel(inputs_.orderTypeLabel.value_or(orvo::tr(QStringLiteral("pos.toolbar.dine_in"))));
  orderType_->setTone(PosTone::highlighted);
  orderType_->setBold(true);
  table_->setLabel(inputs_.tableLabel.value_or(orvo::tr(QStringLiteral("pos.order_type.select_table_short"))));
  table_->setTone(inputs_.hasTable ? PosTone::highlighted : PosTone::plain);
  table_->setBold(inputs_.hasTable);
  lastOrder_->setLabel(orvo::tr(QStringLiteral("pos.toolbar.last_order")));
  lastOrder_->setBusy(inputs_.lastOrderBusy);
  lastKot_->setLabel(orvo::tr(QStringLiteral("pos.toolbar.last_kot")));
  lastKot_->setBusy(inputs_.lastKotBusy);

  customer_->setVisible(on.contains(QStringLiteral("customer")));
  waiter_->setVisible(on.contains(QStringLiteral("waiter")));
  discount_->setVisible(on.contains(QStringLiteral("discount")));
  transactions_->setVisible(on.contains(QStringLiteral("transactions")));
  cashDrawer_->setVisible(on.contains(QStringLiteral("cash_drawer")));
  orderType_->setVisible(inputs_.hasOrderTypes);
  table_->setVisible(inputs_.showTableButton);
  lastOrder_->setVisible(on.contains(QStringLiteral("last_order")));
  lastKot_->setVisible(on.contains(QStringLiteral("last_kot")));
  mainScroll_->setVisible(inputs_.showMainButtons);

  // While the session is busy all three session cells are hidden, so neither opening nor closing
  // can be tapped again. Otherwise an open session shows the summary and the close button, and a
  // closed one only the open button.
  const bool open = inputs_.sessionInfo.isOpen;
  sessionSummary_->setVisible(!inputs_.sessionBusy && open);
  closeSession_->setVisible(!inputs_.sessionBusy && open);
  openSession_->setVisible(!inputs_.sessionBusy && !open);
  closeSession_->setLabel(orvo::tr(QStringLiteral("pos.session.close_action")));
  openSession_->setLabel(orvo::tr(QStringLiteral("pos.session.open_action")));
  // Comes after the visibility changes, since the width of the end group depends on which cells
  // are hidden.
  relayout();
}

// Sets the fixed sizes of all cells from inputs_ and the current width. The end group is measured
// first because the main cells get only what it leaves. Call it after any change to the inputs,
// the visibility or the width.
void PosTopToolbar::relayout() {
  const double height = inputs_.showMainButtons ? 66 : inputs_.toolbarHeight;
  setFixedHeight(qRound(height));
  const int cellHeight = qRound(height) - 2 * kInset;
  const int count = mainButtonCount();
  // The end group always gets full-size cells.
  const PosToolbarSizing full = PosToolbarSizing::forWidth(count, count * 78.0 + (count - 1) * kGap);
  int endWidth = 0;
  int endCells = 0;
  if (bell_) {
    bell_->setFixedSize(kFullCell, cellHeight);
    endWidth += kFullCell;
    ++endCells;
  }
  for (PosTileButton* cell : {salesSummary_, closeSession_, openSession_}) {
    cell->setFixedSize(kFullCell, cellHeight);
    cell->setIconPx(full.iconSize);
    cell->setLabelPx(full.labelSize);
    // A toolbar 70 high is the first to give cells of 58 and the roomier padding. With the main
    // buttons shown the cells are 54 high and use the tighter one.
    cell->setPadding(4, cellHeight >= 58 ? 4 : 2, cellHeight >= 58 ? 2 : 1);
    // isHidden tells whether the cell itself was hidden. isVisible would also be false while the
    // toolbar is not on screen yet, and the end group would come out too narrow.
    if (!cell->isHidden()) {
      endWidth += kFullCell;
      ++endCells;
    }
  }
  sessionSummary_->setFixedSize(kFullCell, cellHeight);
  sessionSummary_->setSession(inputs_.sessionInfo, full.iconSize, full.labelSize);
  if (!sessionSummary_->isHidden()) {
    endWidth += kFullCell;
    ++endCells;
  }
  menu_->setFixedSize(kMenuWidth, cellHeight);
  menu_->setIconPx(clampSafe(inputs_.toolbarIconSize, 18.0, 24.0));
  // The menu stands last, so there is one gap for each cell before it. With an open session and no
  // bell that is 3 * 78 + 48 + 3 * 4 = 294.
  endWidth += kMenuWidth + endCells * kGap;
  endGroup_->setFixedWidth(endWidth);

  // Takes off both margins, the end group and the gap before it. At a width of 700 with the end
  // group at 294 this leaves 390; nine cells would get 39.8 each, are held at 44, need 428 and
  // therefore scroll.
  const double available = std::max(0, width() - 2 * kInset - endWidth - kGap);
  mainSizing_ = PosToolbarSizing::forWidth(count, available);
  const int cellWidth = qRound(mainSizing_.cellWidth);
  for (PosTileButton* cell : {customer_, waiter_, discount_, transactions_, cashDrawer_, orderType_, table_, lastOrder_,
                              lastKot_}) {
    cell->setFixedSize(cellWidth, cellHeight);
    cell->setIconPx(mainSizing_.iconSize);
    cell->setLabelPx(mainSizing_.labelSize);
    cell->setPadding(cellWidth >= 56 ? 4 : 2, cellHeight >= 58 ? 4 : 2, cellHeight >= 58 ? 2 : 1);
  }
  // The cross exists only while a table is chosen, and its tap asks to clear that table. It
  // follows the icon size: 28 gives 15.4, while an icon of 20 would give 11 and is raised to 12.
  table_->setCloseMark(inputs_.hasTable ? PosTileButton::CloseMark::topCorner : PosTileButton::CloseMark::none,
                       clampSafe(mainSizing_.iconSize * 0.55, 12.0, 16.0));
}

void PosTopToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The height comes from the inputs and not from the new size, so setting it again here does not
  // start another resize.
  relayout();
}

void PosTopToolbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const ColorTokens c = tokensOf(this).colors;
  p.fillRect(rect(), c.background);
  p.setPen(c.border);
  // Half a pixel up is the middle of the last pixel row, so the line falls on that row and is not
  // cut off by the edge.
  p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

}  // namespace orvo
