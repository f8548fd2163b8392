#include "platform/ui/line_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvo {

namespace {

// Every icon is drawn on a 24 × 24 grid.
void draw(QPainter& p, LineIcon icon, const QColor& color) {
  QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case LineIcon::storefront: {
      QPainterPath awning;
      awning.moveTo(3, 9);
      awning.lineTo(4.5, 4);
      awning.lineTo(19.5, 4);
      awning.lineTo(21, 9);
      awning.closeSubpath();
      p.drawPath(awning);
      for (int i = 0; i < 3; ++i) p.drawArc(QRectF(3 + i * 6, 6, 6, 6), 180 * 16, 180 * 16);
      p.drawLine(QPointF(4.5, 11), QPointF(4.5, 20));
      p.drawLine(QPointF(19.5, 11), QPointF(19.5, 20));
      p.drawLine(QPointF(3.5, 20), QPointF(20.5, 20));
      p.drawRect(QRectF(9.5, 14, 5, 6));
      break;
    }
    case LineIcon::mail:
      p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
      p.drawPolyline(QPolygonF({{3.5, 7}, {12, 13}, {20.5, 7}}));
      break;
    case LineIcon::lock:
      p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
      p.drawArc(QRectF(8, 3.5, 8, 12), 0, 180 * 16);
      p.drawLine(QPointF(8, 9.5), QPointF(8, 10.5));
      p.drawLine(QPointF(16, 9.5), QPointF(16, 10.5));
      p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
      break;
    case LineIcon::eye:
    case LineIcon::eyeOff: {
      QPainterPath eye;
      eye.moveTo(2.5, 12);
      eye.quadTo(12, 2.5, 21.5, 12);
      eye.quadTo(12, 21.5, 2.5, 12);
      p.drawPath(eye);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      if (icon == LineIcon::eyeOff) p.drawLine(QPointF(4, 4), QPointF(20, 20));
      break;
    }
    case LineIcon::globe:
    case LineIcon::language:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawEllipse(QRectF(8, 3, 8, 18));
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
      p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
      break;
    case LineIcon::server:
      p.drawRoundedRect(QRectF(3.5, 4, 17, 7), 1.5, 1.5);
      p.drawRoundedRect(QRectF(3.5, 13, 17, 7), 1.5, 1.5);
      p.drawPoint(QPointF(7, 7.5));
      p.drawPoint(QPointF(7, 16.5));
      break;
    case LineIcon::shield: {
      QPainterPath shield;
      shield.moveTo(12, 3);
      shield.lineTo(19.5, 6);
      shield.cubicTo(19.5, 13, 17, 18, 12, 21);
      shield.cubicTo(7, 18, 4.5, 13, 4.5, 6);
      shield.closeSubpath();
      p.drawPath(shield);
      p.drawPolyline(QPolygonF({{8.5, 12}, {11, 14.5}, {15.5, 9.5}}));
      break;
    }
    case LineIcon::sparkles: {
      auto star = [&p](QPointF c, qreal r) {
        QPainterPath s;
        s.moveTo(c.x(), c.y() - r);
        s.quadTo(c.x(), c.y(), c.x() + r, c.y());
        s.quadTo(c.x(), c.y(), c.x(), c.y() + r);
        s.quadTo(c.x(), c.y(), c.x() - r, c.y());
        s.quadTo(c.x(), c.y(), c.x(), c.y() - r);
        p.drawPath(s);
      };
      star({10, 13}, 7);
      star({18.5, 5.5}, 3);
      break;
    }
    case LineIcon::gridTiles:
      for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) p.drawRoundedRect(QRectF(4 + col * 9, 4 + row * 9, 7, 7), 1.5, 1.5);
      }
      break;
    case LineIcon::smartphone:
      p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.5, 2.5);
      p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
      break;
    case LineIcon::fuelPump:
      p.drawRoundedRect(QRectF(4, 3.5, 10, 17), 1.5, 1.5);
      p.drawRect(QRectF(6.5, 6, 5, 4));
      p.drawLine(QPointF(3, 20.5), QPointF(15, 20.5));
      p.drawPolyline(QPolygonF({{14, 9}, {17, 9}, {18.5, 11}, {18.5, 17}, {20, 17}, {20, 7}, {17.5, 4.5}}));
      break;
    case LineIcon::check:
      p.drawPolyline(QPolygonF({{5, 12.5}, {10, 17.5}, {19.5, 7}}));
      break;
    case LineIcon::chevronRight:
      p.drawPolyline(QPolygonF({{9.5, 6}, {15.5, 12}, {9.5, 18}}));
      break;
    case LineIcon::chevronDown:
      p.drawPolyline(QPolygonF({{6, 9.5}, {12, 15.5}, {18, 9.5}}));
      break;
    case LineIcon::arrowBack:
      p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
      p.drawPolyline(QPolygonF({{10.5, 6}, {4.5, 12}, {10.5, 18}}));
      break;
    case LineIcon::building:
      p.drawRect(QRectF(5, 3.5, 14, 17));
      for (int row = 0; row < 3; ++row) {
        p.drawPoint(QPointF(9, 7.5 + row * 4));
        p.drawPoint(QPointF(15, 7.5 + row * 4));
      }
      p.drawRect(QRectF(10.5, 16, 3, 4.5));
      break;
    case LineIcon::branch:
      p.drawPolyline(QPolygonF({{3.5, 10}, {12, 4}, {20.5, 10}}));
      p.drawRect(QRectF(5.5, 10, 13, 10.5));
      p.drawRect(QRectF(10, 14, 4, 6.5));
      break;
    case LineIcon::errorCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
      p.drawPoint(QPointF(12, 16.5));
      break;
    case LineIcon::infoCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      p.drawPoint(QPointF(12, 7.5));
      break;
    case LineIcon::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case LineIcon::plus:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case LineIcon::minus:
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case LineIcon::trash:
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawPolyline(QPolygonF({{9, 6.5}, {9, 4}, {15, 4}, {15, 6.5}}));
      p.drawPolyline(QPolygonF({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}}));
      p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
      p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
      break;
    case LineIcon::backspace: {
      QPainterPath key;
      key.moveTo(8.5, 5);
      key.lineTo(20.5, 5);
      key.lineTo(20.5, 19);
      key.lineTo(8.5, 19);
      key.lineTo(2.5, 12);
      key.closeSubpath();
      p.drawPath(key);
      p.drawLine(QPointF(11.5, 9), QPointF(17.5, 15));
      p.drawLine(QPointF(17.5, 9), QPointF(11.5, 15));
      break;
    }
    case LineIcon::enterKey:
      p.drawPolyline(QPolygonF({{19.5, 5}, {19.5, 14}, {5, 14}}));
      p.drawPolyline(QPolygonF({{9.5, 9.5}, {5, 14}, {9.5, 18.5}}));
      break;
    case LineIcon::calculator:
      p.drawRoundedRect(QRectF(5, 2.5, 14, 19), 2, 2);
      p.drawRect(QRectF(8, 5.5, 8, 3.5));
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) p.drawPoint(QPointF(8.5 + col * 3.5, 12 + row * 3.2));
      }
      break;
    case LineIcon::packageBox: {
      QPainterPath box;
      box.moveTo(12, 2.5);
      box.lineTo(20.5, 7);
      box.lineTo(20.5, 17);
      box.lineTo(12, 21.5);
      box.lineTo(3.5, 17);
      box.lineTo(3.5, 7);
      box.closeSubpath();
      p.drawPath(box);
      p.drawPolyline(QPolygonF({{3.5, 7}, {12, 11.5}, {20.5, 7}}));
      p.drawLine(QPointF(12, 11.5), QPointF(12, 21.5));
      p.drawLine(QPointF(7.75, 4.75), QPointF(16.25, 9.25));
      break;
    }
    case LineIcon::wallet:
    case LineIcon::walletCards:
      p.drawRoundedRect(QRectF(3, 6.5, 18, 14), 2.5, 2.5);
      p.drawPolyline(QPolygonF({{5, 6.5}, {16, 3}, {17, 6.5}}));
      p.drawRoundedRect(QRectF(14.5, 11, 6.5, 5), 1.5, 1.5);
      if (icon == LineIcon::walletCards) p.drawLine(QPointF(3, 10), QPointF(12, 10));
      break;
    case LineIcon::banknote:
      p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
      p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
      p.drawPoint(QPointF(6, 12));
      p.drawPoint(QPointF(18, 12));
      break;
    case LineIcon::creditCard:
      p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
      p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
      p.drawLine(QPointF(6, 15), QPointF(10, 15));
      break;
    case LineIcon::landmark:
      p.drawPolyline(QPolygonF({{3, 9}, {12, 3.5}, {21, 9}, {3, 9}}));
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(5.5 + i * 4.33, 11.5), QPointF(5.5 + i * 4.33, 17.5));
      p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
      break;
    case LineIcon::coins:
      p.drawEllipse(QPointF(9, 9), 6, 6);
      p.drawArc(QRectF(9, 9, 12, 12), -30 * 16, 230 * 16);
      p.drawLine(QPointF(9, 6.5), QPointF(9, 11.5));
      break;
    case LineIcon::receipt:
      p.drawPolyline(QPolygonF({{5, 21}, {5, 3}, {19, 3}, {19, 21}, {16.5, 19.5}, {14, 21}, {12, 19.5}, {10, 21},
                                {7.5, 19.5}, {5, 21}}));
      p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
      p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
      p.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
      break;
    case LineIcon::qrCode:
      p.drawRect(QRectF(3.5, 3.5, 6.5, 6.5));
      p.drawRect(QRectF(14, 3.5, 6.5, 6.5));
      p.drawRect(QRectF(3.5, 14, 6.5, 6.5));
      p.drawPoint(QPointF(15, 15));
      p.drawPoint(QPointF(19.5, 15));
      p.drawPoint(QPointF(15, 19.5));
      p.drawPoint(QPointF(19.5, 19.5));
      p.drawPoint(QPointF(17.25, 17.25));
      break;
    case LineIcon::dollar:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 6), QPointF(12, 18));
      p.drawArc(QRectF(9, 8, 6, 4), 0, 270 * 16);
      p.drawArc(QRectF(9, 12, 6, 4), 180 * 16, 270 * 16);
      break;
    case LineIcon::handshake:
      p.drawPolyline(QPolygonF({{2.5, 8}, {6, 6.5}, {10, 9}, {13.5, 7}, {17.5, 6.5}, {21.5, 8}}));
      p.drawPolyline(QPolygonF({{4.5, 13}, {9, 17.5}, {11, 17.5}, {16, 12.5}, {19.5, 13}}));
      p.drawLine(QPointF(10, 9), QPointF(14.5, 13.5));
      break;
    case LineIcon::alertTriangle: {
      QPainterPath triangle;
      triangle.moveTo(12, 3.5);
      triangle.lineTo(21.5, 20);
      triangle.lineTo(2.5, 20);
      triangle.closeSubpath();
      p.drawPath(triangle);
      p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
      p.drawPoint(QPointF(12, 17));
      break;
    }
    case LineIcon::helpCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawArc(QRectF(9.3, 7, 5.4, 5.4), -90 * 16, 270 * 16);
      p.drawLine(QPointF(12, 12.4), QPointF(12, 13.8));
      p.drawPoint(QPointF(12, 16.8));
      break;
    case LineIcon::payments:
      p.drawRoundedRect(QRectF(5.5, 4.5, 16, 10), 1.5, 1.5);
      p.drawEllipse(QPointF(13.5, 9.5), 2, 2);
      p.drawPolyline(QPolygonF({{2.5, 8}, {2.5, 18}, {18, 18}}));
      break;
    case LineIcon::percent:
      p.drawLine(QPointF(18.5, 5.5), QPointF(5.5, 18.5));
      p.drawEllipse(QPointF(7, 7), 2.3, 2.3);
      p.drawEllipse(QPointF(17, 17), 2.3, 2.3);
    case LineIcon::orderTabs:
      p.drawRoundedRect(QRectF(3, 8, 18, 12), 2, 2);
      p.drawPolyline(QPolygonF({{3.5, 8}, {4.5, 4.5}, {10.5, 4.5}, {11.5, 8}}));
      p.drawLine(QPointF(13, 4.5), QPointF(19.5, 4.5));
      break;
    case LineIcon::refresh:
      p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 300 * 16);
      p.drawPolyline(QPolygonF({{19.5, 3.5}, {19.5, 8.2}, {14.8, 8.2}}));
      break;
    case LineIcon::printer:
      p.drawRect(QRectF(7, 3, 10, 5));
      p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
      p.drawRect(QRectF(7, 13.5, 10, 7.5));
      p.drawPoint(QPointF(17.5, 11));
      break;
    case LineIcon::pencil: {
      QPainterPath pen;
      pen.moveTo(4, 20);
      pen.lineTo(5, 15.5);
      pen.lineTo(16, 4.5);
      pen.lineTo(19.5, 8);
      pen.lineTo(8.5, 19);
      pen.closeSubpath();
      p.drawPath(pen);
      p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
      break;
    }
    case LineIcon::arrowDown:
      p.drawLine(QPointF(12, 4), QPointF(12, 20));
      p.drawPolyline(QPolygonF({{6, 14}, {12, 20}, {18, 14}}));
      break;
    case LineIcon::arrowUp:
      p.drawLine(QPointF(12, 20), QPointF(12, 4));
      p.drawPolyline(QPolygonF({{6, 10}, {12, 4}, {18, 10}}));
      break;
    case LineIcon::login:
      p.drawPolyline(QPolygonF({{14, 3.5}, {20, 3.5}, {20, 20.5}, {14, 20.5}}));
      p.drawLine(QPointF(3.5, 12), QPointF(15, 12));
      p.drawPolyline(QPolygonF({{11, 8}, {15, 12}, {11, 16}}));
      break;
    case LineIcon::chevronUp:
      p.drawPolyline(QPolygonF({{6, 15}, {12, 9}, {18, 15}}));
      break;
    case LineIcon::calendar:
      p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
      p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
      p.drawLine(QPointF(8, 3), QPointF(8, 7));
      p.drawLine(QPointF(16, 3), QPointF(16, 7));
      break;
    case LineIcon::search:
      p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
      p.drawLine(QPointF(15.3, 15.3), QPointF(20.5, 20.5));
      break;
    case LineIcon::whatsapp: {
      QPainterPath bubble;
      bubble.addEllipse(QPointF(12.5, 11.5), 8.5, 8.5);
      p.drawPath(bubble);
      p.drawPolyline(QPolygonF({{6.2, 17.3}, {3.5, 20.5}, {8, 19.4}}));
      QPainterPath handset;
      handset.moveTo(9.2, 8.2);
      handset.cubicTo(8.6, 11.6, 12.2, 15.4, 15.8, 14.8);
      p.drawPath(handset);
      p.drawLine(QPointF(9.2, 8.2), QPointF(10.6, 7.6));
      p.drawLine(QPointF(15.8, 14.8), QPointF(16.4, 13.4));
      break;
    }
    case LineIcon::message:
      p.drawRoundedRect(QRectF(3, 4.5, 18, 12.5), 2.5, 2.5);
      p.drawPolyline(QPolygonF({{8, 17}, {7.5, 20.5}, {12, 17}}));
      p.drawLine(QPointF(7.5, 9), QPointF(16.5, 9));
      p.drawLine(QPointF(7.5, 12.5), QPointF(13.5, 12.5));
      break;
    case LineIcon::ban:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      break;
    case LineIcon::user:
      p.drawEllipse(QPointF(12, 8), 4, 4);
      p.drawArc(QRectF(4.5, 14, 15, 12), 0, 180 * 16);
      break;
    case LineIcon::phone: {
      QPainterPath handset;
      handset.moveTo(5, 4.5);
      handset.lineTo(9, 4.5);
      handset.lineTo(10.5, 8.5);
      handset.lineTo(8.5, 10);
      handset.cubicTo(9.6, 12.4, 11.6, 14.4, 14, 15.5);
      handset.lineTo(15.5, 13.5);
      handset.lineTo(19.5, 15);
      handset.lineTo(19.5, 19);
      handset.cubicTo(11, 19.5, 4.5, 13, 5, 4.5);
      p.drawPath(handset);
      break;
    }
    case LineIcon::hash:
      p.drawLine(QPointF(10, 4), QPointF(8, 20));
      p.drawLine(QPointF(16, 4), QPointF(14, 20));
      p.drawLine(QPointF(4.5, 9), QPointF(20, 9));
      p.drawLine(QPointF(4, 15), QPointF(19.5, 15));
      break;
    case LineIcon::folderOpen: {
      QPainterPath folder;
      folder.moveTo(3, 18.5);
      folder.lineTo(3, 5.5);
      folder.lineTo(9, 5.5);
      folder.lineTo(11, 7.5);
      folder.lineTo(18, 7.5);
      folder.lineTo(18, 10.5);
      p.drawPath(folder);
      QPainterPath front;
      front.moveTo(3, 18.5);
      front.lineTo(6, 10.5);
      front.lineTo(21, 10.5);
      front.lineTo(18, 18.5);
      front.closeSubpath();
      p.drawPath(front);
      break;
    }
    case LineIcon::undo: {
      p.drawPolyline(QPolygonF({{8.5, 4.5}, {4.5, 8.5}, {8.5, 12.5}}));
      QPainterPath back;
      back.moveTo(4.5, 8.5);
      back.lineTo(14, 8.5);
      back.cubicTo(18, 8.5, 20, 11, 20, 14);
      back.cubicTo(20, 17, 18, 19.5, 14, 19.5);
      back.lineTo(9, 19.5);
      p.drawPath(back);
      break;
    }
  }
}

}  // namespace

QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 24.0, size / 24.0);
  draw(painter, icon, color);
  return pixmap;
}

QIcon lineIconSet(LineIcon icon, const QColor& color, int size) {
  QIcon set;
  set.addPixmap(lineIconPixmap(icon, color, size));
  return set;
}

}  // namespace orvo
