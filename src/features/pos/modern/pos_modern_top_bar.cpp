/*
 * Lays out the bar's widgets once, then restyles them and rebuilds the chips whenever the inputs
 * change. setInputs is the one way in for state: it stores the inputs, makes a chip for each id,
 * measures the labelled widths and ends in fitToWidth. That tries ever narrower arrangements with
 * neededWidth, which only adds up numbers, and hands the first that fits to applyFit, which
 * changes the widgets. A resize repeats the fitting alone, from the widths already measured.
 * Presses go out as signals; the bar changes no state of its own on them.
 */
#include "features/pos/modern/pos_modern_top_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/modern/pos_modern_sideways_scroll.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/look.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// Between the session's summary and its close button, condensed or wide.
constexpr int kSessionGap = 6;

// labelKey points at a string literal, so the struct can be copied and returned freely.
struct ChipLook {
  LineIcon icon;
  const char* labelKey;
};

// An id not named here falls through to the look of "last_kot", so a new button bar action needs
// its own line. The waiter's label is only a default: setInputs replaces it with waiterLabel.
ChipLook chipLookOf(const QString& id) {
  if (id == QLatin1String("customer")) return {LineIcon::person, "pos.toolbar.customer"};
  if (id == QLatin1String("waiter")) return {LineIcon::waiter, "pos.toolbar.waiter"};
  if (id == QLatin1String("discount")) return {LineIcon::percent, "pos.toolbar.discount"};
  if (id == QLatin1String("transactions")) return {LineIcon::longReceipt, "pos.toolbar.transactions"};
  if (id == QLatin1String("cash_drawer")) return {LineIcon::till, "pos.toolbar.cash_drawer"};
  if (id == QLatin1String("last_order")) return {LineIcon::printer, "pos.toolbar.last_order"};
  return {LineIcon::kitchen, "pos.toolbar.last_kot"};
}

}  // namespace

// The order of the add calls is the order on screen. Sizes, margins and the chips are left to
// setInputs, which touches nearly every member made here and so has to be called last.
PosModernTopBar::PosModernTopBar(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("posModernTopBar"));
  row_ = new QHBoxLayout(this);
  menu_ = new PosTileButton(this);
  menu_->setObjectName(QStringLiteral("posModernMenuButton"));
  menu_->setIcon(LineIcon::menu);
  menu_->setIconPx(20);
  menu_->setTone(PosTone::plain);
  menu_->setTooltipText(orvo::tr(QStringLiteral("pos.menu.open")));
  connect(menu_, &PosTileButton::tapped, this, &PosModernTopBar::menuRequested);
  row_->addWidget(menu_);
  // Wide, the rule and the bell stand a little further off than the rest (spacers add to the row's spacing).
  ruleBefore_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  row_->addItem(ruleBefore_);
  // A frame, as the look's rule is drawn on frames.
  rule_ = new QFrame(this);
  rule_->setObjectName(QStringLiteral("posModernTopBarRule"));
  rule_->setFixedSize(1, 26);
  rule_->setAttribute(Qt::WA_StyledBackground);
  rule_->setProperty("role", QStringLiteral("rule"));
  row_->addWidget(rule_);
  ruleAfter_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  row_->addItem(ruleAfter_);
  const SidewaysRow chips = sidewaysRow(this);
  chipScroll_ = chips.scroll;
  chipRow_ = chips.row;
  chipLayout_ = chips.layout;
  chipScroll_->setObjectName(QStringLiteral("posModernChips"));
  // The only item with a stretch factor: it takes the spare width, which keeps the bell, summary
  // and session action at the far end.
  row_->addWidget(chipScroll_, 1);
  bell_ = container.read(posScreenWidgetsProvider)->modernWaiterCallBell(container, this);
  bellBefore_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  row_->addItem(bellBefore_);
  row_->addWidget(bell_);
  summary_ = new PosTileButton(this);
  summary_->setObjectName(QStringLiteral("posModernPrintSummary"));
  summary_->setIcon(LineIcon::summary);
  summary_->setIconPx(18);
  summary_->setTone(PosTone::outline);
  summary_->setTooltipText(orvo::tr(QStringLiteral("pos.session.sales_report_print_tooltip")));
  connect(summary_, &PosTileButton::tapped, this, &PosModernTopBar::printSummaryRequested);
  row_->addWidget(summary_);
  session_ = new PosTileButton(this);
  session_->setObjectName(QStringLiteral("posModernSessionSummary"));
  session_->setArrangement(PosTileButton::Arrangement::row);
  session_->setTone(PosTone::outline);
  session_->setIcon(LineIcon::person);
  session_->setIconPx(16);
  session_->setLabelPx(13);
  connect(session_, &PosTileButton::tapped, this, &PosModernTopBar::sessionSummaryRequested);
  // The session action: its summary and its close button 6 apart.
  sessionBox_ = new QHBoxLayout;
  sessionBox_->setContentsMargins(0, 0, 0, 0);
  sessionBox_->setSpacing(kSessionGap);
  row_->addLayout(sessionBox_);
  sessionBox_->addWidget(session_);
  closeSession_ = new PosTileButton(this);
  closeSession_->setObjectName(QStringLiteral("posModernCloseSession"));
  closeSession_->setIcon(LineIcon::logout);
  closeSession_->setIconPx(18);
  closeSession_->setTone(PosTone::danger);
  closeSession_->setTooltipText(orvo::tr(QStringLiteral("pos.session.close_action")));
  connect(closeSession_, &PosTileButton::tapped, this, &PosModernTopBar::closeSessionRequested);
  sessionBox_->addWidget(closeSession_);
  openSession_ = new PosTileButton(this);
  openSession_->setObjectName(QStringLiteral("posModernOpenSession"));
  openSession_->setArrangement(PosTileButton::Arrangement::row);
  openSession_->setIcon(LineIcon::login);
  openSession_->setIconPx(16);
  openSession_->setLabelPx(13);
  openSession_->setBold(true);
  openSession_->setTone(PosTone::accent);
  connect(openSession_, &PosTileButton::tapped, this, &PosModernTopBar::openSessionRequested);
  sessionBox_->addWidget(openSession_);
  addOutlineShadow(this, 22, 8, QColor(0, 0, 0, 13));
  setInputs(in_);
}

