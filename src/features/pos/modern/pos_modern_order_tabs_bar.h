#pragma once

// PosModernOrderTabsBar: the open order tabs of the modern selling screen as chips in one scrolling row,
// 36 high, with a square add button at the end. Each chip carries its position number in a small round
// badge, then "pos.tabs.live" for the active tab or the tab's total ("SAR 57.50", 0.00 for none); with
// more than one tab each chip has a close mark. A chip that becomes active or stops being so eases into
// its new look over 140 ms. At ten tabs the add button turns plain and a press asks
// the screen to say that no more tabs can be opened.
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <chrono>

#include "core/models/pos_order_tab.h"

class QHBoxLayout;
class QScrollArea;

namespace orvo {

class PosTileButton;

class PosModernOrderTabsBar : public QWidget {
  Q_OBJECT

public:
  // How long a chip takes to change between the active and the muted look.
  static constexpr std::chrono::milliseconds kLookChange{140};

  explicit PosModernOrderTabsBar(QWidget* parent = nullptr);

  void setTabs(const QList<PosOrderTab>& tabs, const QString& activeTabId, int maxTabs);
  // A chip's label for tab `tab` (the live text for the active one).
  static QString chipLabel(const PosOrderTab& tab, bool active);
  QList<PosTileButton*> chips() const { return chips_; }
  PosTileButton* addButton() const { return add_; }

Q_SIGNALS:
  void selectTab(const QString& id);
  void closeTab(const QString& id);
  void addTab();
  // The add button was pressed with the most tabs open.
  void tabLimitReached();

private:
  QScrollArea* scroll_;
  QWidget* row_;
  QHBoxLayout* rowLayout_;
  PosTileButton* add_;
  QList<PosTileButton*> chips_;
  bool atLimit_ = false;
  QSet<QString> shownTabIds_;
  QString activeTabId_;
};

}  // namespace orvo
