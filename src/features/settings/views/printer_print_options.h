#pragma once

// Two editors of a printer's print options that the printer connection dialog embeds: the kitchen-ticket
// font sizes (a size step and a weight for each line kind) and the four print margins. Both show the
// values they are given and report every change to their owner.
#include <QLineEdit>
#include <QWidget>

#include <functional>

#include "core/settings/printers/kot_font_sizes.h"

namespace orvo {

class KotFontSizesEditor : public QWidget {
  Q_OBJECT
public:
  KotFontSizesEditor(const KotFontSizes& sizes, std::function<void(KotFontSizes)> onChange, QWidget* parent = nullptr);
};

// One margin: digits only, at most two; an empty field reports nothing (the owner keeps its value).
class MarginField : public QLineEdit {
  Q_OBJECT
public:
  MarginField(int value, std::function<void(int)> onChange, QWidget* parent = nullptr);
  // A new value from the owner replaces the text when it differs from the last value and from the text.
  void setValue(int value);

private:
  int value_;
};

struct PrinterMargins {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
};

// The four margin fields where their edges are, around a frame icon; each change reports that side alone.
class PrinterMarginsCross : public QWidget {
  Q_OBJECT
public:
  enum class Side { top, bottom, left, right };
  PrinterMarginsCross(PrinterMargins margins, std::function<void(Side, int)> onChange, QWidget* parent = nullptr);
  MarginField* field(Side side) const;

private:
  MarginField* fields_[4] = {};
};

}  // namespace orvo
