#pragma once

// DesktopUpdateHost: wraps every screen; once the update workflow exists it shows the update banner
// above its child. This first form only carries the child.
#include <QVBoxLayout>
#include <QWidget>

namespace orvo {

class ProviderContainer;

class DesktopUpdateHost : public QWidget {
public:
  DesktopUpdateHost(ProviderContainer&, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("desktopUpdateHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

  // Shows `child` (which it takes over).
  void setChild(QWidget* child) {
    child_ = child;
    if (child) layout()->addWidget(child);
  }
  QWidget* child() const { return child_; }

private:
  QWidget* child_ = nullptr;
};

}  // namespace orvo
