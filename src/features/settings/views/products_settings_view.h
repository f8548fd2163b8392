#pragma once

// The products section: how prices are shown and discounted, how products are sorted, negative prices,
// the defaults applied to products and the moving average price. Edits the settings page's draft only.
#include "features/settings/views/settings_section_view.h"
#include "features/settings/views/settings_view_page.h"

namespace orvo {

class ProductsSettingsView final : public SettingsSectionView {
  Q_OBJECT

public:
  ProductsSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                       QWidget* parent = nullptr);

protected:
  void draftChanged() override { render(); }

private:
  void render();

  SettingsViewPage page_;
};

}  // namespace orvo
