#pragma once

// The settings page as the selling side opens it: a full page over the screens, at a section, until the
// user closes it. The settings screens provide it: the program puts their page in place of this provider
// at start (reading it without that fails with a message saying so).
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PosSettingsPage {
public:
  virtual ~PosSettingsPage() = default;

  // The section ids of the settings page the selling side opens it at.
  static inline const QString kTerminalSection = QStringLiteral("terminal");

  // Shows the page at `section` (none: its first section) and completes once it is closed.
  virtual QCoro::Task<> open(std::shared_ptr<PosViewContext> view, std::optional<QString> section) = 0;
};

extern const Provider<std::shared_ptr<PosSettingsPage>> posSettingsPageProvider;

}  // namespace orvo
