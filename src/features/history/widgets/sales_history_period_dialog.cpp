/*
 * Lets the user pick a period with two month calendars, one for each end, or with a button for a
 * predefined period. The dialog holds the chosen days and, apart from them, the months on view;
 * each click changes one or both and ends in refresh(), which rewrites the label and titles and
 * hands both calendars their state. The calendars decide nothing: they paint what showMonth() gave
 * them and report the day clicked. Nothing reaches the caller until OK finishes the shell with the
 * chosen range, while Cancel finishes it with an empty value.
 */
#include "features/history/widgets/sales_history_period_dialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/labels.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

const QColor kAccent(0x00, 0xA1, 0xE4);
const QColor kAccentLight(0xE8, 0xF4, 0xFC);
const QColor kOkGreen(0x5C, 0xB8, 0x5C);
const QColor kCancelRed(0xD9, 0x53, 0x4F);
const QColor kText(0x33, 0x33, 0x33);
const QColor kMuted(0x77, 0x77, 0x77);
constexpr int kMaxWidth = 920;
constexpr int kEdge = 24;
// Compared with the width inside the padding, not with the dialog's own: the three panels stand
// side by side from a dialog width of 760 + 2 * 16 = 792.
constexpr int kWideFrom = 760;
constexpr int kPredefinedWidth = 190;
constexpr int kPadding = 16;

// An invalid day gives an invalid month, which the calendar treats as nothing to draw.
QDate firstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }

QLabel* textLabel(const QString& text, int size, QFont::Weight weight, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(size);
  font.setWeight(weight);
  label->setFont(font);
  // The transparent background lets the panel behind show through. A caller that sets its own
  // style sheet later, as the range label does, replaces this one whole, colour included.
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
  return label;
}

// A footer tile: icon over label, in the tile's colour, in a thin grey frame.
QToolButton* footerTile(const QString& name, LineIcon icon, const QColor& colour, const QString& label,
                        QWidget* parent) {
  auto* tile = new QToolButton(parent);
  tile->setObjectName(name);
  tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tile->setIcon(lineIconSet(icon, colour, 22));
  tile->setIconSize(QSize(22, 22));
  tile->setText(label);
  tile->setFixedSize(72, 56);
  tile->setCursor(Qt::PointingHandCursor);
  QFont font = tile->font();
  font.setPixelSize(11);
  tile->setFont(font);
  tile->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: white; border: 1px solid #DCDCDC; "
                                     "border-radius: 2px; }")
                          .arg(colour.name()));
  return tile;
}

}  // namespace

// ---- month calendar ---------------------------------------------------------------------------------

SalesHistoryMonthCalendar::SalesHistoryMonthCalendar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("salesHistoryMonthCalendar"));
  // Two calendars side by side in a phone-wide dialog leave each about 20 pixels a day: the days share the
  // width, whatever it is, and their circles shrink to fit.
  setMinimumWidth(7 * 20);
}

void SalesHistoryMonthCalendar::showMonth(const QDate& month, const QDate& selected, const QDate& rangeStart,
                                     const QDate& rangeEnd) {
  // The month is brought to its first day because leadingBlanks() reads the weekday of month_
  // itself.
  month_ = firstOfMonth(month);
  selected_ = selected;
  rangeStart_ = rangeStart;
  rangeEnd_ = rangeEnd;
  // The number of lines, and with it the size hint, can differ from month to month, so the layout
  // has to ask again.
  updateGeometry();
  update();
}

// Qt counts Monday as 1 and Sunday as 7, so the remainder puts Sunday in column 0. March 2024
// starts on a Friday, 5, and leaves five cells blank.
int SalesHistoryMonthCalendar::leadingBlanks() const { return month_.isValid() ? month_.dayOfWeek() % 7 : 0; }

int SalesHistoryMonthCalendar::lineCount() const {
  if (!month_.isValid()) return 0;
  // Adding 6 rounds the division up: March 2024 gives (5 + 31 + 6) / 7 = 6 lines.
  return (leadingBlanks() + month_.daysInMonth() + 6) / 7;
}

// Without a valid month the hint still has one line's height, so the widget doesn't collapse.
QSize SalesHistoryMonthCalendar::sizeHint() const { return QSize(7 * 34, std::max(1, lineCount()) * kCellHeight); }

