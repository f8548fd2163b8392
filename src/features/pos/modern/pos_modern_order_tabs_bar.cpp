/*
 * Turns the list of open order tabs into a row of chips and reports presses as signals, changing
 * no tab itself. The owner calls setTabs() with each new state; the bar makes all its chips again
 * and remembers the tab ids and the active one, so that the next call can tell which chips have
 * changed their look.
 */
#include "features/pos/modern/pos_modern_order_tabs_bar.h"

#include <QHBoxLayout>
#include <QScrollArea>

#include <algorithm>

#include "core/utils/money.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/modern/pos_modern_sideways_scroll.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

PosModernOrderTabsBar::PosModernOrderTabsBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("posModernOrderTabs"));
  setFixedHeight(36);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);
  const SidewaysRow tabs = sidewaysRow(this);
  scroll_ = tabs.scroll;
  row_ = tabs.row;
  rowLayout_ = tabs.layout;
  rowLayout_->setSpacing(6);
  outer->addWidget(scroll_, 1);
  add_ = new PosTileButton(this);
  add_->setObjectName(QStringLiteral("posModernTabAdd"));
  add_->setIcon(LineIcon::plus);
  add_->setIconPx(18);
  add_->setFixedSize(36, 36);
  add_->setTooltipText(orvo::tr(QStringLiteral("pos.tabs.add")));
  connect(add_, &PosTileButton::tapped, this, [this] {
    // The limit is the one found by the last setTabs(), so the press needs no count of its own.
    if (atLimit_) {
      Q_EMIT tabLimitReached();
    } else {
      Q_EMIT addTab();
    }
  });
  outer->addWidget(add_);
}

QString PosModernOrderTabsBar::chipLabel(const PosOrderTab& tab, bool active) {
  if (active) return orvo::tr(QStringLiteral("pos.tabs.live"));
  return formatSar(cartAmountDue(tab.snapshot.lines, tab.snapshot.cartDiscountAmount, tab.snapshot.cartDiscountPercent));
}

void PosModernOrderTabsBar::setTabs(const QList<PosOrderTab>& tabs, const QString& activeTabId, int maxTabs) {
  // A press on a chip can lead back here through the owner, so the old chips are removed with
  // deleteLater() rather than destroyed while their own signal may still be running.
  for (PosTileButton* chip : chips_) {
    rowLayout_->removeWidget(chip);
    chip->deleteLater();
  }
  chips_.clear();
  // A single tab gets no close mark, so the last one cannot be closed from here.
  const bool closable = tabs.size() > 1;
  for (int i = 0; i < tabs.size(); ++i) {
    const PosOrderTab& tab = tabs.at(i);
    const bool active = tab.id == activeTabId;
    auto* chip = new PosTileButton(row_);
    chip->setObjectName(QStringLiteral("posModernTab%1").arg(i + 1));
    chip->setArrangement(PosTileButton::Arrangement::row);
    chip->setBadge(QString::number(i + 1));
    chip->setLabel(chipLabel(tab, active));
    chip->setLabelPx(12);
    chip->setBold(active);
    // A tab that was shown before and changes between active and not eases into its new look.
    const PosTone tone = active ? PosTone::accent : PosTone::plain;
    const bool wasShown = shownTabIds_.contains(tab.id);
    // The comparison uses the previous call's active id. Going from tab A to B, A eases from
    // accent to plain and B from plain to accent, while an unchanged C and a newly opened tab get
    // their tone at once.
    if (wasShown && (tab.id == activeTabId_) != active) {
      chip->animateTone(active ? PosTone::plain : PosTone::accent, tone, kLookChange);
    } else {
      chip->setTone(tone);
    }
    chip->setCornerRadius(18);
    chip->setPadding(12, 4, 6);
    if (closable) chip->setCloseMark(PosTileButton::CloseMark::trailing, 10);
    chip->setFixedHeight(34);
    // Measured last, when badge, label, padding and close mark are all set and count towards the
    // width.
    chip->setMinimumWidth(chip->sizeHint().width());
    const QString id = tab.id;
    connect(chip, &PosTileButton::tapped, this, [this, id] { Q_EMIT selectTab(id); });
    connect(chip, &PosTileButton::closeTapped, this, [this, id] { Q_EMIT closeTab(id); });
    rowLayout_->insertWidget(i, chip);
    chips_ << chip;
  }
  // Updated only after the loop, which still needs the previous state.
  shownTabIds_.clear();
  for (const PosOrderTab& tab : tabs) shownTabIds_.insert(tab.id);
  activeTabId_ = activeTabId;
  atLimit_ = tabs.size() >= maxTabs;
  add_->setTone(atLimit_ ? PosTone::pale : PosTone::highlighted);
}

}  // namespace orvo
