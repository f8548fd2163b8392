#pragma once

// The settings page: a working copy (the draft) of this device's settings record that the section views
// edit; nothing of it is stored before Save, and Cancel or a close button drops it and reloads the stored
// record. Seven sections chosen from the navigation; drawn classic or modern by the draft's selling layout,
// so choosing the modern layout redraws the page at once. A few actions of the sections store at once and
// are not undone by Cancel (terminal, passcode lock, printers, paper width, Arabic mode, print jobs that
// end up with a printer). The page closes itself on the page stack it was pushed on.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/settings/models/app_settings.h"

namespace orvo {

class ProviderContainer;
class SettingsSaveQueue;
class SettingsSectionView;

class SettingsScreen : public QWidget {
  Q_OBJECT

public:
  SettingsScreen(ProviderContainer& container, std::optional<QString> initialSection, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  // The id when it is one of the seven sections, else "general".
  static QString resolveNavId(const QString& id);

  QString selectedId() const { return selectedId_; }
  bool isLoaded() const { return loaded_; }
  bool isSaving() const { return saving_; }
  const std::optional<AppSettings>& draft() const { return draft_; }
  bool useModern() const;
  SettingsSectionView* sectionView() const { return view_; }

  void selectSection(const QString& id);
  void save();
  void cancel();

Q_SIGNALS:
  // The page closed itself (after Save, or Cancel's reload).
  void closed();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QCoro::Task<> hydrate();
  static QCoro::Task<> saveStep(QPointer<SettingsScreen> self, AppSettings draft);
  QCoro::Task<> runSave(AppSettings draft);
  QCoro::Task<> runCancel();
  void rebuild();
  void onDraftChanged(AppSettings next);
  void showSaving();
  void close();
  bool compact() const;
  QWidget* makeSectionView(QWidget* parent);

  ProviderContainer& container_;
  QString selectedId_;
  std::optional<AppSettings> draft_;
  bool loaded_ = false;
  bool saving_ = false;
  std::shared_ptr<SettingsSaveQueue> saves_;
  QWidget* frame_ = nullptr;
  SettingsSectionView* view_ = nullptr;
  bool builtModern_ = false;
  bool builtCompact_ = false;
  bool builtPhone_ = false;
};

}  // namespace orvo