// Reads in_.condensed, so setInputs must store the new inputs before it calls this. The caller
// puts the chip into the layout, chips_ and order_; the label and the labelled width are recorded
// here for the later fitting.
PosTileButton* PosModernTopBar::makeChip(const QString& id, LineIcon icon, const QString& label, bool active,
                                         bool busy) {
  auto* chip = new PosTileButton(chipRow_);
  chip->setObjectName(QStringLiteral("posModernChip_") + id);
  chip->setIcon(icon);
  chip->setIconPx(in_.condensed ? 18 : 16);
  chip->setTone(active ? PosTone::accent : PosTone::outline);
  chip->setBusy(busy);
  if (in_.condensed) {
    chip->setFixedSize(36, 36);
    chip->setTooltipText(label);
  } else {
    chip->setArrangement(PosTileButton::Arrangement::row);
    chip->setLabel(label);
    chip->setLabelPx(13);
    chip->setPadding(12, 4, 7);
    chip->setFixedHeight(42);
    // The minimum keeps the layout from squeezing a label; a row that is too long scrolls instead.
    // The width recorded for the fitting stops at 220, so a chip whose hint is 260 counts as 220.
    chip->setMinimumWidth(chip->sizeHint().width());
    chip->setMaximumWidth(220);
    chipFullWidths_.insert(id, std::min(220, chip->sizeHint().width()));
  }
  chipLabels_.insert(id, label);
  // The id is captured by value, as the reference passed in may name a temporary that is gone by
  // the time of the press.
  connect(chip, &PosTileButton::tapped, this, [this, id] { Q_EMIT chipRequested(id); });
  return chip;
}

namespace {

// The side of a chip or button that shows its icon only, beside labelled ones.
constexpr int kIconSide = 42;

// These two show a choice made for the order rather than an action, so they are left out of the
// count of chips that can shrink.
bool keepsLabel(const QString& id) { return id == QLatin1String("order_type") || id == QLatin1String("table"); }

int actionChips(const QList<QString>& order) {
  return static_cast<int>(std::count_if(order.begin(), order.end(), [](const QString& id) { return !keepsLabel(id); }));
}

}  // namespace

