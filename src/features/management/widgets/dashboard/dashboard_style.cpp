/*
 * Builds two sets of dashboard colours and shares each as a constant. The classic set is made of
 * fixed values, while the modern one mixes the modern look's tokens with fixed page, accent and
 * slice colours. Each set is built at the first call of its accessor and then kept, so references
 * to it stay valid and the tokens are read just once.
 */
#include "features/management/widgets/dashboard/dashboard_style.h"

#include "platform/ui/look.h"

namespace orvo {
namespace {

// fromRgba keeps the alpha byte, which QColor's plain QRgb constructor ignores; the 4 % shadow
// depends on it.
QColor argb(quint32 value) { return QColor::fromRgba(value); }

DashboardStyle buildClassic() {
  DashboardStyle s;
  s.modern = false;
  s.pageBackground = Qt::white;
  s.cardBackground = Qt::white;
  s.cardBorder = argb(0xFFDCDCDC);
  s.cardRadius = 0;
  s.title = argb(0xFF333333);
  s.text = argb(0xFF333333);
  s.muted = argb(0xFF777777);
  s.noData = argb(0xFFB5B5B5);
  s.divider = argb(0xFFDCDCDC);
  s.primary = argb(0xFF00A1E4);
  s.thumbBackground = argb(0xFFEFEFEF);
  s.thumbIcon = argb(0xFFB5B5B5);
  s.avatarBackground = argb(0xFFEFEFEF);
  s.avatarIcon = argb(0xFF9E9E9E);
  s.error = argb(0xFFB5B5B5);
  s.accents = {argb(0xFFF5A623), argb(0xFF1E2A45), argb(0xFF1FA38A), argb(0xFF2F80ED)};
  s.palette = {argb(0xFFF5A623), argb(0xFF1E2A45), argb(0xFF1FA38A),
               argb(0xFF2F80ED), argb(0xFFD9A8C8), argb(0xFFEB5757)};
  return s;
}

DashboardStyle buildModern() {
  const ColorTokens colors = lookTokens(Look::Modern).colors;
  DashboardStyle s;
  s.modern = true;
  s.pageBackground = argb(0xFFEEF1F6);
  s.cardBackground = Qt::white;
  s.cardShadow = argb(0x0A000000);  // black at 4 %
  s.cardRadius = 18;
  s.title = colors.textStrong;
  s.text = colors.onSurface;
  s.muted = colors.muted;
  s.noData = colors.muted;
  s.divider = colors.border;
  s.primary = colors.primary;
  s.thumbBackground = colors.neutralTile;
  s.thumbIcon = colors.muted;
  s.avatarBackground = withAlpha(colors.primary, 0.10);
  s.avatarIcon = colors.primary;
  s.error = colors.error;
  s.accents = {colors.primary, argb(0xFF64748B), argb(0xFF0D9488), argb(0xFF2563EB)};
  s.palette = {argb(0xFF3B82F6), argb(0xFF0EA5E9), argb(0xFF14B8A6),
               argb(0xFFF59E0B), argb(0xFF8B5CF6), argb(0xFFEF4444)};
  return s;
}

}  // namespace

QColor withAlpha(QColor colour, qreal opacity) {
  colour.setAlphaF(colour.alphaF() * opacity);
  return colour;
}

const DashboardStyle& DashboardStyle::classicStyle() {
  static const DashboardStyle style = buildClassic();
  return style;
}

const DashboardStyle& DashboardStyle::modernStyle() {
  static const DashboardStyle style = buildModern();
  return style;
}

}  // namespace orvo
