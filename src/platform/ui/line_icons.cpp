/*
 * Turns an icon name into strokes on a painter, a pixmap or a QIcon. paintLineIcon maps the 24 ×
 * 24 design grid onto the caller's box and hands over to draw, whose switch holds the shape of
 * each icon. lineIconPixmap calls it on a transparent pixmap, lineIconSet wraps that pixmap in a
 * QIcon, and lineIconSetFor also mirrors the few directional icons for right-to-left widgets.
 * Nothing is cached or shared between calls: every request draws again, with the colour fixed in
 * the result.
 */
#include "platform/ui/line_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QWidget>

namespace orvo {

namespace {

// The outline runs from the left end of the rim over the dome to the right end, and closeSubpath
// draws the rim itself along y 17. The halves mirror each other about x 12 (5 and 19, 6.5 and
// 17.5, 9 and 15), so a point moved on one side needs its partner moved too.
QPainterPath bellPath() {
  QPainterPath bell;
  bell.moveTo(5, 17);
  bell.lineTo(6.5, 15);
  bell.lineTo(6.5, 10.5);
  bell.cubicTo(6.5, 6.5, 9, 4.5, 12, 4.5);
  bell.cubicTo(15, 4.5, 17.5, 6.5, 17.5, 10.5);
  bell.lineTo(17.5, 15);
  bell.lineTo(19, 17);
  bell.closeSubpath();
  return bell;
}

// A six-sided box seen from a corner, with the seams of its lid.
void drawBox(QPainter& p) {
  // drawPolygon joins the last point to the first by itself, so the six corners are listed once.
  p.drawPolygon(QPolygonF({{12, 3}, {20.5, 7.5}, {20.5, 16.5}, {12, 21}, {3.5, 16.5}, {3.5, 7.5}}));
  // The two front edges of the lid meet at the grid's centre (12, 12), where the vertical edge
  // below starts. packageBox relies on these corners for its extra line.
  p.drawPolyline(QPolygonF({{3.5, 7.5}, {12, 12}, {20.5, 7.5}}));
  p.drawLine(QPointF(12, 12), QPointF(12, 21));
}

// A person seen from the front beside a plus or a minus sign.
void drawPersonBeside(QPainter& p) {
  p.drawEllipse(QPointF(9.5, 8), 3.6, 3.6);
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, hence
  // the factor 16 on each angle here. 0 to 180 is the upper half of the ellipse: the shoulders
  // rise from (16.5, 20) to (9.5, 14) and fall to (2.5, 20).
  p.drawArc(QRectF(2.5, 14, 14, 12), 0, 180 * 16);
  // This bar alone is the minus. personPlus adds an upright through its middle, x 19, halfway
  // between 16 and 22.
  p.drawLine(QPointF(16, 10), QPointF(22, 10));
}

// Every icon is drawn on a 24 × 24 grid with a 1.8 stroke; "filled" parts use the same colour.
void draw(QPainter& p, LineIcon icon, const QColor& color) {
  // The round cap matters beyond line ends: drawPoint with this pen leaves a round dot 1.8 units
  // wide, which many icons use for windows, keys and the dots of signs. The width is in grid
  // units, so it grows and shrinks with the painter's scale.
  p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The caller's painter may arrive with a brush set; without this reset the closed shapes would
  // be filled instead of outlined.
  p.setBrush(Qt::NoBrush);
  // A case that needs solid parts calls fill just before them and noFill after them, so that
  // shapes drawn in between are the only filled ones. The outline pen stays on, so a filled shape
  // is also 0.9 units larger on each side.
  const auto fill = [&p, &color] { p.setBrush(color); };
  const auto noFill = [&p] { p.setBrush(Qt::NoBrush); };
  // There is no default branch, so a compiler that checks enum switches can report an icon added
  // to LineIcon without a drawing. At run time a value with no case draws nothing.
  switch (icon) {
    case LineIcon::storefront:
      // drawPolyline leaves its ends open, so the first point is repeated at the end to close the
      // awning.
      p.drawPolyline(QPolygonF({{3.5, 9.5}, {5, 4}, {19, 4}, {20.5, 9.5}, {3.5, 9.5}}));
      p.drawPolyline(QPolygonF({{5, 9.5}, {5, 20}, {19, 20}, {19, 9.5}}));
      p.drawRect(QRectF(9.5, 14, 5, 6));
      break;
    case LineIcon::mail:
      p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
      p.drawPolyline(QPolygonF({{3.5, 7}, {12, 13}, {20.5, 7}}));
      break;
    case LineIcon::lock:
      p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
      // The upper half of this ellipse ends at its middle height, 3.5 + 12 / 2 = 9.5, at x 8 and x
      // 16. The two short lines carry the shackle from there down to the top of the body at y
      // 10.5.
      p.drawArc(QRectF(8, 3.5, 8, 12), 0, 180 * 16);
      p.drawLine(QPointF(8, 9.5), QPointF(8, 10.5));
      p.drawLine(QPointF(16, 9.5), QPointF(16, 10.5));
      p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
      break;
    case LineIcon::eye:
    case LineIcon::eyeOff: {
      QPainterPath eye;
      eye.moveTo(2.5, 12);
      // A quadratic curve passes only halfway towards its control point: the lid peaks at y 7.25,
      // not 2.5, and the lower one reaches 16.75. The pupil, from y 9 to 15, therefore fits
      // between them.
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
      // The inner ellipse has the circle's full height, 3 to 21, so it touches the circle at both
      // poles like a meridian.
      p.drawEllipse(QRectF(8, 3, 8, 18));
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      // At 4.5 units above the centre the circle is about 7.8 units wide to each side, so a line
      // from 4.5 to 19.5 ends just inside it, and its caps reach the outline.
      p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
      p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
      break;
    case LineIcon::server:
      p.drawRoundedRect(QRectF(3.5, 4, 17, 7), 1.5, 1.5);
      p.drawRoundedRect(QRectF(3.5, 13, 17, 7), 1.5, 1.5);
      // Each dot lies at the middle height of its unit: 4 + 7 / 2 = 7.5 here and 13 + 7 / 2 = 16.5
      // below.
      p.drawPoint(QPointF(7, 7.5));
      p.drawPoint(QPointF(7, 16.5));
      break;
    case LineIcon::shield: {
      QPainterPath shield;
      shield.moveTo(12, 3);
      shield.lineTo(19.5, 6);
      // The right side runs down to the tip at (12, 21) and the next curve climbs the left side
      // with mirrored x values, 17 against 7 and 19.5 against 4.5.
      shield.cubicTo(19.5, 13, 17, 18, 12, 21);
      shield.cubicTo(7, 18, 4.5, 13, 4.5, 6);
      shield.closeSubpath();
      p.drawPath(shield);
      p.drawPolyline(QPolygonF({{8.5, 12}, {11, 14.5}, {15.5, 9.5}}));
      break;
    }
    case LineIcon::sparkles: {
      // Draws a four-pointed star of radius r about c. All four curves use the centre as control
      // point, which pulls the sides inwards: with r 7 the middle of a side is only 1.75 units
      // from the centre in x and in y. The last curve ends at the starting point, so no
      // closeSubpath is needed.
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
        // Tiles of 7 repeat every 9 units, leaving a gap of 2: they cover 4 to 11 and 13 to 20,
        // which centres the block on the grid.
        for (int col = 0; col < 2; ++col) p.drawRoundedRect(QRectF(4 + col * 9, 4 + row * 9, 7, 7), 1.5, 1.5);
      }
      break;
    case LineIcon::smartphone:
      p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.5, 2.5);
      p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
      break;
    case LineIcon::smartphoneNfc:
      p.drawRoundedRect(QRectF(3.5, 2.5, 10, 19), 2.5, 2.5);
      p.drawLine(QPointF(7, 18.5), QPointF(10, 18.5));
      // Starting at -60 degrees and sweeping 120 centres the arc on three o'clock, so the wave
      // opens away from the phone. Both waves are centred on y 12 and reach x 17 and x 21.
      p.drawArc(QRectF(12, 8.5, 5, 7), -60 * 16, 120 * 16);
      p.drawArc(QRectF(12, 5.5, 9, 13), -60 * 16, 120 * 16);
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
    case LineIcon::chevronUp:
      p.drawPolyline(QPolygonF({{6, 15}, {12, 9}, {18, 15}}));
      break;
    case LineIcon::arrowBack:
      // The shaft ends exactly at the tip of the head. The points are those of arrowForward with x
      // replaced by 24 - x, so mirroring either icon gives the other.
      p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
      p.drawPolyline(QPolygonF({{10.5, 6}, {4.5, 12}, {10.5, 18}}));
      break;
    case LineIcon::arrowForward:
      p.drawLine(QPointF(4, 12), QPointF(19.5, 12));
      p.drawPolyline(QPolygonF({{13.5, 6}, {19.5, 12}, {13.5, 18}}));
      break;
    case LineIcon::arrowDown:
      p.drawLine(QPointF(12, 4), QPointF(12, 20));
      p.drawPolyline(QPolygonF({{6, 14}, {12, 20}, {18, 14}}));
      break;
    case LineIcon::arrowUp:
      p.drawLine(QPointF(12, 20), QPointF(12, 4));
      p.drawPolyline(QPolygonF({{6, 10}, {12, 4}, {18, 10}}));
      break;
    case LineIcon::building:
      p.drawRect(QRectF(5, 3.5, 14, 17));
      // The windows sit at y 7.5, 11.5 and 15.5. The door fits between their columns at x 9 and 15
      // and stands on the building's bottom edge, 16 + 4.5 = 20.5.
      for (int row = 0; row < 3; ++row) {
        p.drawPoint(QPointF(9, 7.5 + row * 4));
        p.drawPoint(QPointF(15, 7.5 + row * 4));
      }
      p.drawRect(QRectF(10.5, 16, 3, 4.5));
      break;
    case LineIcon::officeBuilding:
      p.drawRect(QRectF(4, 3, 10, 18));
      // The lower wing is left open where it meets the tower's right wall at x 14 and the ground
      // line at y 21, so neither edge is drawn twice.
      p.drawPolyline(QPolygonF({{14, 9}, {20, 9}, {20, 21}}));
      p.drawLine(QPointF(2.5, 21), QPointF(21.5, 21));
      for (int row = 0; row < 3; ++row) {
        p.drawLine(QPointF(7, 7 + row * 3.5), QPointF(11, 7 + row * 3.5));
      }
      p.drawLine(QPointF(16.5, 13), QPointF(17.5, 13));
      p.drawLine(QPointF(16.5, 16.5), QPointF(17.5, 16.5));
      break;
    case LineIcon::branch:
      p.drawPolyline(QPolygonF({{3.5, 10}, {12, 4}, {20.5, 10}}));
      p.drawRect(QRectF(5.5, 10, 13, 10.5));
      p.drawRect(QRectF(10, 14, 4, 6.5));
      break;
    case LineIcon::errorCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      // The bar and dot are those of infoCircle turned upside down about y 12: 7.5 to 13 becomes
      // 16.5 to 11, and the dot moves from 16.5 to 7.5.
      p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
      p.drawPoint(QPointF(12, 16.5));
      break;
    case LineIcon::infoCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      p.drawPoint(QPointF(12, 7.5));
      break;
    case LineIcon::checkCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawPolyline(QPolygonF({{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}}));
      break;
    case LineIcon::helpCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      // The hook starts at the bottom of its circle (-90 degrees), runs up the right side and over
      // the top, and stops at the far left after 270 degrees. Its start is at y 7 + 5.4 = 12.4,
      // where the stem below takes over.
      p.drawArc(QRectF(9.3, 7, 5.4, 5.4), -90 * 16, 270 * 16);
      p.drawLine(QPointF(12, 12.4), QPointF(12, 13.8));
      p.drawPoint(QPointF(12, 16.8));
      break;
    case LineIcon::alertTriangle: {
      QPainterPath triangle;
      triangle.moveTo(12, 3.5);
      triangle.lineTo(21.5, 20);
      triangle.lineTo(2.5, 20);
      // Only the right side and the base are listed; closing the path draws the left side and
      // gives the apex a proper join instead of two loose ends.
      triangle.closeSubpath();
      p.drawPath(triangle);
      p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
      p.drawPoint(QPointF(12, 17));
      break;
    }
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
      p.drawPolyline(QPolygonF({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}}));
      p.drawPolyline(QPolygonF({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}}));
      p.drawLine(QPointF(10, 10), QPointF(10, 17));
      p.drawLine(QPointF(14, 10), QPointF(14, 17));
      break;
    case LineIcon::backspace: {
      QPainterPath key;
      key.moveTo(8.5, 5);
      key.lineTo(20.5, 5);
      key.lineTo(20.5, 19);
      key.lineTo(8.5, 19);
      key.lineTo(2.5, 12);
      // Closing the path draws the upper slope from the tip at (2.5, 12) back to (8.5, 5).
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
        // The nine keys are dots at x 8.5, 12 and 15.5 and at y 12, 15.2 and 18.4.
        for (int col = 0; col < 3; ++col) p.drawPoint(QPointF(8.5 + col * 3.5, 12 + row * 3.2));
      }
      break;
    case LineIcon::parcelBox:
      drawBox(p);
      break;
    case LineIcon::packageBox:
      drawBox(p);
      // The strip across the lid joins the midpoints of two opposite edges. Between (3.5, 7.5) and
      // (12, 3) that is (7.75, 5.25); between (12, 12) and (20.5, 7.5) it is (16.25, 9.75). It has
      // to follow changes to drawBox.
      p.drawLine(QPointF(7.75, 5.25), QPointF(16.25, 9.75));
      break;
    case LineIcon::wallet:
    case LineIcon::walletCards:
      p.drawRoundedRect(QRectF(3, 6, 18, 13.5), 2, 2);
      p.drawPolyline(QPolygonF({{5, 6}, {16, 3}, {17, 6}}));
      // The clasp ends at 14.5 + 6.5 = 21, on the wallet's right edge, so the two outlines share
      // that side.
      p.drawRect(QRectF(14.5, 10.5, 6.5, 4.5));
      if (icon == LineIcon::walletCards) p.drawLine(QPointF(3, 10), QPointF(12, 10));
      break;
    case LineIcon::priceTag:
      p.drawPolygon(QPolygonF({{3.5, 3.5}, {11.5, 3.5}, {20.5, 12.5}, {12.5, 20.5}, {3.5, 11.5}}));
      p.drawEllipse(QPointF(8, 8), 1.4, 1.4);
      break;
    case LineIcon::walletMinimal:
      p.drawRoundedRect(QRectF(3, 6, 18, 13.5), 2.5, 2.5);
      p.drawLine(QPointF(6, 6), QPointF(17, 3.5));
      // The clasp is one of the filled parts, a solid dot instead of a ring; the outlines above
      // are drawn while the brush is still empty.
      fill();
      p.drawEllipse(QPointF(17, 12.75), 1, 1);
      noFill();
      break;
    case LineIcon::banknote:
      p.drawRect(QRectF(2.5, 6.5, 19, 11));
      p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
      p.drawPoint(QPointF(6, 12));
      p.drawPoint(QPointF(18, 12));
      break;
    case LineIcon::payments:
      p.drawRoundedRect(QRectF(5.5, 4.5, 16, 10), 1.5, 1.5);
      p.drawEllipse(QPointF(13.5, 9.5), 2, 2);
      p.drawPolyline(QPolygonF({{2.5, 8}, {2.5, 18}, {18, 18}}));
      break;
    case LineIcon::creditCard:
      p.drawRoundedRect(QRectF(2.5, 5.5, 19, 13), 2, 2);
      p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
      p.drawLine(QPointF(6, 14.5), QPointF(10, 14.5));
      break;
    case LineIcon::landmark:
      p.drawPolygon(QPolygonF({{3, 8.5}, {12, 3.5}, {21, 8.5}}));
      // The four columns are spaced evenly and lie symmetrically about x 12, under the peak of the
      // roof.
      for (qreal x : {6.0, 10.0, 14.0, 18.0}) p.drawLine(QPointF(x, 10.5), QPointF(x, 17));
      p.drawLine(QPointF(3, 20), QPointF(21, 20));
      break;
    case LineIcon::coins:
      p.drawEllipse(QPointF(9, 9), 6, 6);
      p.drawArc(QRectF(9, 9, 12, 12), -30 * 16, 230 * 16);
      p.drawLine(QPointF(9, 6.5), QPointF(9, 11.5));
      break;
    case LineIcon::coinDollar:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      // Two arcs form the S. The upper one goes from 20 degrees over the top and left to 270, its
      // lowest point; the lower one goes from 200 through the bottom and right to 450, which is
      // its highest point. Both of these are (12, 12), so the curve is unbroken.
      p.drawArc(QRectF(9, 7, 6, 5), 20 * 16, 250 * 16);
      p.drawArc(QRectF(9, 12, 6, 5), 200 * 16, 250 * 16);
      p.drawLine(QPointF(12, 5.5), QPointF(12, 18.5));
      break;
    case LineIcon::dollarSign:
      // The same pair of arcs as in coinDollar, only larger; the rectangles must still share the
      // edge at y 12 for the halves to meet.
      p.drawArc(QRectF(7.5, 5, 9, 7), 20 * 16, 250 * 16);
      p.drawArc(QRectF(7.5, 12, 9, 7), 200 * 16, 250 * 16);
      p.drawLine(QPointF(12, 3), QPointF(12, 21));
      break;
    case LineIcon::receipt:
    case LineIcon::longReceipt: {
      QPainterPath paper;
      paper.moveTo(5.5, 3);
      paper.lineTo(18.5, 3);
      paper.lineTo(18.5, 21);
      // Cuts the torn lower edge from right to left, each pass going up to y 19.5 and back down to
      // 21. The pass for i = 0 adds (17, 19.5) and (15.5, 21), the last one (7.25, 19.5) and
      // (5.75, 21). The line after the loop covers the remaining 0.25 to the left edge.
      for (int i = 0; i < 4; ++i) {
        paper.lineTo(17 - i * 3.25, 19.5);
        paper.lineTo(15.5 - i * 3.25, 21);
      }
      paper.lineTo(5.5, 21);
      paper.closeSubpath();
      p.drawPath(paper);
      p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
      p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
      // The only difference between the two receipts is this third, shorter line of text.
      if (icon == LineIcon::longReceipt) p.drawLine(QPointF(8.5, 16), QPointF(13, 16));
      break;
    }
    case LineIcon::qrCode:
      p.drawRect(QRectF(3.5, 3.5, 6.5, 6.5));
      p.drawRect(QRectF(14, 3.5, 6.5, 6.5));
      p.drawRect(QRectF(3.5, 14, 6.5, 6.5));
      // The three large corner squares are already drawn as outlines; only the two small modules
      // that follow are solid.
      fill();
      p.drawRect(QRectF(14, 14, 2.5, 2.5));
      p.drawRect(QRectF(18, 18, 2.5, 2.5));
      noFill();
      break;
    case LineIcon::handshake:
      p.drawPolyline(QPolygonF({{2.5, 9}, {6, 7}, {10, 9}, {14.5, 13.5}, {13, 15.5}, {9, 12}}));
      p.drawPolyline(QPolygonF({{21.5, 9}, {18, 7}, {13, 8}, {10, 10.5}}));
      p.drawPolyline(QPolygonF({{18, 7}, {19.5, 14}, {15, 18}, {12, 16}}));
      p.drawLine(QPointF(6, 7), QPointF(4.5, 14));
      break;
    case LineIcon::percent:
      p.drawEllipse(QPointF(7.5, 7.5), 2.5, 2.5);
      p.drawEllipse(QPointF(16.5, 16.5), 2.5, 2.5);
      p.drawLine(QPointF(18.5, 5.5), QPointF(5.5, 18.5));
      break;
    case LineIcon::nfc:
      p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3, 3);
      // Both waves share the centre (12, 12) with radii 4 and 7, so they reach x 16 and 19 and
      // stay inside the frame, which ends at 20.5.
      p.drawArc(QRectF(8, 8, 8, 8), -60 * 16, 120 * 16);
      p.drawArc(QRectF(5, 5, 14, 14), -60 * 16, 120 * 16);
      break;
    case LineIcon::contactPage:
      p.drawPolygon(QPolygonF({{5, 3}, {15, 3}, {19, 7}, {19, 21}, {5, 21}}));
      p.drawEllipse(QPointF(12, 11), 2.5, 2.5);
      p.drawArc(QRectF(7.5, 14.5, 9, 7), 0, 180 * 16);
      break;
    case LineIcon::orderTabs:
      p.drawRoundedRect(QRectF(3, 8, 18, 12), 2, 2);
      p.drawPolyline(QPolygonF({{3.5, 8}, {4.5, 4.5}, {10.5, 4.5}, {11.5, 8}}));
      p.drawLine(QPointF(13, 4.5), QPointF(19.5, 4.5));
      break;
    case LineIcon::refresh:
      // The arc covers 290 degrees from 60 round to 350 and leaves a gap of 70 on the right. Its
      // start lies near (15.75, 5.5), which is where the arrow head is placed.
      p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 290 * 16);
      p.drawPolyline(QPolygonF({{14.5, 3}, {16.5, 5.8}, {13.5, 7.8}}));
      break;
    case LineIcon::printer:
      p.drawRect(QRectF(7, 3.5, 10, 5));
      p.drawRoundedRect(QRectF(3.5, 8.5, 17, 8), 1.5, 1.5);
      p.drawRect(QRectF(7, 13.5, 10, 7));
      p.drawPoint(QPointF(17, 11.5));
      break;
    case LineIcon::pencil:
      p.drawPolygon(QPolygonF({{4, 20}, {5, 15.5}, {16, 4.5}, {19.5, 8}, {8.5, 19}}));
      p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
      break;
    case LineIcon::login:
    case LineIcon::logout:
      p.drawPolyline(QPolygonF({{13, 3.5}, {19.5, 3.5}, {19.5, 20.5}, {13, 20.5}}));
      // Both icons share the door frame and differ in the arrow: login's tip stops at x 14.5
      // inside it, logout's leaves it towards x 4.5. Since these point along the reading
      // direction, isDirectionalLineIcon lists both.
      if (icon == LineIcon::login) {
        p.drawLine(QPointF(4, 12), QPointF(14.5, 12));
        p.drawPolyline(QPolygonF({{10.5, 8}, {14.5, 12}, {10.5, 16}}));
      } else {
        p.drawLine(QPointF(16, 12), QPointF(4.5, 12));
        p.drawPolyline(QPolygonF({{8.5, 8}, {4.5, 12}, {8.5, 16}}));
      }
      break;
    case LineIcon::calendar:
      p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
      p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
      p.drawLine(QPointF(8, 3), QPointF(8, 7));
      p.drawLine(QPointF(16, 3), QPointF(16, 7));
      break;
    case LineIcon::search:
      p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
      // The rim crosses the diagonal near 10.5 + 6 × 0.707 = 14.7, so a handle starting at 15
      // joins it without running into the lens.
      p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
      break;
    case LineIcon::whatsapp: {
      QPainterPath bubble;
      bubble.addEllipse(QPointF(12.5, 11.5), 8.5, 8.5);
      p.drawPath(bubble);
      // The tail is a separate open line that starts on the bubble's edge, so the circle remains
      // visible across its base.
      p.drawPolyline(QPolygonF({{6.2, 17.3}, {3.5, 20.5}, {8, 19.4}}));
      QPainterPath handset;
      handset.moveTo(9.2, 8.2);
      // The handset is a single open curve; the two short lines after it start at its ends and
      // form the ear and mouth pieces.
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
      // Both ends lie on the ring: 6 units in x and in y from the centre make a distance of about
      // 8.49 against a radius of 8.5.
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      break;
    case LineIcon::person:
      p.drawEllipse(QPointF(12, 8), 4, 4);
      p.drawArc(QRectF(4.5, 13.5, 15, 13), 0, 180 * 16);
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
      // The last curve is the back of the handset and returns to the starting point (5, 4.5),
      // which closes the outline.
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
    case LineIcon::folderOpen:
      p.drawPolyline(QPolygonF({{3.5, 19}, {3.5, 5}, {9, 5}, {11, 7.5}, {18, 7.5}, {18, 10}}));
      p.drawPolygon(QPolygonF({{3.5, 19}, {6.5, 10.5}, {21, 10.5}, {18, 19}}));
      break;
    case LineIcon::undo: {
      p.drawPolyline(QPolygonF({{8.5, 4.5}, {4.5, 8.5}, {8.5, 12.5}}));
      QPainterPath back;
      // The path starts at the tip of the arrow head, so head and shaft meet in one point.
      back.moveTo(4.5, 8.5);
      back.lineTo(14, 8.5);
      back.cubicTo(18, 8.5, 20, 11, 20, 14);
      back.cubicTo(20, 17, 18, 19.5, 14, 19.5);
      back.lineTo(9, 19.5);
      p.drawPath(back);
      break;
    }
    case LineIcon::waiter:
      p.drawEllipse(QPointF(12, 6.5), 3.5, 3.5);
      p.drawArc(QRectF(5, 12, 14, 12), 0, 180 * 16);
      // Two solid triangles with their tips together at (12, 15) make the bow tie; it is what sets
      // this figure apart from person.
      fill();
      p.drawPolygon(QPolygonF({{9.5, 13.5}, {12, 15}, {9.5, 16.5}}));
      p.drawPolygon(QPolygonF({{14.5, 13.5}, {12, 15}, {14.5, 16.5}}));
      noFill();
      break;
    case LineIcon::till:
      p.drawRect(QRectF(3.5, 12, 17, 8.5));
      p.drawRect(QRectF(6, 3.5, 9, 5));
      p.drawLine(QPointF(10.5, 8.5), QPointF(10.5, 12));
      p.drawLine(QPointF(7, 16), QPointF(17, 16));
      break;
    case LineIcon::table:
      p.drawLine(QPointF(3, 9), QPointF(21, 9));
      p.drawLine(QPointF(6, 9), QPointF(6, 19));
      p.drawLine(QPointF(18, 9), QPointF(18, 19));
      p.drawLine(QPointF(5, 6), QPointF(19, 6));
      break;
    case LineIcon::bell:
    case LineIcon::bellRing:
      p.drawPath(bellPath());
      // Starting at 180 degrees and sweeping another 180 gives the lower half of the ellipse, so
      // the clapper hangs below the rim.
      p.drawArc(QRectF(10, 17.5, 4, 3.5), 180 * 16, 180 * 16);
      if (icon == LineIcon::bellRing) {
        // The two ringing marks mirror each other about x 12: the rectangle moves from 1.5 to
        // 16.5, and the span of 100 to 170 degrees becomes 10 to 80.
        p.drawArc(QRectF(1.5, 5, 6, 9), 100 * 16, 70 * 16);
        p.drawArc(QRectF(16.5, 5, 6, 9), 10 * 16, 70 * 16);
      }
      break;
    case LineIcon::summary:
      p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
      // The three bars stand on a common base at y 16.5 and are 4.5, 8.5 and 6.5 units high.
      p.drawLine(QPointF(8, 16.5), QPointF(8, 12));
      p.drawLine(QPointF(12, 16.5), QPointF(12, 8));
      p.drawLine(QPointF(16, 16.5), QPointF(16, 10));
      break;
    case LineIcon::menu:
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      p.drawLine(QPointF(4, 17.5), QPointF(20, 17.5));
      break;
    case LineIcon::swap:
      p.drawLine(QPointF(4, 8), QPointF(18, 8));
      p.drawPolyline(QPolygonF({{14.5, 4.5}, {18, 8}, {14.5, 11.5}}));
      p.drawLine(QPointF(20, 16), QPointF(6, 16));
      p.drawPolyline(QPolygonF({{9.5, 12.5}, {6, 16}, {9.5, 19.5}}));
      break;
    case LineIcon::tools:
      p.drawLine(QPointF(5, 19), QPointF(13.5, 10.5));
      // The sweep runs from 200 to 480 degrees, that is 120, and leaves an opening of 80 degrees
      // at the upper left as the jaw of the wrench.
      p.drawArc(QRectF(12, 3.5, 9, 9), 200 * 16, 280 * 16);
      p.drawLine(QPointF(14, 20), QPointF(20, 14));
      p.drawLine(QPointF(4, 5), QPointF(9, 10));
      break;
    case LineIcon::doubleTick:
      p.drawPolyline(QPolygonF({{2.5, 12.5}, {6.5, 16.5}, {14.5, 7.5}}));
      p.drawPolyline(QPolygonF({{9.5, 15}, {11, 16.5}, {21, 7.5}}));
      break;
    case LineIcon::sliders:
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      p.drawLine(QPointF(4, 17), QPointF(20, 17));
      // The tracks are only stroked, so the brush is needed just for the knobs, which become solid
      // discs over them.
      fill();
      p.drawEllipse(QPointF(9, 7), 2, 2);
      p.drawEllipse(QPointF(15.5, 12), 2, 2);
      p.drawEllipse(QPointF(7.5, 17), 2, 2);
      noFill();
      break;
    case LineIcon::fullscreen:
      p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
      p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
      p.drawPolyline(QPolygonF({{20, 15}, {20, 20}, {15, 20}}));
      p.drawPolyline(QPolygonF({{9, 20}, {4, 20}, {4, 15}}));
      break;
    case LineIcon::power:
      // The ring runs from 120 degrees round to 420, that is 60, so its gap of 60 degrees is
      // centred at the top, where the upright bar passes through.
      p.drawArc(QRectF(4.5, 5, 15, 15), 120 * 16, 300 * 16);
      p.drawLine(QPointF(12, 3), QPointF(12, 11.5));
      break;
    case LineIcon::scanner:
      p.drawPolyline(QPolygonF({{3.5, 8}, {3.5, 4}, {7.5, 4}}));
      p.drawPolyline(QPolygonF({{16.5, 4}, {20.5, 4}, {20.5, 8}}));
      p.drawPolyline(QPolygonF({{20.5, 16}, {20.5, 20}, {16.5, 20}}));
      p.drawPolyline(QPolygonF({{7.5, 20}, {3.5, 20}, {3.5, 16}}));
      // All values are written as doubles because the braced list must have a single type; a plain
      // 10 among them would not compile.
      for (qreal x : {7.5, 10.0, 13.5, 16.5}) p.drawLine(QPointF(x, 8), QPointF(x, 16));
      break;
    case LineIcon::split:
      p.drawLine(QPointF(12, 20.5), QPointF(12, 12));
      p.drawPolyline(QPolygonF({{5, 4}, {12, 12}, {19, 4}}));
      p.drawPolyline(QPolygonF({{5, 8}, {5, 4}, {9, 4}}));
      p.drawPolyline(QPolygonF({{15, 4}, {19, 4}, {19, 8}}));
      break;
    case LineIcon::brokenImage:
      // The frame is drawn in two parts with a gap on each side; on the left it breaks between y
      // 13 and y 16. The jagged line starts at the upper part's left end.
      p.drawPolyline(QPolygonF({{3.5, 13}, {3.5, 3.5}, {20.5, 3.5}, {20.5, 11}}));
      p.drawPolyline(QPolygonF({{3.5, 13}, {7.5, 9}, {11, 12.5}, {15, 8.5}, {20.5, 13.5}}));
      p.drawPolyline(QPolygonF({{3.5, 16}, {3.5, 20.5}, {20.5, 20.5}, {20.5, 16}}));
      break;
    case LineIcon::tune:
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawLine(QPointF(4, 17), QPointF(20, 17));
      p.drawLine(QPointF(15, 4), QPointF(15, 10));
      p.drawLine(QPointF(9, 14), QPointF(9, 20));
      break;
    case LineIcon::kitchen:
      // The lower half of the ellipse is the bowl. Its ends lie at y 6 + 14 / 2 = 13, exactly on
      // the rim drawn next.
      p.drawArc(QRectF(3.5, 6, 17, 14), 180 * 16, 180 * 16);
      p.drawLine(QPointF(3, 13), QPointF(21, 13));
      p.drawLine(QPointF(9, 4), QPointF(9, 9));
      p.drawLine(QPointF(12, 3), QPointF(12, 9));
      p.drawLine(QPointF(15, 4), QPointF(15, 9));
      break;
    case LineIcon::hourglass:
      p.drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
      p.drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
      // Each side is one line passing through (12, 12), so the two halves touch there and form the
      // waist.
      p.drawPolyline(QPolygonF({{7, 3.5}, {7, 7}, {12, 12}, {7, 17}, {7, 20.5}}));
      p.drawPolyline(QPolygonF({{17, 3.5}, {17, 7}, {12, 12}, {17, 17}, {17, 20.5}}));
      break;
    case LineIcon::install:
      p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
      p.drawPolyline(QPolygonF({{7.5, 10.5}, {12, 15}, {16.5, 10.5}}));
      p.drawPolyline(QPolygonF({{4, 15.5}, {4, 20.5}, {20, 20.5}, {20, 15.5}}));
      break;
    case LineIcon::restaurant:
      p.drawLine(QPointF(7, 3.5), QPointF(7, 20.5));
      p.drawPolyline(QPolygonF({{4.5, 3.5}, {4.5, 8.5}, {9.5, 8.5}, {9.5, 3.5}}));
      p.drawLine(QPointF(17, 12.5), QPointF(17, 20.5));
      // The blade is built in a lambda called on the spot, which keeps the path local to this one
      // call. Its closing edge runs along x 17 and continues the handle drawn above.
      p.drawPath([] {
        QPainterPath knife;
        knife.moveTo(17, 12.5);
        knife.lineTo(14.5, 12.5);
        knife.cubicTo(14.5, 6, 15.5, 3.5, 17, 3.5);
        knife.closeSubpath();
        return knife;
      }());
      break;
    case LineIcon::shoppingBag:
      p.drawRoundedRect(QRectF(4.5, 8, 15, 12.5), 1.5, 1.5);
      p.drawArc(QRectF(8.5, 3.5, 7, 8), 0, 180 * 16);
      break;
    case LineIcon::deliveryTruck:
      p.drawRect(QRectF(2.5, 6, 11, 10));
      // The cab begins and ends on the cargo box's right side, x 13.5, and relies on that edge for
      // its back wall.
      p.drawPolyline(QPolygonF({{13.5, 9}, {18, 9}, {21, 12.5}, {21, 16}, {13.5, 16}}));
      p.drawEllipse(QPointF(6.5, 17.5), 1.8, 1.8);
      p.drawEllipse(QPointF(17, 17.5), 1.8, 1.8);
      break;
    case LineIcon::clock:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawPolyline(QPolygonF({{12, 7}, {12, 12}, {15.5, 14}}));
      break;
    case LineIcon::personPlus:
      drawPersonBeside(p);
      p.drawLine(QPointF(19, 7), QPointF(19, 13));
      break;
    case LineIcon::personMinus:
      drawPersonBeside(p);
      break;
    case LineIcon::conciergeBell:
      p.drawArc(QRectF(4.5, 8, 15, 15), 0, 180 * 16);
      p.drawLine(QPointF(3, 16), QPointF(21, 16));
      p.drawLine(QPointF(3, 19.5), QPointF(21, 19.5));
      p.drawLine(QPointF(12, 5), QPointF(12, 8));
      p.drawLine(QPointF(10, 5), QPointF(14, 5));
      break;
    case LineIcon::restaurantMenu:
      p.drawRoundedRect(QRectF(5, 3, 14, 18), 1.5, 1.5);
      p.drawLine(QPointF(10, 7), QPointF(10, 17));
      p.drawLine(QPointF(8.5, 7), QPointF(8.5, 10));
      p.drawLine(QPointF(11.5, 7), QPointF(11.5, 10));
      p.drawLine(QPointF(15, 7), QPointF(15, 17));
      // Sweeping from 90 to 270 degrees gives the left half of the ellipse; both its ends, (15, 7)
      // and (15, 13), lie on the upright at x 15.
      p.drawArc(QRectF(13, 7, 4, 6), 90 * 16, 180 * 16);
      break;
    case LineIcon::formList:
      p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
      p.drawLine(QPointF(8, 8), QPointF(16, 8));
      p.drawLine(QPointF(8, 12), QPointF(16, 12));
      p.drawLine(QPointF(8, 16), QPointF(13, 16));
      break;
  }
}

}  // namespace

