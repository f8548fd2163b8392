#include "features/pos/tables_ui/tables_ui_icons.h"

#include <QPainter>
#include <QPainterPath>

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
    case TablesIcon::refresh: {
      p.drawArc(QRectF(4.5, 4.5, 15, 15), 40 * 16, 280 * 16);
      p.setBrush(color);
      p.drawPolygon(QPolygonF({{19.8, 3.5}, {19.8, 9.2}, {14.2, 8.6}}));
      break;
    }
    case TablesIcon::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case TablesIcon::check:
      p.drawPolyline(QPolygonF({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}));
      break;
    case TablesIcon::clock:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawPolyline(QPolygonF({{12, 7}, {12, 12}, {15.5, 14}}));
      break;
    case TablesIcon::printer:
      p.drawRect(QRectF(7, 3.5, 10, 5));
      p.drawRoundedRect(QRectF(3.5, 8.5, 17, 8), 1.5, 1.5);
      p.drawRect(QRectF(7, 13.5, 10, 7));
      break;
    case TablesIcon::table:
      p.drawRoundedRect(QRectF(3, 7, 18, 3.5), 1, 1);
      p.drawLine(QPointF(6, 10.5), QPointF(6, 19.5));
      p.drawLine(QPointF(18, 10.5), QPointF(18, 19.5));
      p.drawLine(QPointF(6, 15), QPointF(18, 15));
      break;
    case TablesIcon::restaurant:
      // A fork on the left, a knife on the right.
      p.drawLine(QPointF(7, 3.5), QPointF(7, 20.5));
      p.drawLine(QPointF(4.5, 3.5), QPointF(4.5, 8));
      p.drawLine(QPointF(9.5, 3.5), QPointF(9.5, 8));
      p.drawArc(QRectF(4.5, 5.5, 5, 5), 180 * 16, 180 * 16);
      {
        QPainterPath knife;
        knife.moveTo(17, 20.5);
        knife.lineTo(17, 3.5);
        knife.cubicTo(14.5, 5, 14, 9, 14.5, 12.5);
        knife.lineTo(17, 12.5);
        p.drawPath(knife);
      }
      break;
    case TablesIcon::shoppingBag:
      p.drawRoundedRect(QRectF(4.5, 8, 15, 12.5), 1.5, 1.5);
      p.drawArc(QRectF(8.5, 3.5, 7, 8), 0, 180 * 16);
      break;
    case TablesIcon::deliveryTruck:
      p.drawRect(QRectF(2.5, 6, 11, 10));
      p.drawPolyline(QPolygonF({{13.5, 9}, {17.5, 9}, {21, 12.5}, {21, 16}, {13.5, 16}}));
      p.drawEllipse(QPointF(7, 17.5), 2, 2);
      p.drawEllipse(QPointF(17, 17.5), 2, 2);
      break;
    case TablesIcon::parcelBox:
      p.drawPolygon(QPolygonF({{12, 3}, {20.5, 7.5}, {20.5, 16.5}, {12, 21}, {3.5, 16.5}, {3.5, 7.5}}));
      p.drawPolyline(QPolygonF({{3.5, 7.5}, {12, 12}, {20.5, 7.5}}));
      p.drawLine(QPointF(12, 12), QPointF(12, 21));
      break;
    case TablesIcon::receipt: {
      QPainterPath paper;
      paper.moveTo(5.5, 3);
      paper.lineTo(18.5, 3);
      paper.lineTo(18.5, 21);
      for (int i = 0; i < 4; ++i) {
        paper.lineTo(17 - i * 3.25, 19.5);
        paper.lineTo(15.5 - i * 3.25, 21);
      }
      paper.lineTo(5.5, 21);
      paper.closeSubpath();
      p.drawPath(paper);
      p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
      p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
      p.drawLine(QPointF(8.5, 16), QPointF(13, 16));
      break;
    }
    case TablesIcon::person:
      personHead(p, 12);
      personBody(p, 4.5, 15);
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
    case TablesIcon::edit: {
      QPainterPath pencil;
      pencil.moveTo(4, 20);
      pencil.lineTo(5, 15.5);
      pencil.lineTo(16, 4.5);
      pencil.lineTo(19.5, 8);
      pencil.lineTo(8.5, 19);
      pencil.closeSubpath();
      p.drawPath(pencil);
      p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
      break;
    }
    case TablesIcon::search:
      p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
      p.drawLine(QPointF(15, 15), QPointF(20, 20));
      break;
    case TablesIcon::formList:
      p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
      p.drawLine(QPointF(8, 8), QPointF(16, 8));
      p.drawLine(QPointF(8, 12), QPointF(16, 12));
      p.drawLine(QPointF(8, 16), QPointF(13, 16));
      break;
  }
}

}  // namespace

void paintTablesIcon(QPainter& painter, TablesIcon icon, const QRectF& box, const QColor& color) {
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
