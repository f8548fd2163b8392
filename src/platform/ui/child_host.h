#pragma once

// A widget that carries one child filling it; a new child takes the place of the one before, which is
// deleted. The hosts that wrap screens start from it.
#include <QVBoxLayout>
#include <QWidget>

namespace orvo {

class ChildHost : public QWidget {
public:
  explicit ChildHost(QWidget* parent = nullptr) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

  // Shows `child` in place of the one before (which is deleted).
  void setChild(QWidget* child) {
    if (child_ == child) return;
    if (child_) {
      child_->hide();  // gives up its room at once; deleted on the next turn
      child_->deleteLater();
    }
    child_ = child;
    if (child) layout()->addWidget(child);
  }
  QWidget* child() const { return child_; }

private:
  QWidget* child_ = nullptr;
};

}  // namespace orvo
