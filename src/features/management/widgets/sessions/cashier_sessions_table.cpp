/*
 * Shows cashier sessions in a grid whose status and action cells are drawn by a delegate instead
 * of being built from widgets. SessionRowsSource supplies the cell texts and sort values, while
 * the delegate asks CashierSessionsTable for the session at a display row. actionPlaces() gives
 * the button rectangles to painting, to clicks and to actionRect(), so the three agree on where a
 * button is. A click on a button ends in trigger(), which calls the view or print callback. The
 * busy ring on a print button follows printingId_ and is turned by a timer.
 */
#include "features/management/widgets/sessions/cashier_sessions_table.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QTimer>

#include <cmath>

#include "core/localization/labels.h"
#include "features/management/widgets/shared/management_painted_cells.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/pos/transactions/pos_transactions_types.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {
namespace {

const QString kNoTime = QStringLiteral("—");

const ManagementColumnDef kSessionColumns[] = {
    {"session", 90, false, true}, {"status", 90, true, true},   {"opened", 160, false, true},
    {"closed", 160, false, true}, {"actions", 120, true, false},
};

// Sorting cannot use the shown times: as text "2 Jan 2025" comes before "3 Dec 2024". Times are
// therefore given as milliseconds since the epoch and session numbers without their "#". The
// status falls through to its shown text, so it sorts by the translated word.
QString sessionSortValue(const CashierSession& session, const QString& columnId) {
  const auto instant = [](const std::optional<QDateTime>& at) {
    return at && at->isValid() ? QString::number(at->toMSecsSinceEpoch()) : kNoTime;
  };
  if (columnId == u"session") {
    const qint64 number = session.numericId();
    return number > 0 ? QString::number(number) : session.id;
  }
  if (columnId == u"opened") return instant(session.openedAt);
  // An open session counts as having no closing time here even if its record carries one, as it
  // does in the shown text.
  if (columnId == u"closed") return session.isOpen() ? kNoTime : instant(session.closedAt);
  return cashierSessionCellValue(session, columnId);
}

class SessionRowsSource final : public ManagementTableSource {
public:
  explicit SessionRowsSource(QList<CashierSession> sessions) : sessions_(std::move(sessions)) {}
  int rowCount() const override { return static_cast<int>(sessions_.size()); }
  QString rowKey(int row) const override { return sessions_[row].id; }
  QString cellText(int row, const QString& columnId) const override {
    return cashierSessionCellValue(sessions_[row], columnId);
  }
  QString sortText(int row, const QString& columnId) const override {
    return sessionSortValue(sessions_[row], columnId);
  }

private:
  QList<CashierSession> sessions_;
};

// Used both to paint the button labels and to measure them in actionPlaces(). The two have to stay
// the same font, or the labels no longer fit the boxes computed for them.
QFont buttonFont() {
  QFont font;
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  return font;
}

QString actionLabel(CashierSessionAction action) {
  return orvo::tr(action == CashierSessionAction::view ? QStringLiteral("management.cashier_sessions.view")
                                                       : QStringLiteral("management.cashier_sessions.print"));
}

// Paints the status badge and the two buttons; a click on a button acts (a busy print does nothing).
class SessionCellDelegate final : public ManagementCellDelegate {
public:
  SessionCellDelegate(ManagementTable* table, CashierSessionsTable* owner)
      : ManagementCellDelegate(table), table_(table), owner_(owner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString column = table_->model()->columns().value(index.column()).id;
    const CashierSession* session = owner_->sessionAtDisplayRow(index.row());
    // The remaining columns, and a row without a session, are drawn as ordinary text cells.
    if ((column != u"status" && column != u"actions") || !session) {
      ManagementCellDelegate::paint(painter, option, index);
      return;
    }
    // The frame (background, separators, selection) as every cell draws it, without the text.
    paintManagementCellFrame(painter, table_, option, index, ManagementTableStyle::of(table_));
    const QRect cell = paintedCellRect(option.rect);
    painter->save();
    painter->setClipRect(cell);
    painter->setRenderHint(QPainter::Antialiasing);
    if (column == u"status") {
      paintStatus(painter, cell, *session);
    } else {
      paintActions(painter, cell, *session);
    }
    painter->restore();
  }

