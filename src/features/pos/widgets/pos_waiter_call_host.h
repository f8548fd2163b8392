#pragma once

// PosWaiterCallHost: shows its child; while it lives it is where the realtime waiter calls and paid
// QR-menu orders of the selected branch are taken in. That intake comes with the waiter dialogs; this
// first form only carries the child.
#include <QVBoxLayout>
#include <QWidget>

namespace orvo {

class ProviderContainer;

class PosWaiterCallHost : public QWidget {
public:
  PosWaiterCallHost(ProviderContainer&, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("posWaiterCallHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

  // Shows `child` in place of the one before (which is deleted).
  void setChild(QWidget* child) {
    if (child_ == child) return;
    if (child_) child_->deleteLater();
    child_ = child;
    if (child) layout()->addWidget(child);
  }
  QWidget* child() const { return child_; }

private:
  QWidget* child_ = nullptr;
};

}  // namespace orvo
