#pragma once

// The icon widgets of the table, order-type, waiter, waiter-call, custom-field and customer views: a line
// icon of the program's set in a given colour, as a label or as a flat button.
#include <QColor>
#include <QLabel>
#include <QToolButton>

#include "platform/ui/line_icons.h"

namespace orvo {

class BusySpinner;

// A label showing the icon at `size` in `color`.
class TablesIconLabel : public QLabel {
  Q_OBJECT

public:
  TablesIconLabel(LineIcon icon, const QColor& color, int size, QWidget* parent = nullptr);
  void setIcon(LineIcon icon);
  void setColor(const QColor& color);
  LineIcon icon() const { return icon_; }
  QColor color() const { return color_; }

private:
  void render();

  LineIcon icon_;
  QColor color_;
  int size_;
};

// A flat square button with an icon in a colour; while busy a small spinner in that colour stands in for
// the icon and the button takes no clicks.
class TablesIconButton : public QToolButton {
  Q_OBJECT

public:
  TablesIconButton(LineIcon icon, const QColor& color, int iconSize, int side, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  void setIconColor(const QColor& color);
  QColor iconColor() const { return color_; }
  void setLineIcon(LineIcon icon);

private:
  void render();

  LineIcon icon_;
  QColor color_;
  int size_;
  bool busy_ = false;
  BusySpinner* spinner_;
};

}  // namespace orvo
