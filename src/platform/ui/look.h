#pragma once

// The two looks of the program, classic and modern, as named tokens: colour roles, radii and the few
// fixed sizes of controls. Screens name a role (a `role`, `variant`, `surface`, `alert`, `tile` or
// `iconTile` property the one style sheet knows, see look_style_sheet.cpp) and never a colour; widgets
// that paint themselves read these tokens when they paint (lookOf(widget) says which look applies).
#include <QColor>
#include <QObject>

class QWidget;

namespace orvo {

enum class Look { Classic, Modern };

struct ColorTokens {
  QColor primary;              // accent: primary buttons, focus, selection
  QColor onPrimary;            // text and icons on the accent
  QColor primarySubtle;        // pale accent: icon squares, badges, information alerts, a chosen row
  QColor onPrimarySubtle;      // text and icons on primarySubtle
  QColor primarySubtleBorder;  // the outline of an information alert
  QColor focusRing;            // the keyboard focus outline on a filled control
  QColor surface;              // cards, fields, panels
  QColor onSurface;            // body text on surfaces
  QColor textStrong;           // titles
  QColor muted;                // secondary text; at least 4.5:1 on surface and background
  QColor background;           // page background behind surfaces
  QColor startupBackground;    // the light grey-blue behind the start-up screens
  QColor border;               // outlines and dividers
  QColor borderStrong;         // an unchecked radio mark, a field's outline where it must stand out
  QColor resizeEdge;           // the edge lines of a column resize handle at rest ...
  QColor resizeEdgeActive;     // ... and while it is dragged
  QColor resizeDots;           // the grip dots in its middle
  QColor neutralTile;          // the square behind an icon that is not chosen
  QColor onNeutralTile;        // that icon
  QColor success;
  QColor successBorder;        // the outline of a button filled with success (the cash pay button)
  QColor error;
  QColor errorSubtle;          // an error alert's fill
  QColor onErrorSubtle;        // an error alert's text and icon
  QColor errorSubtleBorder;    // an error alert's outline
  QColor warning;
  QColor successSubtle;        // a pale green fill: an emphasised figure tile
  QColor warningSubtle;        // a pale amber fill: a warning box
  QColor onStatus;             // text on success, error and warning fills (toasts)
  QColor messageStrip;         // the dark strip of a message at the bottom of the window
  QColor choiceAccent;         // the layout choice's accent blue (#00A1E4)
  QColor choiceAccentSubtle;   // its pale form (the chosen icon tile, the "recommended" pill)
  QColor onChoiceAccentSubtle; // text on choiceAccentSubtle
  QColor brandStart;           // the sign-in brand panel's gradient, dark to light
  QColor brandMiddle;
  QColor brandEnd;
  QColor onBrand;              // text and marks on the brand gradient
  QColor onBrandMuted;         // secondary text on it
  QColor brandMark;            // the translucent square behind the mark on it
  QColor progressTrack;        // the empty part of a progress bar
  QColor progressStart;        // the filled part, from its start edge ...
  QColor progressEnd;          // ... to its end
  QColor shadow;               // soft shadows under cards
  QColor scrim;                // the tint over what a dialog covers
  QColor toggleAccent;         // a chosen mode or tax-rate button of the selling dialogs
  QColor optionAccent;         // a chosen add-on option's outline and text
  QColor onWarningSubtle;      // orange text on a pale amber fill: a partly returned invoice line
  QColor whatsapp;             // the WhatsApp green of the send-by-WhatsApp action

  bool operator==(const ColorTokens&) const = default;
};

struct RadiusTokens {
  int control = 4;  // buttons and fields
  int tile = 6;     // rows, icon squares, alerts
  int card = 8;     // cards
  int chip = 16;    // chips and pills: the capsule of a control 32 pixels high

  bool operator==(const RadiusTokens&) const = default;
};

struct LookTokens {
  ColorTokens colors;
  int cornerRadius = 4;  // logical pixels, buttons and fields (radii.control)
  RadiusTokens radii;

  bool operator==(const LookTokens&) const = default;
};

LookTokens lookTokens(Look look);

// The look a widget is drawn in: the one a screen wears (wearLook) when it or an ancestor wears one,
// otherwise the application's current look.
Look lookOf(const QWidget* widget);
inline LookTokens tokensOf(const QWidget* widget) { return lookTokens(lookOf(widget)); }

// Tells when the application's look changes, so widgets that paint from the tokens repaint.
class LookChanges : public QObject {
  Q_OBJECT

public:
  static LookChanges& instance();

Q_SIGNALS:
  void changed();
};

}  // namespace orvo
