#pragma once

// The icons of the table, order-type, waiter, waiter-call, custom-field and customer views, drawn with the
// painter in one colour on a 24 × 24 grid at any size, so that no icon font or image file has to ship.
#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QRectF>
#include <QToolButton>

class QPainter;

namespace orvo {

class BusySpinner;

enum class TablesIcon {
  refresh, close, check, clock, printer, table, restaurant, shoppingBag, deliveryTruck, parcelBox, receipt,
  person, personPlus, personMinus, bell, bellRing, conciergeBell, restaurantMenu, edit, search, formList,
};

void paintTablesIcon(QPainter& painter, TablesIcon icon, const QRectF& box, const QColor& color);
QPixmap tablesIconPixmap(TablesIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);

// A label showing the icon at `size` in `color`.
class TablesIconLabel : public QLabel {
  Q_OBJECT

public:
  TablesIconLabel(TablesIcon icon, const QColor& color, int size, QWidget* parent = nullptr);
  void setIcon(TablesIcon icon);
  void setColor(const QColor& color);
  TablesIcon icon() const { return icon_; }
  QColor color() const { return color_; }

private:
  void render();

  TablesIcon icon_;
  QColor color_;
  int size_;
};

// A flat square button with an icon in a colour; while busy a small spinner in that colour stands in for
// the icon and the button takes no clicks.
class TablesIconButton : public QToolButton {
  Q_OBJECT

public:
  TablesIconButton(TablesIcon icon, const QColor& color, int iconSize, int side, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  void setIconColor(const QColor& color);
  QColor iconColor() const { return color_; }
  void setLineIcon(TablesIcon icon);

private:
  void render();

  TablesIcon icon_;
  QColor color_;
  int size_;
  bool busy_ = false;
  BusySpinner* spinner_;
};

}  // namespace orvo