  // Only a left release over a button is handled; returning false leaves other events to the view.
  // The hit test uses the same cell rectangle and the same actionPlaces() as paint(), so a change
  // to one has to be made to the other.
  bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    if (table_->model()->columns().value(index.column()).id != u"actions") return false;
    const CashierSession* session = owner_->sessionAtDisplayRow(index.row());
    if (!session) return false;
    const QRect cell = paintedCellRect(option.rect);
    for (const auto& [action, place] : owner_->actionPlaces(cell)) {
      if (!place.contains(mouse->position().toPoint())) continue;
      // The pointer leads into the owner's list, and the callback may call setSessions() and
      // replace that list. The copy keeps the session valid until the callback returns.
      const CashierSession copy = *session;
      owner_->trigger(action, copy);
      return true;
    }
    return false;
  }

private:
  void paintStatus(QPainter* painter, const QRect& cell, const CashierSession& session) const {
    const bool open = session.isOpen();
    const QString text = cashierSessionCellValue(session, QStringLiteral("status"));
    const QFont font = buttonFont();
    const QFontMetrics metrics(font);
    // The badge is the text plus 16, but leaves at least 4 of the cell free. In a cell 90 wide a
    // text of 40 gives min(86, 56) = 56, starting 17 in; a text of 100 gives 86 and is elided to
    // 82.
    const int width = std::min(cell.width() - 4, metrics.horizontalAdvance(text) + 16);
    const int height = metrics.height() + 4;
    const QRect badge(cell.x() + (cell.width() - width) / 2, cell.y() + (cell.height() - height) / 2, width, height);
    QPainterPath path;
    path.addRoundedRect(QRectF(badge), 10, 10);
    painter->fillPath(path, open ? QColor(0xE8, 0xF5, 0xE9) : QColor(0xED, 0xED, 0xED));
    painter->setFont(font);
    painter->setPen(open ? QColor(0x2E, 0x7D, 0x32) : QColor(0x77, 0x77, 0x77));
    painter->drawText(badge, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, badge.width() - 4));
  }

  void paintActions(QPainter* painter, const QRect& cell, const CashierSession& session) const {
    const QFont font = buttonFont();
    painter->setFont(font);
    for (const auto& [action, place] : owner_->actionPlaces(cell)) {
      const bool primary = action == CashierSessionAction::print;
      // Moved in by half a pixel so that the outline, 1 wide and centred on the path, covers whole
      // pixels and stays inside the place.
      const QRectF box = QRectF(place).adjusted(0.5, 0.5, -0.5, -0.5);
      QPainterPath path;
      path.addRoundedRect(box, 3, 3);
      painter->fillPath(path, primary ? QColor(0xE8, 0xF4, 0xFC) : QColor(Qt::white));
      const QColor accent = primary ? QColor(0x00, 0xA1, 0xE4) : QColor(0x77, 0x77, 0x77);
      painter->setPen(QPen(primary ? accent : QColor(0xDC, 0xDC, 0xDC), 1));
      painter->drawPath(path);
      // The ring replaces only the label; the box keeps its size, so the buttons do not shift when
      // a print starts or ends.
      if (primary && owner_->isPrinting(session.id)) {
        const QRectF ring(box.center().x() - 6, box.center().y() - 6, 12, 12);
        painter->setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise. The minus makes the ring turn
        // clockwise, and 270 degrees leave a quarter of it open.
        painter->drawArc(ring, static_cast<int>(-owner_->spinnerAngle() * 16), 270 * 16);
        continue;
      }
      painter->setPen(accent);
      painter->drawText(place, Qt::AlignCenter, actionLabel(action));
    }
  }

  ManagementTable* table_;
  CashierSessionsTable* owner_;
};

}  // namespace

QString cashierSessionNumber(const CashierSession& session) {
  const qint64 number = session.numericId();
  return QStringLiteral("#") + (number > 0 ? QString::number(number) : session.id);
}

QString cashierSessionTime(const std::optional<QDateTime>& at) {
  if (!at || !at->isValid()) return kNoTime;
  return managementLocalTime(*at);
}

QString cashierSessionCellValue(const CashierSession& session, const QString& columnId) {
  if (columnId == u"session") return cashierSessionNumber(session);
  if (columnId == u"status") {
    return orvo::tr(session.isOpen() ? QStringLiteral("management.cashier_sessions.status_open")
                                     : QStringLiteral("management.cashier_sessions.status_closed"));
  }
  if (columnId == u"opened") return cashierSessionTime(session.openedAt);
  if (columnId == u"closed") return session.isOpen() ? kNoTime : cashierSessionTime(session.closedAt);
  // The actions column ends here: it has no text, as its buttons are painted by the delegate.
  return QString();
}

QList<ManagementTableColumn> cashierSessionColumns() {
  return managementColumnsFrom(QStringLiteral("cashier_sessions"), kSessionColumns);
}

std::shared_ptr<ManagementTableSource> makeCashierSessionRows(QList<CashierSession> sessions) {
  return std::make_shared<SessionRowsSource>(std::move(sessions));
}

