/*
 * Shows a translated count and total beside a close button, in a row or, on a phone-sized window,
 * in a column. The constructor takes the looks from the parent once, fills the summary with zeros
 * and places the parts; after that setSummary() replaces the two texts and each resize runs
 * placeParts() again. The caller computes the figures and supplies the close action.
 */
#include "features/history/widgets/sales_history_footer.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariantMap>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/utils/money.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

// The parent decides the modern or classic looks and the button's height here, and neither is read
// again later. The two label keys are kept because setSummary() translates them on each call.
SalesHistoryFooter::SalesHistoryFooter(QString countLabelKey, QString totalLabelKey,
                                       std::optional<QString> closeLabelKey, std::function<void()> onClose,
                                       QWidget* parent)
    : QWidget(parent), countKey_(std::move(countLabelKey)), totalKey_(std::move(totalLabelKey)) {
  setObjectName(QStringLiteral("salesHistoryFooter"));
  const bool modern = ManagementModernScope::isActive(parent);
  const ManagementTableStyle& style = modern ? ManagementTableStyle::modernStyle() : ManagementTableStyle::classicStyle();
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("QWidget#salesHistoryFooter { background: white; border-top: 1px solid %1; }")
                    .arg(style.border.name()));
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  QBoxLayout* layout = layout_;
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(10);

  auto* summary = new QVBoxLayout;
  summary->setSpacing(2);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("salesHistoryFooterCount"));
  QFont countFont = count_->font();
  countFont.setPixelSize(12);
  countFont.setWeight(QFont::Medium);
  count_->setFont(countFont);
  count_->setStyleSheet(QStringLiteral("color: %1;").arg(style.text.name()));
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("salesHistoryFooterTotal"));
  QFont totalFont = total_->font();
  totalFont.setPixelSize(12);
  total_->setFont(totalFont);
  total_->setStyleSheet(QStringLiteral("color: #777777;"));
  summary->addWidget(count_);
  summary->addWidget(total_);
  layout->addLayout(summary);
  // The layout owns the spacer; the pointer is kept so that placeParts() can change its policy.
  gap_ = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout->addSpacerItem(gap_);

  close_ = new QPushButton(closeLabelKey ? orvo::tr(*closeLabelKey) : salesHistoryLabel(QStringLiteral("close")), this);
  close_->setObjectName(QStringLiteral("salesHistoryFooterClose"));
  close_->setCursor(Qt::PointingHandCursor);
  close_->setFixedHeight(qRound(AppAdaptive::scale(parent, 36, 34)));
  close_->setMinimumWidth(96);
  QFont closeFont = close_->font();
  closeFont.setPixelSize(13);
  closeFont.setWeight(QFont::Medium);
  close_->setFont(closeFont);
  close_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px; "
                                       "padding: 0 18px; }")
                            .arg(modern ? QStringLiteral("#EF4444") : QStringLiteral("#D9534F"))
                            .arg(modern ? 10 : 2));
  // The action is copied into the connection, and an empty one makes the click do nothing.
  connect(close_, &QPushButton::clicked, this, [onClose] {
    if (onClose) onClose();
  });
  layout->addWidget(close_);
  // Both labels have a text from the start, before the caller knows any figures.
  setSummary(0, 0);
  placeParts();
}

// On a phone-sized window the summary and the button stack, each across the width.
void SalesHistoryFooter::placeParts() {
  const bool phone = AppAdaptive::isMobile(this);
  const QBoxLayout::Direction direction = phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  // Direction and gap must both match already for the early return. It spares the layout a fresh
  // calculation on each resize that stays on the same side of the phone limit.
  if (layout_->direction() == direction && gap_->sizePolicy().horizontalPolicy() ==
                                               (phone ? QSizePolicy::Fixed : QSizePolicy::Expanding)) {
    return;
  }
  layout_->setDirection(direction);
  // In a row the gap expands and pushes the button to the end side; in a column it must not claim
  // width. A changed spacer takes effect only once its layout is invalidated, hence the next line.
  gap_->changeSize(0, 0, phone ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Minimum);
  layout_->invalidate();
}

void SalesHistoryFooter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeParts();
}

// The translations take the placeholders "count" and "amount". The count goes in as plain digits,
// the total as formatMoney() writes it.
void SalesHistoryFooter::setSummary(int count, double total) {
  count_->setText(orvo::tr(countKey_, QVariantMap{{QStringLiteral("count"), QString::number(count)}}));
  total_->setText(orvo::tr(totalKey_, QVariantMap{{QStringLiteral("amount"), formatMoney(total)}}));
}

// The text is returned as shown, already translated, not the bare number.
QString SalesHistoryFooter::countText() const { return count_->text(); }

QString SalesHistoryFooter::totalText() const { return total_->text(); }

}  // namespace orvo
