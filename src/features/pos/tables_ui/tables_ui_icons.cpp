#include "features/pos/tables_ui/tables_ui_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

#include "features/pos/widgets/pos_icons.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {

namespace {

QPainterPath bellPath() {
  QPainterPath bell;
  bell.moveTo(5, 17);
  bell.lineTo(6.5, 15);
  bell.lineTo(6.5, 10.5);
  bell.cubicTo(6.5, 6.8, 9, 4.5, 12, 4.5);
  bell.cubicTo(15, 4.5, 17.5, 6.8, 17.5, 10.5);
  bell.lineTo(17.5, 15);
  bell.lineTo(19, 17);
  bell.closeSubpath();
  return bell;
}

void personHead(QPainter& p, double cx) { p.drawEllipse(QPointF(cx, 8), 3.6, 3.6); }
void personBody(QPainter& p, double left, double width) { p.drawArc(QRectF(left, 14, width, 12), 0, 180 * 16); }

// Every icon on a 24 × 24 grid with a 1.8 stroke.
void draw(QPainter& p, TablesIcon icon, const QColor& color) {
  p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case TablesIcon::check:
      p.drawPolyline(QPolygonF({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}));
      break;
    case TablesIcon::clock:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawPolyline(QPolygonF({{12, 7}, {12, 12}, {15.5, 14}}));
      break;
    case TablesIcon::personPlus:
      personHead(p, 9.5);
      personBody(p, 2.5, 14);
      p.drawLine(QPointF(19, 7), QPointF(19, 13));
      p.drawLine(QPointF(16, 10), QPointF(22, 10));
      break;
    case TablesIcon::personMinus:
      personHead(p, 9.5);
      personBody(p, 2.5, 14);
      p.drawLine(QPointF(16, 10), QPointF(22, 10));
      break;
    case TablesIcon::bell:
    case TablesIcon::bellRing:
      p.drawPath(bellPath());
      p.drawArc(QRectF(10, 16.5, 4, 4), 180 * 16, 180 * 16);
      if (icon == TablesIcon::bellRing) {
        p.drawArc(QRectF(1.5, 5, 6, 9), 100 * 16, 70 * 16);
        p.drawArc(QRectF(16.5, 5, 6, 9), 10 * 16, 70 * 16);
      }
      break;
    case TablesIcon::conciergeBell:
      p.drawArc(QRectF(4.5, 8, 15, 15), 0, 180 * 16);
      p.drawLine(QPointF(3, 16), QPointF(21, 16));
      p.drawLine(QPointF(3, 19.5), QPointF(21, 19.5));
      p.drawLine(QPointF(12, 5), QPointF(12, 8));
      p.drawLine(QPointF(10, 5), QPointF(14, 5));
      break;
    case TablesIcon::restaurantMenu:
      p.drawRoundedRect(QRectF(5, 3, 14, 18), 1.5, 1.5);
      p.drawLine(QPointF(10, 7), QPointF(10, 17));
      p.drawLine(QPointF(8.5, 7), QPointF(8.5, 10));
      p.drawLine(QPointF(11.5, 7), QPointF(11.5, 10));
      p.drawLine(QPointF(15, 7), QPointF(15, 17));
      p.drawArc(QRectF(13, 7, 4, 6), 90 * 16, 180 * 16);
      break;
    case TablesIcon::formList:
      p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
      p.drawLine(QPointF(8, 8), QPointF(16, 8));
      p.drawLine(QPointF(8, 12), QPointF(16, 12));
      p.drawLine(QPointF(8, 16), QPointF(13, 16));
      break;
    default:  // drawn by the selling screen's set (see paintTablesIcon)
      break;
  }
}

// The icons the selling screen already draws come from its set, so a table, a printer or a person looks
// the same everywhere on the till.
std::optional<PosIcon> sellingScreenIcon(TablesIcon icon) {
  switch (icon) {
    case TablesIcon::refresh: return PosIcon::refresh;
    case TablesIcon::close: return PosIcon::close;
    case TablesIcon::printer: return PosIcon::printer;
    case TablesIcon::table: return PosIcon::table;
    case TablesIcon::restaurant: return PosIcon::restaurant;
    case TablesIcon::shoppingBag: return PosIcon::shoppingBag;
    case TablesIcon::deliveryTruck: return PosIcon::deliveryTruck;
    case TablesIcon::parcelBox: return PosIcon::parcelBox;
    case TablesIcon::receipt: return PosIcon::receipt;
    case TablesIcon::person: return PosIcon::person;
    case TablesIcon::edit: return PosIcon::edit;
    case TablesIcon::search: return PosIcon::search;
    default: return std::nullopt;
  }
}

}  // namespace

void paintTablesIcon(QPainter& painter, TablesIcon icon, const QRectF& box, const QColor& color) {
  if (const std::optional<PosIcon> shared = sellingScreenIcon(icon)) {
    paintPosIcon(painter, *shared, box, color);
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  draw(painter, icon, color);
  painter.restore();
}

QPixmap tablesIconPixmap(TablesIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintTablesIcon(painter, icon, QRectF(0, 0, size, size), color);
  return pixmap;
}

TablesIconLabel::TablesIconLabel(TablesIcon icon, const QColor& color, int size, QWidget* parent)
    : QLabel(parent), icon_(icon), color_(color), size_(size) {
  setFixedSize(size, size);
  render();
}

void TablesIconLabel::setIcon(TablesIcon icon) {
  if (icon_ == icon) return;
  icon_ = icon;
  render();
}

void TablesIconLabel::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  render();
}

void TablesIconLabel::render() { setPixmap(tablesIconPixmap(icon_, color_, size_, devicePixelRatioF() > 1 ? devicePixelRatioF() : 2.0)); }

TablesIconButton::TablesIconButton(TablesIcon icon, const QColor& color, int iconSize, int side, QWidget* parent)
    : QToolButton(parent), icon_(icon), color_(color), size_(iconSize) {
  setProperty("variant", QStringLiteral("icon"));
  setFixedSize(side, side);
  setIconSize(QSize(iconSize, iconSize));
  setCursor(Qt::PointingHandCursor);
  spinner_ = BusySpinner::centredIn(this, iconSize - 2, color, 2.0);
  spinner_->hide();
  render();
}

void TablesIconButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  setEnabled(!busy);
  spinner_->setVisible(busy);
  render();
}

void TablesIconButton::setIconColor(const QColor& color) {
  color_ = color;
  spinner_->setColor(color);
  render();
}

void TablesIconButton::setLineIcon(TablesIcon icon) {
  icon_ = icon;
  render();
}

void TablesIconButton::render() {
  if (busy_) {
    setIcon(QIcon());
    return;
  }
  setIcon(QIcon(tablesIconPixmap(icon_, color_, size_)));
}

}  // namespace orvo