// Works from recorded widths and fixed sizes, not from the current layout, so arrangements can be
// tried without touching a widget. It holds for the wide bar only: kIconSide is the wide icon
// size, and condensed chips record no full width.
int PosModernTopBar::neededWidth(bool sessionIcon, int iconChips) const {
  const QMargins margins = row_->contentsMargins();
  int total = margins.left() + margins.right();
  int items = 0;
  const auto add = [&total, &items](int width) {
    total += width;
    ++items;
  };
  add(menu_->minimumWidth());
  add(rule_->minimumWidth());
  int chips = 0;
  int labelled = actionChips(order_);
  for (const QString& id : order_) {
    // Counts down over the action chips, so the last iconChips of them come out as icons: with 4
    // actions and iconChips 1 the tests are 4, 3, 2 and 1 <= 1, and only the fourth passes. The &&
    // skips the countdown for chips that keep their label. applyFit must count the same way.
    const bool iconOnly = !keepsLabel(id) && labelled-- <= iconChips;
    chips += iconOnly ? kIconSide : chipFullWidths_.value(id);
  }
  if (!order_.isEmpty()) chips += chipLayout_->spacing() * (static_cast<int>(order_.size()) - 1);
  add(chips);
  // isHidden tells whether the widget itself was hidden, so the sum is also right before the bar
  // is first shown, when isVisible would be false for everything.
  if (bell_ && !bell_->isHidden()) add(bell_->sizeHint().width());
  add(summary_->minimumWidth());
  int session = 0;
  int sessionParts = 0;
  const auto part = [&session, &sessionParts](int width) {
    session += width;
    ++sessionParts;
  };
  if (!session_->isHidden()) part(sessionIcon ? kIconSide : sessionFullWidth_);
  if (!closeSession_->isHidden()) part(closeSession_->minimumWidth());
  if (!openSession_->isHidden()) part(sessionIcon ? kIconSide : openFullWidth_);
  // The session buttons share a nested layout and count as one item of the row: a summary of 150
  // and a close button of 42 make 150 + 6 + 42 = 198. While the session loads there are none, and
  // neither width nor spacing is added.
  if (sessionParts > 0) add(session + sessionBox_->spacing() * (sessionParts - 1));
  total += ruleBefore_->sizeHint().width() + ruleAfter_->sizeHint().width();
  if (bell_ && !bell_->isHidden()) total += bellBefore_->sizeHint().width();
  return total + row_->spacing() * std::max(0, items - 1);
}

// Starts from the full labels each time, so they come back when the bar widens. Example without a
// bell: actions of 120 and 130, an order type of 110 and a session summary of 150 need 707 in
// full, 599 with the session as an icon, 511 with one chip as an icon and 433 with two. A bar 550
// wide therefore gets one icon chip.
void PosModernTopBar::fitToWidth() {
  // Condensed chips were already made as 36 pixel icons by makeChip; applyFit would resize them to
  // 42.
  if (in_.condensed) {
    fit_ = Fit::condensed;
    iconOnlyChips_ = static_cast<int>(order_.size());
    return;
  }
  if (neededWidth(false, 0) <= width()) {
    applyFit(false, 0);
    return;
  }
  // The session action's label goes first, then the button bar chips' labels from the last one back.
  const int actions = actionChips(order_);
  // Stops at the first count that fits. If even all actions as icons are too wide, the loop ends
  // at their number and the chip row scrolls.
  int iconChips = 0;
  while (iconChips < actions && neededWidth(true, iconChips) > width()) ++iconChips;
  applyFit(true, iconChips);
}

