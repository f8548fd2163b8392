#pragma once

// AuthGate: the home of the root view. From the sign-in state, the tenant state, the settings bootstrap
// and the workspace bootstrap it decides which single screen fills the window, from the first frame to
// the selling screen. A screen is replaced only when the step changes, so a form keeps what was typed
// while the state behind it moves.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace orvo {

struct AppSettings;
class Consumer;
class PosWaiterCallHost;
class ProviderContainer;

// A plain screen with the message, "Retry" and, under it, a way to sign out.
class TenantErrorView : public QWidget {
  Q_OBJECT

public:
  TenantErrorView(const QString& message, std::function<void()> retry, std::function<void()> signOut,
                  QWidget* parent = nullptr);
  QString message() const;

private:
  QLabel* message_;
};

// Inside the settings bootstrap: the layout choice until a layout is chosen, the workspace loading, then
// the selling screen.
class PosReadyGate : public QWidget {
  Q_OBJECT

public:
  explicit PosReadyGate(ProviderContainer& container, QWidget* parent = nullptr);
  QString currentStep() const { return step_; }
  QWidget* currentScreen() const { return current_; }

Q_SIGNALS:
  // A new screen is shown: "layout", "loading", "failed:" + the failure, or "pos".
  void stepChanged(const QString& step);

private:
  void rebuild();
  void show(const QString& step, const std::function<QWidget*()>& make);
  void ensureStarted();

  ProviderContainer& container_;
  Consumer* consumer_;
  QStackedLayout* stack_;
  QString step_;
  QPointer<QWidget> current_;
};

class AuthGate : public QWidget {
  Q_OBJECT

public:
  explicit AuthGate(ProviderContainer& container, QWidget* parent = nullptr);

  // The step shown: "signingIn", "login", "tenantLoading", "tenantError", "selection", "settingsLoading"
  // or "ready".
  QString currentStep() const { return step_; }
  QWidget* currentScreen() const { return current_; }

Q_SIGNALS:
  void stepChanged(const QString& step);

private:
  void syncLocale();
  bool keepsArabicForTheBootstrap(const AppSettings& settings) const;
  void rebuild();
  void show(const QString& step, const QString& key, const std::function<QWidget*()>& make);
  void showInWaiterHost(const QString& step, const std::function<QWidget*()>& make);

  ProviderContainer& container_;
  Consumer* consumer_;
  QStackedLayout* stack_;
  QString lastLanguage_;
  bool languageCopied_ = false;
  bool bootstrapWatched_ = false;
  QString step_;
  QString key_;
  QPointer<QWidget> current_;
  QPointer<PosWaiterCallHost> waiterHost_;
};

}  // namespace orvo
