/*
 * Keeps a row of chips in step with the open orders and turns taps on them into signals that carry
 * tab ids. setTabs first matches the number of chips to the number of tabs, then rewrites ids_ and
 * the chips' looks by position, so chips_[i] and ids_[i] describe the same tab once it returns. A
 * tap changes nothing here: it only emits, and the chips' texts follow at the next setTabs.
 */
#include "features/pos/widgets/pos_order_tabs_bar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "core/utils/clamp_safe.h"
#include "core/utils/money.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

double OrderTabsPanelLayout::preferredWidthForTabCount(int tabCount) {
  // The lower bound keeps the gap term (n − 1) from going negative when there is no tab. Three
  // tabs give 228 + 10 + 8 + 4 + 32 = 282.
  const int n = std::clamp(tabCount, 1, 12);
  return n * 76.0 + 10 + (n - 1) * 4.0 + 4 + 32;
}

double OrderTabsPanelLayout::clampWidth(double width, double available) {
  // Of 400 available pixels the tabs get at most 220, so the 282 wanted by three tabs are cut to
  // 220.
  return clampSafe(width, kMinWidth, kMaxShare * available);
}

QString PosOrderTabsBar::formatTabTotal(const PosOrderTabSnapshot& snapshot) {
  return formatSar(cartAmountDue(snapshot.lines, snapshot.cartDiscountAmount, snapshot.cartDiscountPercent));
}

PosOrderTabsBar::PosOrderTabsBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("posOrderTabsBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("posOrderTabsScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  strip_ = new QWidget;
  strip_->setAutoFillBackground(false);
  strip_->setObjectName(QStringLiteral("posOrderTabsStrip"));
  stripLayout_ = new QHBoxLayout(strip_);
  stripLayout_->setContentsMargins(0, 0, 0, 0);
  stripLayout_->setSpacing(4);
  // The stretch stays the last item, because chips are inserted by index in front of it; it takes
  // the spare width and keeps the chips packed at the start.
  stripLayout_->addStretch(1);
  scroll_->setWidget(strip_);
  strip_->setAutoFillBackground(false);  // setWidget turns it on
  row->addWidget(scroll_, 1);
  add_ = new PosTileButton(this);
  add_->setObjectName(QStringLiteral("posOrderTabAdd"));
  add_->setIcon(LineIcon::plus);
  add_->setTooltipText(orvo::tr(QStringLiteral("pos.tabs.add")));
  connect(add_, &PosTileButton::tapped, this, &PosOrderTabsBar::addTab);
  row->addWidget(add_);
  applySizes();
}

PosTileButton* PosOrderTabsBar::chipAt(int index) const {
  return index >= 0 && index < chipCount() ? chips_[index] : nullptr;
}

void PosOrderTabsBar::setTabs(const QList<PosOrderTab>& tabs, const QString& activeTabId, bool canAddTab) {
  // One chip per tab, kept in place; only their texts and looks change.
  while (chipCount() < tabs.size()) {
    auto* chip = new PosTileButton(strip_);
    const int index = chipCount();
    chip->setObjectName(QStringLiteral("posOrderTab%1").arg(index));
    chip->setArrangement(PosTileButton::Arrangement::row);
    chip->setLabelPx(11);
    chip->setBold(true);
    // The slot captures the chip's position, not a tab id: a chip that now stands for another tab
    // emits the id ids_ holds at the moment of the tap.
    connect(chip, &PosTileButton::tapped, this, [this, index] {
      if (index < ids_.size()) Q_EMIT selectTab(ids_[index]);
    });
    connect(chip, &PosTileButton::closeTapped, this, [this, index] {
      if (index < ids_.size()) Q_EMIT closeTab(ids_[index]);
    });
    stripLayout_->insertWidget(index, chip);
    chips_.push_back(chip);
  }
  while (chipCount() > tabs.size()) {
    PosTileButton* chip = chips_.back();
    chips_.pop_back();
    // setTabs may be running inside this chip's own closeTapped signal, so the chip is hidden at
    // once and deleted only when control is back in the event loop.
    chip->hide();
    chip->deleteLater();
  }
  ids_.clear();
  const bool closable = tabs.size() >= 2;
  for (int i = 0; i < tabs.size(); ++i) {
    const PosOrderTab& tab = tabs[i];
    ids_ << tab.id;
    PosTileButton* chip = chips_[i];
    const bool active = tab.id == activeTabId;
    chip->setLabel(active ? orvo::tr(QStringLiteral("pos.tabs.live")) : formatTabTotal(tab.snapshot));
    chip->setTone(active ? PosTone::accent : PosTone::plain);
    chip->setCloseMark(closable ? PosTileButton::CloseMark::trailing : PosTileButton::CloseMark::none, 12);
    chip->setPadding(8, 2, 4);
    chip->setProperty("tabId", tab.id);
    chip->setProperty("active", active);
  }
  add_->setTone(canAddTab ? PosTone::plain : PosTone::pale);
  add_->setInert(!canAddTab);
  // New chips have no height yet, and a change in the number of tabs need not resize the bar, so
  // the sizes are set here too.
  applySizes();
}

void PosOrderTabsBar::applySizes() {
  // A bar 30 high gives chips of 30 and a plus of 30 × 30 with an icon of 18; at 24 the icon stops
  // at 14.
  const int h = std::clamp(height(), 24, 40);
  for (PosTileButton* chip : chips_) {
    chip->setFixedHeight(h);
    chip->setMinimumWidth(56);
  }
  add_->setFixedSize(h, h);
  add_->setIconPx(std::max(14, h - 12));
}

void PosOrderTabsBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applySizes();
}

}  // namespace orvo
