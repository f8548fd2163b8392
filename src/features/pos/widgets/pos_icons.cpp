#include "features/pos/widgets/pos_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"

namespace orvo {

namespace {

// Every icon is drawn on a 24 × 24 grid with a 1.8 stroke; "filled" parts use the same colour.
void draw(QPainter& p, PosIcon icon, const QColor& color) {
  QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const auto fill = [&p, &color] { p.setBrush(color); };
  const auto noFill = [&p] { p.setBrush(Qt::NoBrush); };
  switch (icon) {
    case PosIcon::person:
      p.drawEllipse(QPointF(12, 8), 4, 4);
      p.drawArc(QRectF(4.5, 13.5, 15, 13), 0, 180 * 16);
      break;
    case PosIcon::waiter:
      p.drawEllipse(QPointF(12, 6.5), 3.5, 3.5);
      p.drawArc(QRectF(5, 12, 14, 12), 0, 180 * 16);
      fill();
      p.drawPolygon(QPolygonF({{9.5, 13.5}, {12, 15}, {9.5, 16.5}}));
      p.drawPolygon(QPolygonF({{14.5, 13.5}, {12, 15}, {14.5, 16.5}}));
      noFill();
      break;
    case PosIcon::percent:
      p.drawEllipse(QPointF(7.5, 7.5), 2.5, 2.5);
      p.drawEllipse(QPointF(16.5, 16.5), 2.5, 2.5);
      p.drawLine(QPointF(18.5, 5.5), QPointF(5.5, 18.5));
      break;
    case PosIcon::receipt:
    case PosIcon::longReceipt: {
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
      if (icon == PosIcon::longReceipt) p.drawLine(QPointF(8.5, 16), QPointF(13, 16));
      break;
    }
    case PosIcon::till:
      p.drawRect(QRectF(3.5, 12, 17, 8.5));
      p.drawRect(QRectF(6, 3.5, 9, 5));
      p.drawLine(QPointF(10.5, 8.5), QPointF(10.5, 12));
      p.drawLine(QPointF(7, 16), QPointF(17, 16));
      break;
    case PosIcon::table:
      p.drawLine(QPointF(3, 9), QPointF(21, 9));
      p.drawLine(QPointF(6, 9), QPointF(6, 19));
      p.drawLine(QPointF(18, 9), QPointF(18, 19));
      p.drawLine(QPointF(5, 6), QPointF(19, 6));
      break;
    case PosIcon::printer:
      p.drawRect(QRectF(7, 3.5, 10, 5));
      p.drawRoundedRect(QRectF(3.5, 8.5, 17, 8), 1.5, 1.5);
      p.drawRect(QRectF(7, 13.5, 10, 7));
      p.drawPoint(QPointF(17, 11.5));
      break;
    case PosIcon::bell: {
      QPainterPath bell;
      bell.moveTo(5, 17);
      bell.lineTo(6.5, 15);
      bell.lineTo(6.5, 10.5);
      bell.cubicTo(6.5, 6.5, 9, 4.5, 12, 4.5);
      bell.cubicTo(15, 4.5, 17.5, 6.5, 17.5, 10.5);
      bell.lineTo(17.5, 15);
      bell.lineTo(19, 17);
      bell.closeSubpath();
      p.drawPath(bell);
      p.drawArc(QRectF(10, 17.5, 4, 3.5), 180 * 16, 180 * 16);
      break;
    }
    case PosIcon::logIn:
    case PosIcon::logOut:
      p.drawPolyline(QPolygonF({{13, 3.5}, {19.5, 3.5}, {19.5, 20.5}, {13, 20.5}}));
      if (icon == PosIcon::logIn) {
        p.drawLine(QPointF(4, 12), QPointF(14.5, 12));
        p.drawPolyline(QPolygonF({{10.5, 8}, {14.5, 12}, {10.5, 16}}));
      } else {
        p.drawLine(QPointF(16, 12), QPointF(4.5, 12));
        p.drawPolyline(QPolygonF({{8.5, 8}, {4.5, 12}, {8.5, 16}}));
      }
      break;
    case PosIcon::summary:
      p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
      p.drawLine(QPointF(8, 16.5), QPointF(8, 12));
      p.drawLine(QPointF(12, 16.5), QPointF(12, 8));
      p.drawLine(QPointF(16, 16.5), QPointF(16, 10));
      break;
    case PosIcon::menu:
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      p.drawLine(QPointF(4, 17.5), QPointF(20, 17.5));
      break;
    case PosIcon::store:
      p.drawPolyline(QPolygonF({{3.5, 9.5}, {5, 4}, {19, 4}, {20.5, 9.5}, {3.5, 9.5}}));
      p.drawPolyline(QPolygonF({{5, 9.5}, {5, 20}, {19, 20}, {19, 9.5}}));
      p.drawRect(QRectF(9.5, 14, 5, 6));
      break;
    case PosIcon::swap:
      p.drawLine(QPointF(4, 8), QPointF(18, 8));
      p.drawPolyline(QPolygonF({{14.5, 4.5}, {18, 8}, {14.5, 11.5}}));
      p.drawLine(QPointF(20, 16), QPointF(6, 16));
      p.drawPolyline(QPolygonF({{9.5, 12.5}, {6, 16}, {9.5, 19.5}}));
      break;
    case PosIcon::tools:
      p.drawLine(QPointF(5, 19), QPointF(13.5, 10.5));
      p.drawArc(QRectF(12, 3.5, 9, 9), 200 * 16, 280 * 16);
      p.drawLine(QPointF(14, 20), QPointF(20, 14));
      p.drawLine(QPointF(4, 5), QPointF(9, 10));
      break;
    case PosIcon::doubleTick:
      p.drawPolyline(QPolygonF({{2.5, 12.5}, {6.5, 16.5}, {14.5, 7.5}}));
      p.drawPolyline(QPolygonF({{9.5, 15}, {11, 16.5}, {21, 7.5}}));
      break;
    case PosIcon::sliders:
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      p.drawLine(QPointF(4, 17), QPointF(20, 17));
      fill();
      p.drawEllipse(QPointF(9, 7), 2, 2);
      p.drawEllipse(QPointF(15.5, 12), 2, 2);
      p.drawEllipse(QPointF(7.5, 17), 2, 2);
      noFill();
      break;
    case PosIcon::fullscreen:
      p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
      p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
      p.drawPolyline(QPolygonF({{20, 15}, {20, 20}, {15, 20}}));
      p.drawPolyline(QPolygonF({{9, 20}, {4, 20}, {4, 15}}));
      break;
    case PosIcon::power:
      p.drawArc(QRectF(4.5, 5, 15, 15), 120 * 16, 300 * 16);
      p.drawLine(QPointF(12, 3), QPointF(12, 11.5));
      break;
    case PosIcon::restaurant:
      p.drawLine(QPointF(7, 3.5), QPointF(7, 20.5));
      p.drawPolyline(QPolygonF({{4.5, 3.5}, {4.5, 8.5}, {9.5, 8.5}, {9.5, 3.5}}));
      p.drawLine(QPointF(17, 12.5), QPointF(17, 20.5));
      p.drawPath([] {
        QPainterPath knife;
        knife.moveTo(17, 12.5);
        knife.lineTo(14.5, 12.5);
        knife.cubicTo(14.5, 6, 15.5, 3.5, 17, 3.5);
        knife.closeSubpath();
        return knife;
      }());
      break;
    case PosIcon::shoppingBag:
      p.drawRoundedRect(QRectF(4.5, 8, 15, 12.5), 1.5, 1.5);
      p.drawArc(QRectF(8.5, 3.5, 7, 8), 0, 180 * 16);
      break;
    case PosIcon::deliveryTruck:
      p.drawRect(QRectF(2.5, 6, 11, 10));
      p.drawPolyline(QPolygonF({{13.5, 9}, {18, 9}, {21, 12.5}, {21, 16}, {13.5, 16}}));
      p.drawEllipse(QPointF(6.5, 17.5), 1.8, 1.8);
      p.drawEllipse(QPointF(17, 17.5), 1.8, 1.8);
      break;
    case PosIcon::parcelBox:
      p.drawPolygon(QPolygonF({{12, 3}, {20.5, 7.5}, {20.5, 16.5}, {12, 21}, {3.5, 16.5}, {3.5, 7.5}}));
      p.drawPolyline(QPolygonF({{3.5, 7.5}, {12, 12}, {20.5, 7.5}}));
      p.drawLine(QPointF(12, 12), QPointF(12, 21));
      break;
    case PosIcon::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case PosIcon::plus:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case PosIcon::search:
      p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
      p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
      break;
    case PosIcon::scanner:
      p.drawPolyline(QPolygonF({{3.5, 8}, {3.5, 4}, {7.5, 4}}));
      p.drawPolyline(QPolygonF({{16.5, 4}, {20.5, 4}, {20.5, 8}}));
      p.drawPolyline(QPolygonF({{20.5, 16}, {20.5, 20}, {16.5, 20}}));
      p.drawPolyline(QPolygonF({{7.5, 20}, {3.5, 20}, {3.5, 16}}));
      for (qreal x : {7.5, 10.0, 13.5, 16.5}) p.drawLine(QPointF(x, 8), QPointF(x, 16));
      break;
    case PosIcon::refresh:
      p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 290 * 16);
      p.drawPolyline(QPolygonF({{14.5, 3}, {16.5, 5.8}, {13.5, 7.8}}));
      break;
    case PosIcon::folderOpen:
      p.drawPolyline(QPolygonF({{3.5, 19}, {3.5, 5}, {9, 5}, {11, 7.5}, {18, 7.5}, {18, 10}}));
      p.drawPolygon(QPolygonF({{3.5, 19}, {6.5, 10.5}, {21, 10.5}, {18, 19}}));
      break;
    case PosIcon::split:
      p.drawLine(QPointF(12, 20.5), QPointF(12, 12));
      p.drawPolyline(QPolygonF({{5, 4}, {12, 12}, {19, 4}}));
      p.drawPolyline(QPolygonF({{5, 8}, {5, 4}, {9, 4}}));
      p.drawPolyline(QPolygonF({{15, 4}, {19, 4}, {19, 8}}));
      break;
    case PosIcon::trash:
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawPolyline(QPolygonF({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}}));
      p.drawPolyline(QPolygonF({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}}));
      p.drawLine(QPointF(10, 10), QPointF(10, 17));
      p.drawLine(QPointF(14, 10), QPointF(14, 17));
      break;
    case PosIcon::arrowBack:
      p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
      p.drawPolyline(QPolygonF({{10.5, 6}, {4.5, 12}, {10.5, 18}}));
      break;
    case PosIcon::arrowForward:
      p.drawLine(QPointF(4, 12), QPointF(19.5, 12));
      p.drawPolyline(QPolygonF({{13.5, 6}, {19.5, 12}, {13.5, 18}}));
      break;
    case PosIcon::productPlaceholder:
    case PosIcon::category:
      p.drawPolygon(QPolygonF({{12, 3}, {20.5, 7.5}, {20.5, 16.5}, {12, 21}, {3.5, 16.5}, {3.5, 7.5}}));
      p.drawPolyline(QPolygonF({{3.5, 7.5}, {12, 12}, {20.5, 7.5}}));
      p.drawLine(QPointF(12, 12), QPointF(12, 21));
      if (icon == PosIcon::category) p.drawLine(QPointF(7.75, 5.25), QPointF(16.25, 9.75));
      break;
    case PosIcon::brokenImage:
      p.drawPolyline(QPolygonF({{3.5, 13}, {3.5, 3.5}, {20.5, 3.5}, {20.5, 11}}));
      p.drawPolyline(QPolygonF({{3.5, 13}, {7.5, 9}, {11, 12.5}, {15, 8.5}, {20.5, 13.5}}));
      p.drawPolyline(QPolygonF({{3.5, 16}, {3.5, 20.5}, {20.5, 20.5}, {20.5, 16}}));
      break;
    case PosIcon::tune:
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawLine(QPointF(4, 17), QPointF(20, 17));
      p.drawLine(QPointF(15, 4), QPointF(15, 10));
      p.drawLine(QPointF(9, 14), QPointF(9, 20));
      break;
    case PosIcon::kitchen:
      p.drawArc(QRectF(3.5, 6, 17, 14), 180 * 16, 180 * 16);
      p.drawLine(QPointF(3, 13), QPointF(21, 13));
      p.drawLine(QPointF(9, 4), QPointF(9, 9));
      p.drawLine(QPointF(12, 3), QPointF(12, 9));
      p.drawLine(QPointF(15, 4), QPointF(15, 9));
      break;
    case PosIcon::voidOrder:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      break;
    case PosIcon::edit:
      p.drawPolygon(QPolygonF({{4, 20}, {5, 15.5}, {16, 4.5}, {19.5, 8}, {8.5, 19}}));
      p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
      break;
    case PosIcon::hourglass:
      p.drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
      p.drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
      p.drawPolyline(QPolygonF({{7, 3.5}, {7, 7}, {12, 12}, {7, 17}, {7, 20.5}}));
      p.drawPolyline(QPolygonF({{17, 3.5}, {17, 7}, {12, 12}, {17, 17}, {17, 20.5}}));
      break;
    case PosIcon::checkCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawPolyline(QPolygonF({{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}}));
      break;
    case PosIcon::errorCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
      p.drawPoint(QPointF(12, 16.5));
      break;
    case PosIcon::install:
      p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
      p.drawPolyline(QPolygonF({{7.5, 10.5}, {12, 15}, {16.5, 10.5}}));
      p.drawPolyline(QPolygonF({{4, 15.5}, {4, 20.5}, {20, 20.5}, {20, 15.5}}));
      break;
    case PosIcon::banknotes:
      p.drawRect(QRectF(2.5, 6.5, 19, 11));
      p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
      p.drawPoint(QPointF(6, 12));
      p.drawPoint(QPointF(18, 12));
      break;
    case PosIcon::creditCard:
      p.drawRoundedRect(QRectF(2.5, 5.5, 19, 13), 2, 2);
      p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
      p.drawLine(QPointF(6, 14.5), QPointF(10, 14.5));
      break;
    case PosIcon::wallet:
      p.drawRoundedRect(QRectF(3, 6, 18, 13.5), 2, 2);
      p.drawPolyline(QPolygonF({{5, 6}, {16, 3}, {17, 6}}));
      p.drawRect(QRectF(14.5, 10.5, 6.5, 4.5));
      break;
    case PosIcon::bankBuilding:
      p.drawPolygon(QPolygonF({{3, 8.5}, {12, 3.5}, {21, 8.5}}));
      for (qreal x : {6.0, 10.0, 14.0, 18.0}) p.drawLine(QPointF(x, 10.5), QPointF(x, 17));
      p.drawLine(QPointF(3, 20), QPointF(21, 20));
      break;
    case PosIcon::handshake:
      p.drawPolyline(QPolygonF({{2.5, 9}, {6, 7}, {10, 9}, {14.5, 13.5}, {13, 15.5}, {9, 12}}));
      p.drawPolyline(QPolygonF({{21.5, 9}, {18, 7}, {13, 8}, {10, 10.5}}));
      p.drawPolyline(QPolygonF({{18, 7}, {19.5, 14}, {15, 18}, {12, 16}}));
      p.drawLine(QPointF(6, 7), QPointF(4.5, 14));
      break;
    case PosIcon::qrCode:
      p.drawRect(QRectF(3.5, 3.5, 6.5, 6.5));
      p.drawRect(QRectF(14, 3.5, 6.5, 6.5));
      p.drawRect(QRectF(3.5, 14, 6.5, 6.5));
      fill();
      p.drawRect(QRectF(14, 14, 2.5, 2.5));
      p.drawRect(QRectF(18, 18, 2.5, 2.5));
      noFill();
      break;
    case PosIcon::smartphone:
      p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.5, 2.5);
      p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
      break;
    case PosIcon::nfc:
      p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3, 3);
      p.drawArc(QRectF(8, 8, 8, 8), -60 * 16, 120 * 16);
      p.drawArc(QRectF(5, 5, 14, 14), -60 * 16, 120 * 16);
      break;
    case PosIcon::coinDollar:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawArc(QRectF(9, 7, 6, 5), 20 * 16, 250 * 16);
      p.drawArc(QRectF(9, 12, 6, 5), 200 * 16, 250 * 16);
      p.drawLine(QPointF(12, 5.5), QPointF(12, 18.5));
      break;
    case PosIcon::dollarSign:
      p.drawArc(QRectF(7.5, 5, 9, 7), 20 * 16, 250 * 16);
      p.drawArc(QRectF(7.5, 12, 9, 7), 200 * 16, 250 * 16);
      p.drawLine(QPointF(12, 3), QPointF(12, 21));
      break;
    case PosIcon::contactPage:
      p.drawPolygon(QPolygonF({{5, 3}, {15, 3}, {19, 7}, {19, 21}, {5, 21}}));
      p.drawEllipse(QPointF(12, 11), 2.5, 2.5);
      p.drawArc(QRectF(7.5, 14.5, 9, 7), 0, 180 * 16);
      break;
  }
}

}  // namespace

