#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/orvo_app_export.h"
#include "features/auth/screens/auth_gate.h"

namespace orvo {
class AppUiZoom;
class Consumer;
class DesktopUpdateHost;
class GlobalLoaderHost;
class OverlayHost;
class PosKeyboardRouteObserver;
class PosTouchKeyboardGuard;
class ProviderContainer;
}  // namespace orvo

namespace orvo::app {

// The zoom factor of a "100%"-style text: the number without "%" divided by 100 and limited to 0.7 to
// 1.4; 1.0 for text that is no number and for 0 or less.
ORVO_APP_EXPORT double zoomFactor(const QString& zoom);

// PosApp, the root of every screen. It follows the settings record (zoom, touch keyboard switch, look)
// and wraps every screen, outermost first, in the zoom, the touch keyboard guard, the update host and
// the overlay host that carries the global loader, dialogs and toasts. A change of language builds everything below it
// afresh: open dialogs close and the start-up gate shows its current step again.
class ORVO_APP_EXPORT RootView : public QWidget {
  Q_OBJECT

public:
  RootView(ProviderContainer& container, QWidget* parent = nullptr);
  ~RootView() override;

  AuthGate* gate() const { return gate_; }
  OverlayHost* overlayHost() const { return overlayHost_; }
  AppUiZoom* zoom() const { return zoom_; }

private:
  void followSettings();
  void rebuildForLanguage();

  ProviderContainer& container_;
  Consumer* consumer_;
  AppUiZoom* zoom_;
  PosTouchKeyboardGuard* guard_;
  DesktopUpdateHost* updateHost_;
  QWidget* navigator_;
  OverlayHost* overlayHost_;
  GlobalLoaderHost* loaderHost_;
  PosKeyboardRouteObserver* routeObserver_;
  QPointer<AuthGate> gate_;
  bool lookApplied_ = false;
};

}  // namespace orvo::app