// Saving and restoring returns the caller's pen, brush, transform and render hints untouched. A
// box that is not square stretches the drawing and its stroke, since x and y are scaled
// separately.
void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The move must come before the scale, or the box's position would be scaled as well. For a 48 ×
  // 48 box at (10, 20) the scale is 2: the grid's centre (12, 12) lands on (34, 44) and the stroke
  // becomes 3.6 wide.
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  draw(painter, icon, color);
  painter.restore();
}

// `size` is in logical pixels and the pixmap holds size × ratio real ones: 24 at the default ratio
// of 2 gives 48 × 48. As with any QPixmap, the application object must exist first.
QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  // Set before the painter opens, so that the painter works in logical units and a box of `size`
  // covers the whole pixmap.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap's contents are undefined; without this the strokes would lie on leftover pixels
  // instead of a clear background.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintLineIcon(painter, icon, QRectF(0, 0, size, size), color);
  return pixmap;
}

// Uses the default pixel ratio and adds one pixmap for the normal state; Qt derives the disabled
// appearance from it. The colour is baked in, so a change of look calls for a new icon.
QIcon lineIconSet(LineIcon icon, const QColor& color, int size) {
  QIcon set;
  set.addPixmap(lineIconPixmap(icon, color, size));
  return set;
}

// Only these four are mirrored by lineIconSetFor; any other icon, chevronRight included, keeps its
// drawing in both directions.
bool isDirectionalLineIcon(LineIcon icon) {
  return icon == LineIcon::arrowBack || icon == LineIcon::arrowForward || icon == LineIcon::login ||
         icon == LineIcon::logout;
}

// A null widget counts as left to right and gives the plain icon.
QIcon lineIconSetFor(LineIcon icon, const QColor& color, int size, const QWidget* widget) {
  if (!widget || !widget->isRightToLeft() || !isDirectionalLineIcon(icon)) return lineIconSet(icon, color, size);
  // Flipping about x would move the image to negative coordinates, but QPixmap::transformed shifts
  // the result back, so no translation is needed. An arrowBack then looks like an arrowForward.
  return QIcon(lineIconPixmap(icon, color, size).transformed(QTransform().scale(-1, 1)));
}

}  // namespace orvo
