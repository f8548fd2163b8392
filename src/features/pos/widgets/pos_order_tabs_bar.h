#pragma once

// PosOrderTabsBar: the open order tabs as chips at the start of the product search row. The live tab
// reads "pos.tabs.live", every other tab the total of the order it keeps; a tap switches tabs, the cross
// closes one (only while two or more are open), the plus opens a new one. The bar keeps its chips and
// only updates them, so a chip under the pointer is never swapped for another.
#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

#include "core/models/pos_order_tab.h"

class QHBoxLayout;
class QScrollArea;

namespace orvo {

class PosTileButton;

// The width the search row reserves for the tabs.
class OrderTabsPanelLayout {
public:
  OrderTabsPanelLayout() = delete;

  static constexpr double kMinWidth = 100;
  static constexpr double kMaxShare = 0.55;

  // n × 76 + 10 + (n − 1) × 4 + 4 + 32 with n the count kept in 1 .. 12: 122 for none or one tab,
  // 202 for two, 1002 for twelve or more.
  static double preferredWidthForTabCount(int tabCount);
  // The width kept between 100 and 0.55 of the available width (clampSafe): where that share is below 100
  // (a row narrower than about 182 pixels) the bounds cross and the panel keeps its 100 pixels.
  static double clampWidth(double width, double available);
};

class PosOrderTabsBar : public QWidget {
  Q_OBJECT

public:
  explicit PosOrderTabsBar(QWidget* parent = nullptr);

  void setTabs(const QList<PosOrderTab>& tabs, const QString& activeTabId, bool canAddTab);

  // The chip label of a stored tab: formatSar of its total, of 0 when the total is not above 0.
  static QString formatTabTotal(const PosOrderTabSnapshot& snapshot);

  PosTileButton* chipAt(int index) const;
  int chipCount() const { return static_cast<int>(chips_.size()); }
  PosTileButton* addButton() const { return add_; }

Q_SIGNALS:
  void selectTab(const QString& tabId);
  void closeTab(const QString& tabId);
  void addTab();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void applySizes();

  QScrollArea* scroll_;
  QWidget* strip_;
  QHBoxLayout* stripLayout_;
  PosTileButton* add_;
  std::vector<PosTileButton*> chips_;
  QStringList ids_;
};

}  // namespace orvo
