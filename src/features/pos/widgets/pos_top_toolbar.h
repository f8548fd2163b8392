#pragma once

// PosTopToolbar: the strip across the top of the classic selling screen. At its start the square
// buttons the cashier configures (customer, waiter, discount, transactions, cash drawer, the reprints of
// the last order and the last kitchen ticket) with the order-type and table buttons; at its end a fixed
// group: the waiter-call bell, the daily sales summary print, the cashier-session buttons and the menu.
// The configured cells shrink with the width left to them (44 to 78 wide) and scroll sideways when they
// still do not fit; the end group always keeps full-size cells.
//
// The toolbar keeps no state: the screen hands it the values (setInputs) and hears its signals. Only the
// session summary cell keeps a timer, to move the session's running time on every 30 seconds.
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/models/pos_session_info.h"
#include "platform/ui/line_icons.h"

class QHBoxLayout;
class QScrollArea;
class QTimer;

namespace orvo {

class PosTileButton;
class ProviderContainer;

struct PosTopToolbarInputs {
  QString waiterLabel;
  bool hasWaiter = false;
  bool lastOrderBusy = false;
  bool lastKotBusy = false;
  bool hasOrderTypes = false;
  std::optional<QString> orderTypeLabel;
  LineIcon orderTypeIcon = LineIcon::restaurant;
  bool showTableButton = false;
  std::optional<QString> tableLabel;
  bool hasTable = false;
  PosSessionInfo sessionInfo;
  bool sessionBusy = false;
  QSet<QString> enabledActions;
  bool showMainButtons = true;  // the layout metrics' showMainToolbarButtons
  double toolbarHeight = 66;    // used when the main buttons are not shown
  double toolbarIconSize = 28;
};

// The size of a cell for `count` cells in `width`: width 44 to 78, icon 16 to 28, label 8 to 12.
struct PosToolbarSizing {
  double cellWidth = 78;
  double iconSize = 28;
  double labelSize = 12;

  static PosToolbarSizing forWidth(int count, double width);
  bool operator==(const PosToolbarSizing&) const = default;
};

// The session cell that shows how long the session has run and who runs it; a tap opens the summary.
class PosSessionSummaryCell : public QWidget {
  Q_OBJECT

public:
  explicit PosSessionSummaryCell(QWidget* parent = nullptr);

  void setSession(const PosSessionInfo& info, double iconSize, double labelSize);
  QString durationText() const;
  QString cashierText() const;
  bool timerRunning() const;

Q_SIGNALS:
  void tapped();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  PosSessionInfo info_;
  double iconSize_ = 28;
  double labelSize_ = 12;
  QTimer* tick_;
};

class PosTopToolbar : public QWidget {
  Q_OBJECT

public:
  PosTopToolbar(ProviderContainer& container, QWidget* parent = nullptr);

  void setInputs(const PosTopToolbarInputs& inputs);
  const PosTopToolbarInputs& inputs() const { return inputs_; }

  // The number of configured cells the main group is sized for.
  int mainButtonCount() const;
  PosToolbarSizing mainSizing() const { return mainSizing_; }
  PosTileButton* cell(const QString& actionId) const;  // "customer", ..., "order_type", "table"
  PosTileButton* salesSummaryCell() const { return salesSummary_; }
  PosTileButton* openSessionCell() const { return openSession_; }
  PosTileButton* closeSessionCell() const { return closeSession_; }
  PosSessionSummaryCell* sessionSummaryCell() const { return sessionSummary_; }
  PosTileButton* menuButton() const { return menu_; }
  QWidget* mainGroup() const { return mainGroup_; }

  static const QStringList& actionOrder();

Q_SIGNALS:
  void menuRequested();
  void customerRequested();
  void waiterRequested();
  void discountRequested();
  void transactionsRequested();
  void cashDrawerRequested();
  void lastOrderRequested();
  void lastKotRequested();
  void orderTypeRequested();
  void tableRequested();
  void clearTableRequested();
  void openSessionRequested();
  void closeSessionRequested();
  void sessionSummaryRequested();
  void salesSummaryRequested();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  PosTileButton* makeCell(const QString& name, LineIcon icon, QWidget* parent);
  void relayout();

  ProviderContainer& container_;
  PosTopToolbarInputs inputs_;
  PosToolbarSizing mainSizing_;
  QScrollArea* mainScroll_;
  QWidget* mainGroup_;
  QHBoxLayout* mainLayout_;
  QWidget* endGroup_;
  QHBoxLayout* endLayout_;
  PosTileButton* customer_;
  PosTileButton* waiter_;
  PosTileButton* discount_;
  PosTileButton* transactions_;
  PosTileButton* cashDrawer_;
  PosTileButton* orderType_;
  PosTileButton* table_;
  PosTileButton* lastOrder_;
  PosTileButton* lastKot_;
  QWidget* bell_;
  PosTileButton* salesSummary_;
  PosSessionSummaryCell* sessionSummary_;
  PosTileButton* closeSession_;
  PosTileButton* openSession_;
  PosTileButton* menu_;
};

}  // namespace orvo
