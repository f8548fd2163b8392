#include "features/settings/views/settings_section_view.h"

#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "features/settings/widgets/settings_controls.h"
#include "features/settings/widgets/settings_navigation.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

PendingSettingsSectionView::PendingSettingsSectionView(ProviderContainer& container, const QString& sectionId,
                                                       AppSettings draft, ChangeCallback onChange, QWidget* parent)
    : SettingsSectionView(container, std::move(draft), std::move(onChange), parent) {
  setObjectName(QStringLiteral("settingsPendingView_") + sectionId);
  auto* column = new QVBoxLayout(this);
  const QMarginsF padding = AppAdaptive::contentPadding(parent);
  column->setContentsMargins(static_cast<int>(padding.left()), static_cast<int>(padding.top()),
                             static_cast<int>(padding.right()), static_cast<int>(padding.bottom()));
  column->addWidget(new SettingsSection(orvo::tr(settingsSectionTitle(sectionId)), {}, this));
  column->addStretch(1);
}

}  // namespace orvo