QRect SalesHistoryMonthCalendar::dayRect(const QDate& day) const {
  if (!month_.isValid() || day.year() != month_.year() || day.month() != month_.month()) return {};
  const int cell = leadingBlanks() + day.day() - 1;
  const int line = cell / 7;
  int column = cell % 7;
  if (isRightToLeft()) column = 6 - column;
  // Each column is rounded from the exact width, so the error doesn't add up: at 200 pixels the
  // last column starts at 171, where whole cells of 28 would put it at 168.
  const double cellWidth = width() / 7.0;
  return QRect(qRound(column * cellWidth), line * kCellHeight, qRound(cellWidth), kCellHeight);
}

void SalesHistoryMonthCalendar::paintEvent(QPaintEvent*) {
  if (!month_.isValid()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = this->font();
  font.setPixelSize(12);
  for (int day = 1; day <= month_.daysInMonth(); ++day) {
    const QDate date(month_.year(), month_.month(), day);
    const QRect cell = dayRect(date);
    // The circle is 28 pixels wide where the cell allows it and otherwise leaves 2 pixels free: a
    // 20-pixel cell gets 18.
    const qreal diameter = std::min<qreal>(28, cell.width() - 2);
    const QRectF circle(cell.center().x() - diameter / 2 + 0.5, cell.center().y() - diameter / 2 + 0.5, diameter, diameter);
    const bool selected = date == selected_;
    // Both ends belong to the range. The day at the other end gets the light circle here, since
    // only this calendar's own day is drawn as selected.
    const bool inRange = !(date < rangeStart_) && !(date > rangeEnd_);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    if (selected || inRange) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(selected ? kAccent : kAccentLight);
      painter.drawEllipse(circle);
    }
    painter.setPen(selected ? QColor(Qt::white) : kText);
    painter.drawText(circle, Qt::AlignCenter, QString::number(day));
  }
}

// Only the place of the release counts. Blank cells before and after the month match no day and
// report nothing.
void SalesHistoryMonthCalendar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !month_.isValid()) return;
  for (int day = 1; day <= month_.daysInMonth(); ++day) {
    const QDate date(month_.year(), month_.month(), day);
    if (dayRect(date).contains(event->position().toPoint())) {
      Q_EMIT dayChosen(date);
      // Rounding can let two neighbouring cells share a pixel column; stopping at the first match
      // keeps one click to one day.
      return;
    }
  }
}

// ---- dialog -----------------------------------------------------------------------------------------

