/*
 * Builds the widget tree that fills the main window and keeps it in step with settings and
 * language. Zoom, keyboard guard, update host and navigator are nested in that order, with the
 * sign-in gate innermost; the overlay host sits beside the update host inside the guard. A
 * settings change adjusts the existing tree, while a language change closes the overlays and
 * replaces the gate.
 */
#include "app/root_view.h"

#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "core/widgets/global_loader_host.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "core/widgets/pos_touch_keyboard_guard.h"
#include "features/auth/screens/auth_gate.h"
#include "features/pos/realtime/pos_route_observer.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/update/widgets/desktop_update_host.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/overlay_host.h"

namespace orvo::app {

// "85%" gives 0.85, "200%" is held to 1.4 and "50" to 0.7. Text that is no number, zero and
// negatives give 1.0; writing the test as !(value > 0) turns away NaN as well.
double zoomFactor(const QString& zoom) {
  QString text = zoom;
  text.remove(QLatin1Char('%'));
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !(value > 0)) return 1.0;
  return std::clamp(value / 100.0, 0.7, 1.4);
}

RootView::RootView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("rootView"));
  QFont base = font();
  base.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic")});
  setFont(base);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  zoom_ = new AppUiZoom(this);
  layout->addWidget(zoom_);
  guard_ = new PosTouchKeyboardGuard(zoom_);
  zoom_->layout()->addWidget(guard_);
  auto* content = new QVBoxLayout(guard_->content());
  content->setContentsMargins(0, 0, 0, 0);
  updateHost_ = new DesktopUpdateHost(container_, guard_->content());
  content->addWidget(updateHost_);
  navigator_ = new QWidget(updateHost_);
  navigator_->setObjectName(QStringLiteral("navigator"));
  auto* navigatorLayout = new QVBoxLayout(navigator_);
  navigatorLayout->setContentsMargins(0, 0, 0, 0);
  updateHost_->setChild(navigator_);

  // Created after the update host under the same parent, so Qt stacks it above; it is in no layout
  // here.
  overlayHost_ = new OverlayHost(guard_->content());
  loaderHost_ = new GlobalLoaderHost(overlayHost_, container_);
  routeObserver_ = new PosKeyboardRouteObserver(this);
  routeObserver_->observe(overlayHost_);
  posRouteObserver().observe(overlayHost_);

  // Watched only once the tree exists, because `followSettings` uses `zoom_`.
  consumer_->watch(appSettingsProvider, [this](const AppSettings&) { followSettings(); });
  connect(&TranslationLoader::instance(), &TranslationLoader::languageChanged, this, &RootView::rebuildForLanguage);
  setLayoutDirection(TranslationLoader::instance().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  gate_ = new AuthGate(container_, navigator_);
  navigatorLayout->addWidget(gate_);
}

RootView::~RootView() = default;

void RootView::followSettings() {
  const AppSettings settings = container_.read(appSettingsProvider);
  // A static switch, so it holds for the whole program and not just this window.
  PosSoftKeyboard::virtualKeyboardEnabled = settings.enableVirtualKeyboard;
  zoom_->setFactor(zoomFactor(settings.zoom));
  // Any layout other than modern falls back to the classic look.
  const Look look = settings.screenLayout() == PosScreenLayout::modern ? Look::Modern : Look::Classic;
  // The first time always: the application starts without any sheet, whatever look is remembered.
  if (!lookApplied_ || look != currentLook()) applyLook(look);
  lookApplied_ = true;
  window()->setWindowTitle(orvo::tr(QStringLiteral("app.title")));
}

void RootView::rebuildForLanguage() {
  setLayoutDirection(TranslationLoader::instance().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  // Open dialogs, panels and sheets close; the gate is built again from the providers' state.
  overlayHost_->removeRouteOverlays();
  if (gate_) {
    // Deletion waits for the event loop, so code of the old gate still on the call stack can
    // finish. Until then it is hidden and out of the layout, leaving the space to the new one.
    gate_->hide();
    navigator_->layout()->removeWidget(gate_);
    gate_->deleteLater();
  }
  gate_ = new AuthGate(container_, navigator_);
  navigator_->layout()->addWidget(gate_);
  window()->setWindowTitle(orvo::tr(QStringLiteral("app.title")));
  // The gate was swapped without an overlay opening, so the keyboard observer is told by hand.
  routeObserver_->didPush();
}

}  // namespace orvo::app
