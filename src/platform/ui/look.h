#pragma once

// The two looks of the program, classic and modern, as named colour tokens and a corner radius.
// Everything that draws in a look takes its colours from here.
#include <QColor>

namespace orvo {

enum class Look { Classic, Modern };

struct ColorTokens {
  QColor primary;     // accent: primary buttons, focus, selection
  QColor onPrimary;   // text and icons on the accent
  QColor surface;     // cards, fields, panels
  QColor onSurface;   // text on surfaces
  QColor background;  // page background behind surfaces
  QColor border;      // outlines and dividers
  QColor muted;       // secondary text, disabled controls
  QColor success;
  QColor error;
  QColor warning;

  bool operator==(const ColorTokens&) const = default;
};

struct LookTokens {
  ColorTokens colors;
  int cornerRadius = 4;  // logical pixels, buttons and fields

  bool operator==(const LookTokens&) const = default;
};

LookTokens lookTokens(Look look);

}  // namespace orvo