void paintPosIcon(QPainter& painter, PosIcon icon, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  draw(painter, icon, color);
  painter.restore();
}

QPixmap posIconPixmap(PosIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintPosIcon(painter, icon, QRectF(0, 0, size, size), color);
  return pixmap;
}

PosIcon posIconOf(OrderTypeIcon icon) {
  switch (icon) {
    case OrderTypeIcon::restaurant:
      return PosIcon::restaurant;
    case OrderTypeIcon::shoppingBag:
      return PosIcon::shoppingBag;
    case OrderTypeIcon::deliveryTruck:
      return PosIcon::deliveryTruck;
    case OrderTypeIcon::parcelBox:
      return PosIcon::parcelBox;
    case OrderTypeIcon::longReceipt:
      return PosIcon::longReceipt;
  }
  return PosIcon::restaurant;
}

PosIcon posIconOf(PaymentFilledIcon icon) {
  switch (icon) {
    case PaymentFilledIcon::banknotes:
      return PosIcon::banknotes;
    case PaymentFilledIcon::creditCard:
      return PosIcon::creditCard;
    case PaymentFilledIcon::wallet:
      return PosIcon::wallet;
    case PaymentFilledIcon::bankBuilding:
      return PosIcon::bankBuilding;
    case PaymentFilledIcon::handshake:
      return PosIcon::handshake;
    case PaymentFilledIcon::qrCode:
      return PosIcon::qrCode;
    case PaymentFilledIcon::smartphone:
      return PosIcon::smartphone;
    case PaymentFilledIcon::nfc:
      return PosIcon::nfc;
    case PaymentFilledIcon::coinDollar:
      return PosIcon::coinDollar;
    case PaymentFilledIcon::dollarSign:
      return PosIcon::dollarSign;
    case PaymentFilledIcon::longReceipt:
      return PosIcon::longReceipt;
    case PaymentFilledIcon::contactPage:
      return PosIcon::contactPage;
  }
  return PosIcon::banknotes;
}

bool isDirectionalPosIcon(PosIcon icon) {
  return icon == PosIcon::arrowBack || icon == PosIcon::arrowForward || icon == PosIcon::logIn ||
         icon == PosIcon::logOut;
}

}  // namespace orvo