namespace {

// A month panel: its title, a header line (previous, "MMMM, yyyy", next), the weekday names, the grid.
// The month's full name in the screen's language, a comma and the year in Latin digits ("March, 2024",
// "مارس، 2024").
QString monthTitle(const QDate& month) {
  // The language comes from the loaded translation, not from the system, so the title matches the
  // rest of the dialog's texts.
  const bool arabic = TranslationLoader::instance().isRightToLeft();
  const QLocale locale(arabic ? QLocale::Arabic : QLocale::English, arabic ? QLocale::SaudiArabia : QLocale::UnitedStates);
  // QString::number() ignores the locale, which is what keeps the year in Latin digits beside an
  // Arabic month name.
  return locale.monthName(month.month(), QLocale::LongFormat) + (arabic ? QStringLiteral("، ") : QStringLiteral(", ")) +
         QString::number(month.year());
}

// The title label and both arrows are made here and handed back through the pointers, because the
// caller connects the arrows and refresh() fills the title. `name` is the prefix of their object
// names.
QWidget* monthPanel(const QString& name, const QString& title, SalesHistoryMonthCalendar* calendar,
                    QLabel** monthTitle, QToolButton** previous, QToolButton** next, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setAttribute(Qt::WA_StyledBackground, true);
  // The rule names this one panel, so the frame isn't inherited by the labels inside it, which are
  // frames too.
  panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #DCDCDC; border-radius: 4px; }")
                           .arg(name));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(10, 8, 10, 10);
  column->setSpacing(6);
  column->addWidget(textLabel(title, 13, QFont::DemiBold, kText, panel));
  auto* header = new QHBoxLayout;
  *previous = new QToolButton(panel);
  (*previous)->setObjectName(name + QStringLiteral("Previous"));
  (*previous)->setAutoRaise(true);
  (*previous)->setIcon(lineIconSet(LineIcon::chevronRight, kText, 16));
  *next = new QToolButton(panel);
  (*next)->setObjectName(name + QStringLiteral("Next"));
  (*next)->setAutoRaise(true);
  (*next)->setIcon(lineIconSet(LineIcon::chevronRight, kText, 16));
  // The previous-month chevron points back along the reading direction.
  const QPixmap back = lineIconPixmap(LineIcon::chevronRight, kText, 16).transformed(QTransform().scale(-1, 1));
  (*previous)->setIcon(QIcon(back));
  // The header's layout swaps its ends by itself when read from right to left, but pixmaps are not
  // mirrored, so the icons are exchanged by hand.
  if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
    (*previous)->setIcon(lineIconSet(LineIcon::chevronRight, kText, 16));
    (*next)->setIcon(QIcon(back));
  }
  // Plain arrows, so that a narrow calendar leaves its title the room; a title still wider than that room
  // wraps after its comma rather than being cut at both ends.
  for (QToolButton* arrow : {*previous, *next}) {
    arrow->setProperty("variant", QStringLiteral("icon"));
    arrow->setFixedSize(28, 28);
    arrow->setIconSize(QSize(16, 16));
  }
  header->setSpacing(2);
  *monthTitle = textLabel(QString(), 13, QFont::DemiBold, kText, panel);
  (*monthTitle)->setObjectName(name + QStringLiteral("Month"));
  (*monthTitle)->setAlignment(Qt::AlignCenter);
  (*monthTitle)->setWordWrap(true);
  header->addWidget(*previous);
  header->addWidget(*monthTitle, 1);
  header->addWidget(*next);
  column->addLayout(header);
  auto* names = new QHBoxLayout;
  names->setSpacing(0);
  // Sunday comes first, as leadingBlanks() counts. Equal stretch and no spacing keep each name
  // over its column of days, and the layout mirrors the names just as dayRect() mirrors the cells.
  for (const char* day : {"su", "mo", "tu", "we", "th", "fr", "sa"}) {
    QLabel* label = textLabel(salesHistoryLabel(QStringLiteral("weekday_") + QLatin1String(day)), 11, QFont::Normal,
                              kMuted, panel);
    label->setObjectName(QStringLiteral("salesHistoryWeekday"));
    label->setAlignment(Qt::AlignCenter);
    names->addWidget(label, 1);
  }
  column->addLayout(names);
  // The calendar was made without a parent; from here on the panel owns it.
  calendar->setParent(panel);
  column->addWidget(calendar);
  column->addStretch(1);
  return panel;
}

}  // namespace

