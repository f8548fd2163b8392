/*
 * Supplies the shared rows of the section views and the view that shows only a title. A row reads
 * the draft once when it is built; an edit makes a changed copy and sends it through change(),
 * leaving the stored draft alone until the owner calls setDraft(). The title-only view adds no
 * controls and does not react to a new draft.
 */
#include "features/settings/views/settings_section_view.h"

#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "features/settings/widgets/settings_controls.h"
#include "features/settings/views/settings_view_page.h"
#include "features/settings/widgets/settings_navigation.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

namespace {

constexpr int kDropdownWidth = 200;

// A control's object name: its label key's last part.
QString nameOf(const char* key) { return QString::fromLatin1(key).section(QLatin1Char('.'), -1); }

}  // namespace

// The draft is copied when the switch is flipped, not when the setter is made, so edits accepted
// in between are kept. The callback holds this and must not run after the view is gone.
std::function<void(bool)> SettingsSectionView::switchSetter(bool AppSettings::*field) {
  return [this, field](bool on) {
    AppSettings next = draft();
    next.*field = on;
    change(next);
  };
}

// The key serves twice: "settings.products.tax_included" is looked up for the label, and its last
// part, "tax_included", names the switch.
void SettingsSectionView::addSwitchRow(SettingsSection* section, const char* key, bool AppSettings::*field,
                                       const QString& hint) {
  auto* toggle = settingsSwitch(nameOf(key), draft().*field, switchSetter(field), section);
  section->addWidget(new SettingsFormRow(settingsText(key), toggle, hint, section));
}

void SettingsSectionView::addDropdownRow(SettingsSection* section, const char* key, const QString& value,
                                         const QList<SettingsDropdown::Item>& items,
                                         std::function<AppSettings(QString)> apply, const QString& hint) {
  auto* box = new SettingsDropdown(value, items, [this, apply = std::move(apply)](const QString& picked) {
    // An empty pick leaves the draft as it is, so an item whose stored value is empty could not be
    // chosen through this row. apply must be callable, because it is invoked without a check.
    if (!picked.isEmpty()) change(apply(picked));
  }, kDropdownWidth, section);
  box->setObjectName(nameOf(key));
  section->addWidget(new SettingsFormRow(settingsText(key), box, hint, section));
}

PendingSettingsSectionView::PendingSettingsSectionView(ProviderContainer& container, const QString& sectionId,
                                                       AppSettings draft, ChangeCallback onChange, QWidget* parent)
    : SettingsSectionView(container, std::move(draft), std::move(onChange), parent) {
  setObjectName(QStringLiteral("settingsPendingView_") + sectionId);
  auto* column = new QVBoxLayout(this);
  const QMarginsF padding = AppAdaptive::contentPadding(parent);
  // Layout margins are whole pixels, so the casts drop any fraction: 12.5 becomes 12.
  column->setContentsMargins(static_cast<int>(padding.left()), static_cast<int>(padding.top()),
                             static_cast<int>(padding.right()), static_cast<int>(padding.bottom()));
  column->addWidget(new SettingsSection(orvo::tr(settingsSectionTitle(sectionId)), {}, this));
  // Takes up the remaining height so that the title stays at the top.
  column->addStretch(1);
}

}  // namespace orvo
