#pragma once

// What the settings screen asks of a section view: it is built with the screen's draft of the settings
// record and a callback that takes a whole new record, shows the draft, and on every edit hands the
// callback a copy of the draft with the edited fields changed. The screen replaces its draft with that
// record and gives it back through setDraft, so the view always shows the draft (edits of one section
// stay in the draft while the user visits another, and are saved together).
#include <QWidget>

#include <functional>

#include "core/settings/models/app_settings.h"
#include "features/settings/widgets/settings_controls.h"

namespace orvo {

class ProviderContainer;

class SettingsSectionView : public QWidget {
  Q_OBJECT

public:
  using ChangeCallback = std::function<void(AppSettings)>;

  SettingsSectionView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                      QWidget* parent = nullptr)
      : QWidget(parent), container_(container), draft_(std::move(draft)), onChange_(std::move(onChange)) {}

  const AppSettings& draft() const { return draft_; }
  // The page's new draft; the view shows it.
  void setDraft(const AppSettings& draft) {
    draft_ = draft;
    draftChanged();
  }

protected:
  // Hands the page a new draft (which comes back through setDraft).
  void change(AppSettings next) {
    if (onChange_) onChange_(std::move(next));
  }
  virtual void draftChanged() {}
  ProviderContainer& container() const { return container_; }

  // The callback of a switch that sets the draft's `field`.
  std::function<void(bool)> switchSetter(bool AppSettings::*field);
  // A row of `section` labelled by the text of `key`: a switch showing the draft's `field`, named after the
  // key's last part, and `hint` in the row's hint slot.
  void addSwitchRow(SettingsSection* section, const char* key, bool AppSettings::*field, const QString& hint = {});
  // A row of `section` labelled by the text of `key`: a drop-down of `items` showing `value`, named after the
  // key's last part, and `hint` in the row's hint slot; a pick hands the page `apply(picked)`.
  void addDropdownRow(SettingsSection* section, const char* key, const QString& value,
                      const QList<SettingsDropdown::Item>& items, std::function<AppSettings(QString)> apply,
                      const QString& hint = {});

private:
  ProviderContainer& container_;
  AppSettings draft_;
  ChangeCallback onChange_;
};

// The sections whose settings come later (general, order and payment, products, documents): the section's
// title over an empty page, behind the same contract.
class PendingSettingsSectionView final : public SettingsSectionView {
  Q_OBJECT

public:
  PendingSettingsSectionView(ProviderContainer& container, const QString& sectionId, AppSettings draft,
                             ChangeCallback onChange, QWidget* parent = nullptr);
};

}  // namespace orvo
