#pragma once

// The settings page the selling side opens (posSettingsPageProvider): the settings screen pushed on the
// page stack of the opening view's window, answered once it is closed.
#include "features/pos/services/pos_settings_page.h"

namespace orvo {

class ProviderContainer;

class SettingsScreenPage final : public PosSettingsPage {
public:
  explicit SettingsScreenPage(ProviderContainer& container) : container_(&container) {}

  QCoro::Task<> open(std::shared_ptr<PosViewContext> view, std::optional<QString> section) override;

private:
  ProviderContainer* container_;
};

}  // namespace orvo