// Each calendar opens on the month of its own end of the current range, so the two may show the
// same month.
SalesHistoryPeriodDialog::SalesHistoryPeriodDialog(const HistoryDateRange& current, PosBlurredDialogShell* shell,
                                                   int windowWidth, QWidget* parent)
    : QWidget(parent), shell_(shell), start_(current.start), end_(current.end),
      startMonth_(firstOfMonth(current.start)), endMonth_(firstOfMonth(current.end)) {
  setObjectName(QStringLiteral("salesHistoryPeriodDialog"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("QWidget#salesHistoryPeriodDialog { background: white; border-radius: 4px; }"));
  // A window of 1200 pixels gives the full 920, one of 400 gives 352, and one of 300 stays at 280
  // although the margins no longer fit.
  const int width = std::max(280, std::min(kMaxWidth, windowWidth - 2 * kEdge));
  setFixedWidth(width);
  // Set before placePanels() reads it. A window of 840 pixels is the narrowest with the predefined
  // periods at the side: 840 - 48 - 32 = 760.
  predefinedBelow_ = width - 2 * kPadding < kWideFrom;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(12);
  QLabel* title = textLabel(salesHistoryLabel(QStringLiteral("period_title")), 16, QFont::DemiBold, kText, this);
  title->setObjectName(QStringLiteral("salesHistoryPeriodTitle"));
  column->addWidget(title);
  range_ = textLabel(QString(), 13, QFont::DemiBold, kAccent, this);
  range_->setObjectName(QStringLiteral("salesHistoryPeriodRange"));
  range_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px;")
                            .arg(kAccent.name(), kAccentLight.name()));
  // The alignment keeps the label as wide as its text; without it the tinted background would
  // stretch across the dialog.
  column->addWidget(range_, 0, Qt::AlignLeading);

  startCalendar_ = new SalesHistoryMonthCalendar;
  endCalendar_ = new SalesHistoryMonthCalendar;
  QToolButton* startPrevious = nullptr;
  QToolButton* startNext = nullptr;
  QToolButton* endPrevious = nullptr;
  QToolButton* endNext = nullptr;
  // The arrow pointers are null until monthPanel() sets them, so the connections have to follow
  // both calls.
  startPanel_ = monthPanel(QStringLiteral("salesHistoryPeriodStart"), salesHistoryLabel(QStringLiteral("period_start")),
                           startCalendar_, &startTitle_, &startPrevious, &startNext, this);
  endPanel_ = monthPanel(QStringLiteral("salesHistoryPeriodEnd"), salesHistoryLabel(QStringLiteral("period_end")),
                         endCalendar_, &endTitle_, &endPrevious, &endNext, this);
  connect(startCalendar_, &SalesHistoryMonthCalendar::dayChosen, this, [this](const QDate& d) { selectStart(d); });
  connect(endCalendar_, &SalesHistoryMonthCalendar::dayChosen, this, [this](const QDate& d) { selectEnd(d); });
  connect(startPrevious, &QToolButton::clicked, this, [this] { moveStartMonth(-1); });
  connect(startNext, &QToolButton::clicked, this, [this] { moveStartMonth(1); });
  connect(endPrevious, &QToolButton::clicked, this, [this] { moveEndMonth(-1); });
  connect(endNext, &QToolButton::clicked, this, [this] { moveEndMonth(1); });

  predefinedPanel_ = new QWidget(this);
  predefinedPanel_->setObjectName(QStringLiteral("salesHistoryPeriodPredefined"));
  auto* predefined = new QVBoxLayout(predefinedPanel_);
  predefined->setContentsMargins(0, 0, 0, 0);
  predefined->setSpacing(8);
  predefined->addWidget(
      textLabel(salesHistoryLabel(QStringLiteral("period_predefined")), 13, QFont::DemiBold, kText, predefinedPanel_));
  auto* flow = new PosFlowLayout(nullptr, 8);
  for (const HistoryPredefinedPeriod period : kHistoryPredefinedPeriods) {
    auto* button = new QPushButton(salesHistoryLabel(historyPredefinedKey(period)), predefinedPanel_);
    button->setObjectName(QStringLiteral("salesHistoryPreset_") + historyPredefinedKey(period));
    // Two buttons of 84 pixels fit into the side panel's 190 with 22 to spare for the gap between
    // them.
    button->setFixedSize(84, 34);
    QFont font = button->font();
    font.setPixelSize(11);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // The colours repeat kText and kAccent as literals, so a change of those constants has to be
    // made here too.
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #333333; border: 1px solid #DCDCDC; "
                                         "border-radius: 2px; padding: 0 2px; } "
                                         "QPushButton:hover { border-color: #00A1E4; }"));
    // The period is captured by value, since the loop variable is gone when the click comes.
    connect(button, &QPushButton::clicked, this, [this, period] { applyPredefined(period); });
    flow->addWidget(button);
  }
  predefined->addLayout(flow);
  predefined->addStretch(1);

  body_ = new QGridLayout;
  body_->setHorizontalSpacing(12);
  body_->setVerticalSpacing(12);
  column->addLayout(body_);
  // All three panels and the grid have to exist by now.
  placePanels();

  auto* footer = new QHBoxLayout;
  footer->setSpacing(12);
  footer->addStretch(1);
  // The buttons' handlers look at the shell through a guarded pointer, which turns null if the
  // shell is destroyed before a click arrives.
  QPointer<PosBlurredDialogShell> dialog(shell);
  QToolButton* ok = footerTile(QStringLiteral("salesHistoryPeriodOk"), LineIcon::check, kOkGreen,
                               orvo::tr(QStringLiteral("common.ok")), this);
  connect(ok, &QToolButton::clicked, this, [this, dialog] {
    if (dialog) dialog->finish(chosen());
  });
  QToolButton* cancel = footerTile(QStringLiteral("salesHistoryPeriodCancel"), LineIcon::close, kCancelRed,
                                   orvo::tr(QStringLiteral("common.cancel")), this);
  connect(cancel, &QToolButton::clicked, this, [dialog] {
    // An empty value carries no range, which sets Cancel apart from OK even when the days were not
    // changed.
    if (dialog) dialog->finish(std::any());
  });
  footer->addWidget(ok);
  footer->addWidget(cancel);
  column->addLayout(footer);
  // Titles, range label and calendars are still blank up to here, so this must come after all of
  // them are made.
  refresh();
}

