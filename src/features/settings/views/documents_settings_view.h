#pragma once

// The documents section: the default document-number format with a sample of it, and the list of
// per-document-type formats with a button that adds one. Edits the settings page's draft only.
#include <QPointer>

#include "features/settings/views/settings_section_view.h"
#include "features/settings/views/settings_view_page.h"

class QLabel;

namespace orvo {

class SettingsBorderedTextField;

class DocumentsSettingsView final : public SettingsSectionView {
  Q_OBJECT

public:
  static constexpr auto kBuiltInFormat = "%YEAR%-%TYPE%-%COUNTER%";

  DocumentsSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                        QWidget* parent = nullptr);

  // The format with fixed sample values: "%YEAR%" 26, "%TYPE%" 200, "%COUNTER%" 000001 (upper case only).
  static QString buildSample(const QString& format);

  void resetFormat();
  void addOverride();

protected:
  void draftChanged() override;

private:
  void render();
  QString sampleText() const;

  SettingsViewPage page_;
  AppSettings shown_;
  QPointer<SettingsBorderedTextField> field_;
  QPointer<QLabel> sample_;
};

}  // namespace orvo
