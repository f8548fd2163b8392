/*
 * Lays out a button's icon and label in a centred row and swaps the icon for a spinner while busy.
 */
#include "core/widgets/modern_busy_label.h"

#include <QHBoxLayout>

#include "platform/ui/busy_spinner.h"

namespace orvo {

ModernBusyLabel::ModernBusyLabel(QWidget* label, QWidget* icon, bool busy, const QColor& spinnerColor, qreal size,
                                 QWidget* parent)
    : QWidget(parent), icon_(icon) {
  setObjectName(QStringLiteral("modernBusyLabel"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(size > 14 ? 10 : 8);
  row->addStretch();
  spinner_ = new BusySpinner(static_cast<int>(size), spinnerColor, 2.0, this);
  row->addWidget(spinner_);
  if (icon) row->addWidget(icon);
  if (label) row->addWidget(label);
  row->addStretch();
  // Clicks go through the row and its children to the widget underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setBusy(busy);
}

void ModernBusyLabel::setBusy(bool busy) {
  busy_ = busy;
  spinner_->setVisible(busy);
  // The row gives hidden widgets no room, so the spinner moves into the icon's place.
  if (icon_) icon_->setVisible(!busy);
}

}  // namespace orvo