// Sets both states in full, labelled and icon, because the same chips pass back and forth between
// them as the width changes.
void PosModernTopBar::applyFit(bool sessionIcon, int iconChips) {
  fit_ = !sessionIcon ? Fit::full : (iconChips == 0 ? Fit::sessionIcon : Fit::chipIcons);
  iconOnlyChips_ = iconChips;
  int labelled = actionChips(order_);
  for (const QString& id : order_) {
    PosTileButton* chip = chips_.value(id);
    const bool iconOnly = !keepsLabel(id) && labelled-- <= iconChips;
    chip->setLabel(iconOnly ? QString() : chipLabels_.value(id));
    chip->setTooltipText(iconOnly ? chipLabels_.value(id) : QString());
    if (iconOnly) {
      chip->setFixedSize(kIconSide, kIconSide);
    } else {
      // setFixedSize pinned both bounds, so both are set again; the height stays 42 in either
      // state.
      chip->setMinimumWidth(chipFullWidths_.value(id));
      chip->setMaximumWidth(220);
    }
  }
  session_->setLabel(sessionIcon ? QString() : sessionLabel_);
  openSession_->setLabel(sessionIcon ? QString() : openLabel_);
  if (sessionIcon) {
    session_->setFixedWidth(kIconSide);
    openSession_->setFixedWidth(kIconSide);
  } else {
    session_->setMinimumWidth(sessionFullWidth_);
    session_->setMaximumWidth(200);
    openSession_->setMinimumWidth(openFullWidth_);
    openSession_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

void PosModernTopBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitToWidth();
}

void PosModernTopBar::setInputs(const PosModernTopBarInputs& in) {
  // built_ lets the constructor's call through, which passes in_ itself and would otherwise
  // compare equal and build nothing.
  if (built_ && in == in_) return;
  built_ = true;
  in_ = in;
  const bool c = in.condensed;
  row_->setContentsMargins(c ? 6 : 8, c ? 6 : 8, c ? 6 : 8, c ? 6 : 8);
  // Wide: 10 around the rule and before the bell, 8 elsewhere; condensed: 6 everywhere.
  row_->setSpacing(c ? 6 : 8);
  const int further = c ? 0 : 2;
  for (QSpacerItem* gap : {ruleBefore_, ruleAfter_, bellBefore_}) {
    gap->changeSize(further, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  }
  // Changing a spacer's size does not tell its layout; without this the row would keep the old
  // gaps.
  row_->invalidate();
  menu_->setFixedSize(c ? 38 : 42, c ? 38 : 42);
  menu_->setCornerRadius(c ? 19 : 21);
  chipLayout_->setSpacing(c ? 4 : 6);
  // Deletion is deferred because this may run inside a chip's own tapped signal, when a new choice
  // comes straight back as inputs.
  for (PosTileButton* chip : std::as_const(chips_)) {
    chipLayout_->removeWidget(chip);
    chip->deleteLater();
  }
  chips_.clear();
  chipLabels_.clear();
  chipFullWidths_.clear();
  order_.clear();
  int at = 0;
  // Chips, labels and widths are kept by id, so each id may occur only once here.
  for (const QString& id : in.actions) {
    const ChipLook look = chipLookOf(id);
    QString label = orvo::tr(QString::fromLatin1(look.labelKey));
    bool active = false;
    bool busy = false;
    if (id == QLatin1String("waiter")) {
      label = in.waiterLabel;
      active = in.hasWaiter;
    } else if (id == QLatin1String("last_order")) {
      busy = in.lastOrderBusy;
    } else if (id == QLatin1String("last_kot")) {
      busy = in.lastKotBusy;
    }
    PosTileButton* chip = makeChip(id, look.icon, label, active, busy);
    chipLayout_->insertWidget(at++, chip);
    chips_.insert(id, chip);
    order_ << id;
  }
  if (in.hasOrderTypes) {
    PosTileButton* chip = makeChip(QStringLiteral("order_type"), in.orderTypeIcon, in.orderTypeLabel, true, false);
    chipLayout_->insertWidget(at++, chip);
    chips_.insert(QStringLiteral("order_type"), chip);
    order_ << QStringLiteral("order_type");
  }
  if (in.showTableButton) {
    const QString label = in.hasTable ? in.tableLabel : orvo::tr(QStringLiteral("pos.order_type.select_table_short"));
    PosTileButton* chip = makeChip(QStringLiteral("table"), LineIcon::table, label, in.hasTable, false);
    chipLayout_->insertWidget(at++, chip);
    chips_.insert(QStringLiteral("table"), chip);
    order_ << QStringLiteral("table");
  }
  summary_->setFixedSize(c ? 36 : 42, c ? 36 : 42);
  // The session action: nothing while it reloads; the summary and close buttons while a session is open;
  // else the open button.
  const bool open = !in.sessionLoading && in.session.isOpen;
  session_->setVisible(open);
  closeSession_->setVisible(open);
  openSession_->setVisible(!in.sessionLoading && !in.session.isOpen);
  closeSession_->setFixedSize(c ? 36 : 42, c ? 36 : 42);
  const QString cashier = in.session.cashier.trimmed();
  // A lone dash counts as no name, like an empty one, and the button then shows the general
  // summary label.
  const QString summaryLabel =
      cashier.isEmpty() || cashier == QStringLiteral("—") ? orvo::tr(QStringLiteral("pos.session.summary_action")) : cashier;
  session_->setLabel(c ? QString() : summaryLabel);
  session_->setTooltipText(summaryLabel);
  session_->setFixedHeight(c ? 36 : 42);
  if (c) {
    session_->setFixedWidth(36);
  } else {
    // Opens the bounds that an earlier condensed or icon state pinned, then takes the hint with
    // the full label and padding already set. Measured before the label is put back, the width
    // would be that of an icon.
    session_->setMinimumWidth(0);
    session_->setMaximumWidth(200);
    session_->setPadding(12, 4, 6);
    session_->setMinimumWidth(std::min(200, session_->sizeHint().width()));
  }
  const QString openLabel = orvo::tr(QStringLiteral("pos.session.open_action"));
  openSession_->setLabel(c ? QString() : openLabel);
  openSession_->setTooltipText(openLabel);
  openSession_->setFixedHeight(c ? 36 : 42);
  if (c) {
    openSession_->setFixedWidth(36);
  } else {
    openSession_->setMinimumWidth(0);
    openSession_->setMaximumWidth(QWIDGETSIZE_MAX);
    openSession_->setPadding(12, 4, 6);
    openSession_->setMinimumWidth(openSession_->sizeHint().width());
  }
  sessionLabel_ = summaryLabel;
  openLabel_ = openLabel;
  // Kept because applyFit overwrites the minimum widths when it shrinks these buttons; neededWidth
  // and the way back to labels need the originals.
  sessionFullWidth_ = session_->minimumWidth();
  openFullWidth_ = openSession_->minimumWidth();
  fitToWidth();
}

QList<QString> PosModernTopBar::chipIds() const { return order_; }

void PosModernTopBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tokensOf(this).colors.surface);
  p.drawRoundedRect(QRectF(rect()), 22, 22);
}

}  // namespace orvo
