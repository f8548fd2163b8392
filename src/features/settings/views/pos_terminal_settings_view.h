#pragma once

// The terminal section: binds this device to a terminal (register) of the selected branch. It shows whether
// the device is registered, the terminal's id and name and this device's id, registers the device under a
// name, renames the bound terminal and refreshes the binding. It keeps its own data and acts at once on the
// back end and on the device's stored terminal record: the settings screen shows no Save or Cancel for it.
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

#include "core/models/terminal_record.h"
#include "features/settings/views/settings_view_page.h"

class QLabel;
class QLineEdit;

namespace orvo {

class Consumer;
class ProviderContainer;
class SettingsButton;

class PosTerminalSettingsView : public QWidget {
  Q_OBJECT

public:
  explicit PosTerminalSettingsView(ProviderContainer& container, QWidget* parent = nullptr);

  bool isHydrated() const { return hydrated_; }
  bool isBusy() const { return saving_ || refreshing_ || !hydrated_; }
  QString deviceId() const { return deviceId_; }

  void save();
  void refresh();

private:
  QCoro::Task<> bootstrap();
  QCoro::Task<> runSave();
  QCoro::Task<> runRefresh();
  void hydrateFromLocal();
  std::optional<TerminalRecord> local() const;
  bool ready() const;
  bool registered() const;
  void render();

  ProviderContainer& container_;
  Consumer* consumer_;
  QString name_;
  QString deviceId_;
  bool saving_ = false;
  bool refreshing_ = false;
  bool hydrated_ = false;
  bool modern_;
  SettingsViewPage page_;
  QPointer<QLineEdit> nameField_;
};

}  // namespace orvo
