#pragma once

// DesktopUpdateHost: wraps every screen; once the update workflow exists it shows the update banner
// above its child. This first form only carries the child.
#include "platform/ui/child_host.h"

namespace orvo {

class ProviderContainer;

class DesktopUpdateHost : public ChildHost {
public:
  DesktopUpdateHost(ProviderContainer&, QWidget* parent = nullptr) : ChildHost(parent) {
    setObjectName(QStringLiteral("desktopUpdateHost"));
  }
};

}  // namespace orvo
