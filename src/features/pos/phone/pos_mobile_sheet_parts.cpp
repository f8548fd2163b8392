/*
 * Builds the small widgets that the phone screen and its sheets share. Each function gives the new
 * widget to the passed parent and sets only its look and name, so the caller connects the clicks.
 */
#include "features/pos/phone/pos_mobile_sheet_parts.h"

#include <QLabel>

#include "features/pos/phone/pos_mobile_theme.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

QLabel* mobileSheetLabel(const QString& text, QWidget* parent, const QString& role) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  // Without a role the property stays unset, rather than set to an empty text.
  if (!role.isEmpty()) label->setProperty("role", role);
  return label;
}

PosTileButton* mobileIconButton(const QString& name, LineIcon icon, int iconPx, int side, PosTone tone,
                                QWidget* parent) {
  auto* button = new PosTileButton(parent);
  button->setObjectName(name);
  button->setIcon(icon);
  button->setIconPx(iconPx);
  button->setTone(tone);
  button->setCornerRadius(PosMobileTheme::kBorderRadius);
  button->setFixedSize(side, side);
  return button;
}

// Unlike mobileIconButton, this one takes a fixed size and leaves the corner radius at the
// button's own default.
PosTileButton* removeCustomerButton(const QString& name, QWidget* parent) {
  auto* button = new PosTileButton(parent);
  button->setObjectName(name);
  button->setIcon(LineIcon::close);
  button->setIconPx(16);
  button->setTone(PosTone::flat);
  button->setFixedSize(32, 32);
  button->setTooltipText(orvo::tr(QStringLiteral("pos.customer.remove")));
  return button;
}

}  // namespace orvo
