#pragma once

// DesktopUpdateBanner: the card in the side menus where a user sees the update workflow and drives it:
// an available (or required) update with its version and the download button, the download's progress,
// the install button once the installer is checked, and the outcome of a check the user asked for.
// It takes no space while DesktopUpdateState::showBanner is false.
//
// DesktopVersionUpdateRow: the program's version and a button that checks for updates.
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvo {

class BusySpinner;
class Consumer;
class ProviderContainer;
struct DesktopUpdateState;

class DesktopUpdateBanner : public QWidget {
  Q_OBJECT

public:
  DesktopUpdateBanner(ProviderContainer& container, QWidget* parent = nullptr);

  // Which card shows: "checking", "upToDate", "failed" or "update" (empty while hidden).
  QString cardKind() const { return kind_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* versionLabel() const { return version_; }
  QLabel* statusLabel() const { return status_; }
  QProgressBar* progressBar() const { return progress_; }
  QPushButton* actionButton() const { return action_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void present(const DesktopUpdateState& state);

  ProviderContainer& container_;
  Consumer* consumer_;
  QString kind_;
  QString tone_;  // "info", "success", "error", "warning"
  QLabel* icon_;
  QLabel* title_;
  QLabel* version_;
  QLabel* status_;
  QProgressBar* progress_;
  QPushButton* action_;
  int actionKind_ = 0;  // 1 download, 2 install, 3 retry check
};

class DesktopVersionUpdateRow : public QWidget {
  Q_OBJECT

public:
  DesktopVersionUpdateRow(ProviderContainer& container, QWidget* parent = nullptr);

  void setVersionLabel(const QString& label);
  QPushButton* checkButton() const { return check_; }
  QLabel* versionText() const { return version_; }

private:
  void present(const DesktopUpdateState& state);

  ProviderContainer& container_;
  Consumer* consumer_;
  QLabel* version_;
  QPushButton* check_;
  BusySpinner* spinner_;
};

}  // namespace orvo
