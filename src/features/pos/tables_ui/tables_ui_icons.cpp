/*
 * Two icon widgets that remember icon, colour and size and redraw through render() when a setter
 * changes one of them. The button also has a busy state, in which it is disabled and its spinner
 * takes the icon's place.
 */
#include "features/pos/tables_ui/tables_ui_icons.h"

#include "platform/ui/busy_spinner.h"

namespace orvo {

TablesIconLabel::TablesIconLabel(LineIcon icon, const QColor& color, int size, QWidget* parent)
    : QLabel(parent), icon_(icon), color_(color), size_(size) {
  setFixedSize(size, size);
  render();
}

void TablesIconLabel::setIcon(LineIcon icon) {
  if (icon_ == icon) return;
  icon_ = icon;
  render();
}

void TablesIconLabel::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  render();
}

// A screen ratio of 1 is drawn at 2.0; a higher one, such as 1.5, is used as it is.
void TablesIconLabel::render() { setPixmap(lineIconPixmap(icon_, color_, size_, devicePixelRatioF() > 1 ? devicePixelRatioF() : 2.0)); }

TablesIconButton::TablesIconButton(LineIcon icon, const QColor& color, int iconSize, int side, QWidget* parent)
    : QToolButton(parent), icon_(icon), color_(color), size_(iconSize) {
  setProperty("variant", QStringLiteral("icon"));
  setFixedSize(side, side);
  setIconSize(QSize(iconSize, iconSize));
  setCursor(Qt::PointingHandCursor);
  // Must exist before setBusy or setIconColor, which use it unchecked.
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

void TablesIconButton::setLineIcon(LineIcon icon) {
  icon_ = icon;
  render();
}

void TablesIconButton::render() {
  if (busy_) {
    // Only the displayed icon is emptied; icon_ and color_ remain, so changes made while busy
    // appear once the button is idle again.
    setIcon(QIcon());
    return;
  }
  setIcon(QIcon(lineIconPixmap(icon_, color_, size_)));
}

}  // namespace orvo
