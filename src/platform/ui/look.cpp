/*
 * Supplies the colours and sizes of each look and finds out which look applies to a widget.
 * lookTokens builds a complete set of values for the look it is given. lookOf searches from a
 * widget up through its parents for a look set as a property and falls back to the current look,
 * so its result can be passed straight to lookTokens. LookChanges::instance gives out the one
 * object of its type that the program shares.
 */
#include "platform/ui/look.h"

#include <QWidget>

#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

// Expects "#RRGGBB", which gives an opaque colour. The text is parsed at run time, so a mistyped
// value compiles and yields an invalid QColor.
QColor rgb(const char* hex) { return QColor(QLatin1String(hex)); }
// All four parts range from 0 to 255, alpha included: 217 is about 85 % opaque and 41 about 16 %.
QColor rgba(int r, int g, int b, int a) { return QColor(r, g, b, a); }

}  // namespace

// Builds the whole set anew on each call and returns it by value, so a caller that needs many
// colours does well to keep the result.
LookTokens lookTokens(Look look) {
  switch (look) {
    case Look::Modern:
      // The named fields must follow the order of their declaration, and one left out silently
      // gets its default value. A new colour therefore belongs in both this list and the Classic
      // one, at the same place.
      return {{.primary = rgb("#2563EB"),
               .onPrimary = rgb("#F8FAFC"),
               .primarySubtle = rgb("#EFF6FF"),
               .onPrimarySubtle = rgb("#1D4ED8"),
               .primarySubtleBorder = rgb("#BFDBFE"),
               .focusRing = rgb("#1E3A8A"),
               .surface = rgb("#FFFFFF"),
               .onSurface = rgb("#020817"),
               .textStrong = rgb("#0F172A"),
               .muted = rgb("#64748B"),
               .background = rgb("#F8FAFC"),
               .startupBackground = rgb("#F5F8FB"),
               .border = rgb("#E2E8F0"),
               .borderStrong = rgb("#B8C2CC"),
               .resizeEdge = rgb("#D8D8D8"),
               .resizeEdgeActive = rgb("#B0B0B0"),
               .resizeDots = rgb("#888888"),
               .neutralTile = rgb("#F1F5F9"),
               .onNeutralTile = rgb("#475569"),
               .success = rgb("#16A34A"),
               .successBorder = rgb("#15803D"),
               .error = rgb("#EF4444"),
               .errorSubtle = rgb("#FEF2F2"),
               .onErrorSubtle = rgb("#B91C1C"),
               .errorSubtleBorder = rgb("#FECACA"),
               .warning = rgb("#F59E0B"),
               .successSubtle = rgb("#F0FDF4"),
               .warningSubtle = rgb("#FFFBEB"),
               .onStatus = rgb("#FFFFFF"),
               .messageStrip = rgb("#323232"),
               .choiceAccent = rgb("#00A1E4"),
               .choiceAccentSubtle = rgb("#E0F4FC"),
               .onChoiceAccentSubtle = rgb("#006C99"),
               .brandStart = rgb("#0B2545"),
               .brandMiddle = rgb("#133C6E"),
               .brandEnd = rgb("#1F5EA8"),
               .onBrand = rgb("#FFFFFF"),
               .onBrandMuted = rgba(255, 255, 255, 217),
               .brandMark = rgba(255, 255, 255, 41),
               .progressTrack = rgb("#DDE6F0"),
               .progressStart = rgb("#60A5FA"),
               .progressEnd = rgb("#2563EB"),
               .shadow = rgba(15, 23, 42, 28),
               .scrim = rgb("#0F172A"),
               .toggleAccent = rgb("#3B82F6"),
               .optionAccent = rgb("#3B82F6"),
               .onWarningSubtle = rgb("#B45309"),
               .whatsapp = rgb("#25D366")},
              10,
              {.control = 10, .tile = 12, .card = 14, .chip = 16}};
    // Classic leaves the switch for the return below. That return also serves any number outside
    // the enum, which lookOf can produce from a property, so every input gets a full set.
    case Look::Classic:
      break;
  }
  // Some fields match here but differ in Modern, or the reverse: onSurface and textStrong are
  // equal only here, toggleAccent and optionAccent only in Modern. Code should pick a field by its
  // role, not by its present colour.
  return {{.primary = rgb("#337AB7"),
           .onPrimary = rgb("#FFFFFF"),
           .primarySubtle = rgb("#EAF2FA"),
           .onPrimarySubtle = rgb("#23527C"),
           .primarySubtleBorder = rgb("#B8D2EA"),
           .focusRing = rgb("#1D4A72"),
           .surface = rgb("#FFFFFF"),
           .onSurface = rgb("#1A1A1A"),
           .textStrong = rgb("#1A1A1A"),
           .muted = rgb("#6B6B6B"),
           .background = rgb("#F2F2F2"),
           .startupBackground = rgb("#EEF3F8"),
           .border = rgb("#D8D8D8"),
           .borderStrong = rgb("#A9A9A9"),
           .resizeEdge = rgb("#D8D8D8"),
           .resizeEdgeActive = rgb("#B0B0B0"),
           .resizeDots = rgb("#888888"),
           .neutralTile = rgb("#F0F0F0"),
           .onNeutralTile = rgb("#4A4A4A"),
           .success = rgb("#5CB85C"),
           .successBorder = rgb("#4A9E4A"),
           .error = rgb("#D9534F"),
           .errorSubtle = rgb("#FDECEC"),
           .onErrorSubtle = rgb("#A94442"),
           .errorSubtleBorder = rgb("#EBCCD1"),
           .warning = rgb("#F0AD4E"),
           .successSubtle = rgb("#EEF8EE"),
           .warningSubtle = rgb("#FEF5E7"),
           .onStatus = rgb("#FFFFFF"),
           .messageStrip = rgb("#323232"),
           .choiceAccent = rgb("#00A1E4"),
           .choiceAccentSubtle = rgb("#E0F4FC"),
           .onChoiceAccentSubtle = rgb("#006C99"),
           .brandStart = rgb("#0B2545"),
           .brandMiddle = rgb("#133C6E"),
           .brandEnd = rgb("#1F5EA8"),
           .onBrand = rgb("#FFFFFF"),
           .onBrandMuted = rgba(255, 255, 255, 217),
           .brandMark = rgba(255, 255, 255, 41),
           .progressTrack = rgb("#DDE6F0"),
           .progressStart = rgb("#5B9BD5"),
           .progressEnd = rgb("#337AB7"),
           .shadow = rgba(0, 0, 0, 40),
           .scrim = rgb("#0F172A"),  // every dialog's backdrop, in both looks
           .toggleAccent = rgb("#00A1E4"),
           .optionAccent = rgb("#337AB7"),
           .onWarningSubtle = rgb("#A35F00"),
           .whatsapp = rgb("#25D366")},
          4,
          {.control = 4, .tile = 6, .card = 8, .chip = 16}};
}

Look lookOf(const QWidget* widget) {
  // The widget itself is asked first, so the nearest look wins over one set further out.
  // parentWidget also leads from a dialog to the window that owns it. A null widget skips the loop
  // and gets the current look.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant worn = w->property(kWornLookProperty);
    // An unset property comes back as an invalid QVariant, which keeps "not set" apart from a look
    // whose number is 0. The number is cast without a range check.
    if (worn.isValid()) return static_cast<Look>(worn.toInt());
  }
  return currentLook();
}

LookChanges& LookChanges::instance() {
  // Created on the first call, once even if several threads arrive together, and destroyed at
  // program exit. Callers get a reference and must not delete it.
  static LookChanges changes;
  return changes;
}

}  // namespace orvo