void SalesHistoryPeriodDialog::placePanels() {
  // On the first run the panels are in no cell yet. Later runs take them out before adding them
  // again, or a panel would be held by two cells; removal neither hides nor deletes it.
  if (placed_) {
    body_->removeWidget(startPanel_);
    body_->removeWidget(endPanel_);
    body_->removeWidget(predefinedPanel_);
  }
  placed_ = true;
  body_->addWidget(startPanel_, 0, 0);
  body_->addWidget(endPanel_, 0, 1);
  if (predefinedBelow_) {
    // A fixed width sets both the minimum and the maximum, so both are lifted before the panel
    // spans the two calendar columns in the second row.
    predefinedPanel_->setMinimumWidth(0);
    predefinedPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    body_->addWidget(predefinedPanel_, 1, 0, 1, 2);
    body_->setColumnStretch(2, 0);
  } else {
    // At the full 920 pixels this leaves 888 - 190 - 24 = 674 for the two calendars, 337 each.
    predefinedPanel_->setFixedWidth(kPredefinedWidth);
    body_->addWidget(predefinedPanel_, 0, 2, Qt::AlignTop);
  }
  body_->setColumnStretch(0, 1);
  body_->setColumnStretch(1, 1);
}

void SalesHistoryPeriodDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool below = width() - 2 * kPadding < kWideFrom;
  // The panels move only when the width crosses the limit; other resizes leave the grid alone.
  if (below == predefinedBelow_) return;
  predefinedBelow_ = below;
  placePanels();
}

QString SalesHistoryPeriodDialog::rangeLabel() const { return historyRangeLabel({start_, end_}); }

// A start after the end pulls the end along, so the range never runs backwards: with 5 to 10
// chosen, picking 12 gives 12 to 12. The end calendar stays on its month, even if the end has
// moved out of it.
void SalesHistoryPeriodDialog::selectStart(const QDate& day) {
  start_ = day;
  if (end_ < start_) end_ = start_;
  refresh();
}

// The mirror of selectStart(): with 5 to 10 chosen, an end of 3 gives 3 to 3.
void SalesHistoryPeriodDialog::selectEnd(const QDate& day) {
  end_ = day;
  if (start_ > end_) start_ = end_;
  refresh();
}

// Today is read at the click, not when the dialog opened, so a dialog left open past midnight uses
// the new day. Both calendars turn to the months of the new range, unlike after a click on a
// single day.
void SalesHistoryPeriodDialog::applyPredefined(HistoryPredefinedPeriod period) {
  const HistoryDateRange range = historyPredefinedRange(period, historyToday());
  start_ = range.start;
  end_ = range.end;
  startMonth_ = firstOfMonth(start_);
  endMonth_ = firstOfMonth(end_);
  refresh();
}

// Turning the page changes only what is on view; the chosen days stay. The month is held as its
// first day, so addMonths() never has to shorten it to fit a shorter month.
void SalesHistoryPeriodDialog::moveStartMonth(int months) {
  startMonth_ = startMonth_.addMonths(months);
  refresh();
}

void SalesHistoryPeriodDialog::moveEndMonth(int months) {
  endMonth_ = endMonth_.addMonths(months);
  refresh();
}

// Rewrites everything shown from the four dates, so each handler only has to set its dates and
// call this. Both calendars get the same range but each its own selected day, the start in one and
// the end in the other.
void SalesHistoryPeriodDialog::refresh() {
  range_->setText(rangeLabel());
  startTitle_->setText(monthTitle(startMonth_));
  endTitle_->setText(monthTitle(endMonth_));
  startCalendar_->showMonth(startMonth_, start_, start_, end_);
  endCalendar_->showMonth(endMonth_, end_, start_, end_);
}

// The range is taken by value because a coroutine may outlive the caller's variable. Without a
// context window the width is taken as 920 + 48 = 968, which gives the dialog its full width.
QCoro::Task<std::optional<HistoryDateRange>> showSalesHistoryPeriodDialog(const QWidget* context,
                                                                          HistoryDateRange current) {
  // The dialog works with whole days only.
  const int windowWidth = context && context->window() ? context->window()->width() : kMaxWidth + 2 * kEdge;
  // Everything is captured by value, so the builder doesn't depend on this call's locals when the
  // shell runs it.
  PosDialogBuilder builder = [current, windowWidth](PosBlurredDialogShell& dialog) -> QWidget* {
    return new SalesHistoryPeriodDialog(current, &dialog, windowWidth);
  };
  auto shown = showPosBlurredDialog<HistoryDateRange>(context, std::move(builder));
  co_return co_await std::move(shown);
}

}  // namespace orvo
