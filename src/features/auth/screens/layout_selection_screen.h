#pragma once

// LayoutSelectionScreen: asks which selling layout this terminal uses. Four option cards (the modern
// one recommended), and a button that saves the choice in the settings record; the start-up gate moves
// on by itself once the record says a layout was chosen.
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/settings/models/pos_screen_layout.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/tappable_frame.h"

class QGraphicsDropShadowEffect;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;

namespace orvo {

class BusySpinner;
class ProviderContainer;

struct LayoutOption {
  PosScreenLayout layout;
  const char* titleKey;
  const char* descriptionKey;
  LineIcon icon;
  bool recommended;
};

// The choices, in the order shown.
const QList<LayoutOption>& layoutOptions();

// The radio mark at a card's end: a ring, filled in the middle when checked; painted from the look.
class RadioMark : public QWidget {
  Q_OBJECT

public:
  explicit RadioMark(QWidget* parent = nullptr);
  void setChecked(bool checked);
  bool isChecked() const { return checked_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool checked_ = false;
};

// The square at a card's start holding the option's icon: grey at rest, accent-tinted when chosen, and
// part-way between while the card's choice changes.
class LayoutIconTile : public QWidget {
  Q_OBJECT

public:
  LayoutIconTile(LineIcon icon, QWidget* parent = nullptr);
  void setShare(qreal share);
  QColor fill() const;
  QColor iconColour() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  LineIcon icon_;
  qreal share_ = 0;
};

// One option to choose, painted by itself:
//
//   ┌──────────────────────────┐   at rest a 1-pixel light grey border; chosen a 2-pixel accent border,
//   │ ┌────┐              (•) │   an accent-tinted icon tile, a soft accent shadow and a filled radio
//   │ │ ✦  │                  │   mark; a change of choice moves the border, the tile and the shadow
//   │ └────┘                  │   over kChangeMs.
//   │ Modern                  │   With the keyboard's focus, a ring of the focus colour kFocusRingInset
//   │ Fast, touch-first …     │   inside the edge, apart from the border, which stays as the choice has
//   └──────────────────────────┘   it: a focused card never looks chosen.
class LayoutOptionCard : public TappableFrame {
  Q_OBJECT

public:
  static constexpr int kChangeMs = 180;
  // How far inside the card's edge the focus ring's outer edge lies, and its width.
  static constexpr qreal kFocusRingInset = 4;
  static constexpr qreal kFocusRingWidth = 2;

  LayoutOptionCard(const LayoutOption& option, QWidget* parent = nullptr);
  const LayoutOption& option() const { return option_; }
  // Moves to chosen or not: over kChangeMs while the card is shown, at once otherwise.
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  // How far the card has come towards chosen, 0 to 1.
  qreal chosenShare() const { return share_; }
  QVariantAnimation* selectionChange() const { return change_; }
  // What the card draws now.
  qreal borderWidth() const;
  QColor borderColour() const;
  QColor glowColour() const;
  LayoutIconTile* iconTile() const { return iconTile_; }
  // The focus ring: shown while the card has the focus from the keyboard; where its pen runs.
  bool showsFocusRing() const;
  QRectF focusRingRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void setShare(qreal share);

  LayoutOption option_;
  LayoutIconTile* iconTile_;
  RadioMark* radio_;
  QGraphicsDropShadowEffect* glow_;
  QVariantAnimation* change_;
  bool selected_ = false;
  qreal share_ = 0;
  bool keyboardFocus_ = false;
};

class LayoutSelectionScreen : public QWidget {
  Q_OBJECT

public:
  explicit LayoutSelectionScreen(ProviderContainer& container, QWidget* parent = nullptr);

  PosScreenLayout selected() const { return selected_; }
  void select(PosScreenLayout layout);
  bool isSaving() const { return saving_; }
  // Saves the selection (a second press while saving does nothing).
  void continueWithSelection();
  // The save has ended (either way).
  void finishSaving() { setSaving(false); }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void setSaving(bool saving);
  void arrangeCards();

  ProviderContainer& container_;
  PosScreenLayout selected_ = PosScreenLayout::modern;
  bool saving_ = false;
  bool picked_ = false;
  QScrollArea* scroll_;
  QWidget* column_;
  QLabel* title_;
  QLabel* subtitle_;
  QWidget* cardsArea_;
  QGridLayout* cardsGrid_;
  QList<LayoutOptionCard*> cards_;
  QPushButton* continue_;
  BusySpinner* spinner_;
  bool arrangedMobile_ = false;
  int arrangedColumns_ = 0;
};

}  // namespace orvo
