/*
 * Reads the application state once at construction, then follows its change signal and reports
 * only real switches between foreground and background.
 */
#include "platform/system/system_app_lifecycle.h"

#include <QGuiApplication>

namespace orvo {

SystemAppLifecycle::SystemAppLifecycle(QObject* parent) : AppLifecycle(parent) {
  foreground_ = isForegroundState(QGuiApplication::applicationState());
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, &SystemAppLifecycle::update);
  }
}

bool SystemAppLifecycle::isForegroundState(Qt::ApplicationState state) { return state == Qt::ApplicationActive; }

void SystemAppLifecycle::update(Qt::ApplicationState state) {
  const bool foreground = isForegroundState(state);
  // Several states count as background, so going from inactive to hidden, for example, emits
  // nothing.
  if (foreground == foreground_) return;
  foreground_ = foreground;
  Q_EMIT foregroundChanged(foreground_);
}

}  // namespace orvo
