/*
 * Paints a line icon as a label's pixmap; each setter stores its value and calls render(), which
 * looks the colour up again, as does a change signalled by LookChanges.
 */
#include "platform/ui/look_icon.h"

#include <QEvent>
#include <QTransform>

namespace orvo {

LookIcon::LookIcon(LineIcon icon, Role role, int size, QWidget* parent)
    : QLabel(parent), icon_(icon), role_(role), size_(size) {
  setAlignment(Qt::AlignCenter);
  connect(&LookChanges::instance(), &LookChanges::changed, this, &LookIcon::render);
  render();
}

void LookIcon::setIcon(LineIcon icon) {
  icon_ = icon;
  render();
}

void LookIcon::setRole(Role role) {
  role_ = role;
  render();
}

void LookIcon::setMirroredInRightToLeft(bool mirrored) {
  mirrored_ = mirrored;
  render();
}

QColor LookIcon::colour() const { return tokensOf(this).colors.*role_; }

void LookIcon::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A new parent may wear another look, and a new direction may flip a mirrored icon.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::LayoutDirectionChange) render();
}

void LookIcon::render() {
  QPixmap pixmap = lineIconPixmap(icon_, colour(), size_);
  if (mirrored_ && isRightToLeft()) pixmap = pixmap.transformed(QTransform().scale(-1, 1));
  setPixmap(pixmap);
}

}  // namespace orvo
