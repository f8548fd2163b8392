#pragma once

// The security section: this device's four-digit passcode lock (on, off, changed: stored at once on the
// device, whatever the settings page does next), cash in and out on or off, and which actions of the
// selling screens ask for the passcode (fields of the draft, stored with the page's Save). Turning a guard
// off while the lock is on asks for the passcode, and so does turning cash in and out off while its guard
// is on, since that clears the guard too.
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

#include "features/settings/views/settings_section_view.h"
#include "features/settings/views/settings_view_page.h"

namespace orvo {

class PasscodeSettingsView final : public SettingsSectionView {
  Q_OBJECT

public:
  PasscodeSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                       QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  bool lockEnabled() const;

  // The guarded actions in the order shown: the row key and the field.
  struct Guard {
    const char* key;
    bool AppSettings::*field;
  };
  static const QList<Guard>& guards();

  void setLock(bool on);
  void changePasscode();
  void setGuard(bool AppSettings::*field, bool requested);
  void setCashInOut(bool on);

protected:
  void draftChanged() override { render(); }

private:
  QCoro::Task<> runSetLock(bool on);
  QCoro::Task<> runChangePasscode();
  QCoro::Task<> runSetGuard(bool AppSettings::*field, bool requested);
  QCoro::Task<> runSetCashInOut();
  QCoro::Task<bool> confirmPasscode();
  // Runs `store`, a change of the device's passcode, with the view busy: a failure is shown, the view drawn
  // again and false given. On success the view is no longer busy but not drawn yet.
  bool storeBusy(const std::function<void()>& store);
  void render();

  bool busy_ = false;
  bool modern_;
  SettingsViewPage page_;
};

}  // namespace orvo
