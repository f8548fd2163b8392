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

namespace orvo {

class BusySpinner;
class LookIcon;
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

class LayoutOptionCard : public TappableFrame {
  Q_OBJECT

public:
  LayoutOptionCard(const LayoutOption& option, QWidget* parent = nullptr);
  const LayoutOption& option() const { return option_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

private:
  void followLook();

  LayoutOption option_;
  LookIcon* iconTile_;
  RadioMark* radio_;
  QGraphicsDropShadowEffect* glow_;
  bool selected_ = false;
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
