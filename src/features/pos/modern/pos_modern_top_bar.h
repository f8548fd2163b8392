#pragma once

// PosModernTopBar: the white card across the top of the modern selling screen. From the start: the menu
// button, a thin rule, the chips (the button bar actions the settings enable, in a fixed order, then the
// order type and the table) in a row that scrolls sideways when they do not fit, then at the end the
// waiter-call bell, the print-summary button and the cashier-session action. Below 980 pixels of window
// width it is condensed: chips show their icon only, with the label as tooltip. Wider, it gives up only
// what it must to keep every chip in view: first the session action's label, then the labels of the
// button bar chips (the order type and the table keep theirs).
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/models/pos_session_info.h"
#include "platform/ui/line_icons.h"

class QHBoxLayout;
class QSpacerItem;
class QScrollArea;

namespace orvo {

class PosTileButton;
class ProviderContainer;

struct PosModernTopBarInputs {
  bool condensed = false;
  QList<QString> actions;          // enabled button bar ids, in the fixed order
  QString waiterLabel;
  bool hasWaiter = false;
  bool lastOrderBusy = false;
  bool lastKotBusy = false;
  bool hasOrderTypes = false;
  QString orderTypeLabel;
  LineIcon orderTypeIcon = LineIcon::restaurant;
  bool showTableButton = false;
  QString tableLabel;
  bool hasTable = false;
  bool sessionLoading = false;
  PosSessionInfo session;

  bool operator==(const PosModernTopBarInputs&) const = default;
};

class PosModernTopBar : public QWidget {
  Q_OBJECT

public:
  PosModernTopBar(ProviderContainer& container, QWidget* parent = nullptr);

  void setInputs(const PosModernTopBarInputs& in);
  // The chips shown, in order, by id ("order_type" and "table" last).
  QList<QString> chipIds() const;
  PosTileButton* chip(const QString& id) const { return chips_.value(id); }
  PosTileButton* menuButton() const { return menu_; }
  QWidget* rule() const { return rule_; }
  QWidget* bell() const { return bell_; }
  PosTileButton* summaryButton() const { return summary_; }
  PosTileButton* sessionButton() const { return session_; }
  PosTileButton* closeSessionButton() const { return closeSession_; }
  PosTileButton* openSessionButton() const { return openSession_; }

  // What the bar gives up to fit its width, from nothing to the condensed bar; with chipIcons, the last
  // iconOnlyChips() button bar chips show their icon only.
  enum class Fit { full, sessionIcon, chipIcons, condensed };
  Fit fit() const { return fit_; }
  int iconOnlyChips() const { return iconOnlyChips_; }

Q_SIGNALS:
  void menuRequested();
  // A chip was pressed: one of the button bar ids, "order_type" or "table".
  void chipRequested(const QString& id);
  void printSummaryRequested();
  void openSessionRequested();
  void closeSessionRequested();
  void sessionSummaryRequested();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  PosTileButton* makeChip(const QString& id, LineIcon icon, const QString& label, bool active, bool busy);
  // The bar's width with the session action as an icon or not and the last `iconChips` button bar chips
  // as icons.
  int neededWidth(bool sessionIcon, int iconChips) const;
  void fitToWidth();
  void applyFit(bool sessionIcon, int iconChips);

  PosModernTopBarInputs in_;
  bool built_ = false;
  QHBoxLayout* row_;
  PosTileButton* menu_;
  QWidget* rule_;
  QSpacerItem* ruleBefore_;
  QSpacerItem* ruleAfter_;
  QSpacerItem* bellBefore_;
  QHBoxLayout* sessionBox_;
  QScrollArea* chipScroll_;
  QWidget* chipRow_;
  QHBoxLayout* chipLayout_;
  QHash<QString, PosTileButton*> chips_;
  QHash<QString, QString> chipLabels_;  // each chip's label, also while it shows its icon only
  QHash<QString, int> chipFullWidths_;  // each chip's width with its label
  QList<QString> order_;
  Fit fit_ = Fit::full;
  int iconOnlyChips_ = 0;
  QString sessionLabel_;
  QString openLabel_;
  int sessionFullWidth_ = 0;
  int openFullWidth_ = 0;
  QWidget* bell_;
  PosTileButton* summary_;
  PosTileButton* session_;
  PosTileButton* closeSession_;
  PosTileButton* openSession_;
};

}  // namespace orvo