CashierSessionsTable::CashierSessionsTable(Action view, Action print, QWidget* parent)
    : QWidget(parent), view_(std::move(view)), print_(std::move(print)), spinner_(new QTimer(this)) {
  setObjectName(QStringLiteral("cashierSessionsTable"));
  table_ = fillWithManagementGrid(this, QStringLiteral("cashierSessionsGrid"), cashierSessionColumns());
  table_->view()->setItemDelegate(new SessionCellDelegate(table_, this));
  connect(table_, &ManagementTable::rowClicked, this, &CashierSessionsTable::selected);
  spinner_->setInterval(40);
  connect(spinner_, &QTimer::timeout, this, [this] {
    // 18 degrees every 40 ms make a full turn in 20 steps, or 800 ms; fmod keeps the angle below
    // 360.
    spinnerAngle_ = std::fmod(spinnerAngle_ + 18, 360.0);
    table_->view()->viewport()->update();
  });
  table_->setSource(makeCashierSessionRows({}));
}

// sessions_ and the grid's source have to hold the same list in the same order:
// sessionAtDisplayRow() takes a row number from the grid's model and uses it as an index into
// sessions_.
void CashierSessionsTable::setSessions(QList<CashierSession> sessions) {
  sessions_ = std::move(sessions);
  table_->setSource(makeCashierSessionRows(sessions_));
}

void CashierSessionsTable::setPrintAllowed(bool allowed) {
  if (printAllowed_ == allowed) return;
  printAllowed_ = allowed;
  // A repaint is enough, since painting and clicks both compute the buttons anew from
  // printAllowed_.
  table_->view()->viewport()->update();
}

void CashierSessionsTable::setPrintingId(const QString& sessionId) {
  printingId_ = sessionId;
  if (printingId_.isEmpty()) {
    spinner_->stop();
  } else if (!spinner_->isActive()) {
    spinner_->start();
  }
  // Needed after stopping too: no further tick comes to replace the ring with the label.
  table_->view()->viewport()->update();
}

void CashierSessionsTable::setSelectedId(const QString& sessionId) { table_->setSelectedKey(sessionId); }

void CashierSessionsTable::setFooter(QWidget* footer) { table_->setTrailing(footer); }

// Sorting can make the display row differ from the position in sessions_, so the model translates
// it first. The result is null for a row outside the list, and otherwise points into sessions_ and
// holds only until the next setSessions().
const CashierSession* CashierSessionsTable::sessionAtDisplayRow(int displayRow) const {
  const int row = table_->model()->sourceRow(displayRow);
  return row < 0 || row >= sessions_.size() ? nullptr : &sessions_[row];
}

// The buttons are centred as a group, each as wide as its translated label plus 18, with 4 between
// them. Labels of 30 and 34 give 48 and 52, so 104 in total; in a cell 120 wide the first starts
// at 8 and the second at 60. Without print allowed, view alone starts at 36.
QList<QPair<CashierSessionAction, QRect>> CashierSessionsTable::actionPlaces(const QRect& cell) const {
  const QFontMetrics metrics(buttonFont());
  QList<CashierSessionAction> actions{CashierSessionAction::view};
  if (printAllowed_) actions << CashierSessionAction::print;
  QList<int> widths;
  int total = 0;
  for (CashierSessionAction action : actions) {
    widths << metrics.horizontalAdvance(actionLabel(action)) + 18;
    total += widths.last();
  }
  // The gaps are one fewer than the buttons, so a single button adds none.
  total += (static_cast<int>(actions.size()) - 1) * 4;
  const int height = metrics.height() + 6;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  int offset = (cell.width() - total) / 2;
  QList<QPair<CashierSessionAction, QRect>> places;
  for (int i = 0; i < actions.size(); ++i) {
    places.append({actions[i], cellStartPlace(cell, offset, widths[i], height, rtl)});
    offset += widths[i] + 4;
  }
  return places;
}

QRect CashierSessionsTable::actionRect(const QString& sessionId, CashierSessionAction action) const {
  QRect cell;
  if (managementCellRect(table_, sessionId, QStringLiteral("actions"), &cell) < 0) return {};
  for (const auto& [which, place] : actionPlaces(cell)) {
    if (which == action) return place;
  }
  // Also reached for the print button while printing is not allowed, since actionPlaces() then has
  // no place for it.
  return {};
}

void CashierSessionsTable::trigger(CashierSessionAction action, const CashierSession& session) {
  if (action == CashierSessionAction::view) {
    if (view_) view_(session);
    return;
  }
  // Checked here as well as in the painting, because trigger() is public and a busy button keeps
  // its place and still receives clicks. Only a repeat for the session being printed is dropped; a
  // print for another session goes on to the callback.
  if (!printAllowed_ || isPrinting(session.id)) return;
  if (print_) print_(session);
}

}  // namespace orvo
