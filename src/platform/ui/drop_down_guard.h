#pragma once

// Keeps drop-downs from being changed by accident. A wheel turned over a drop-down that does not have
// the keyboard focus scrolls the page around it instead of changing its value, and the wheel never gives
// a drop-down the focus (a tap or Tab does). Installed once on the application, so every drop-down of
// every screen gets it; the look's style sheet opens their lists below them with up to ten rows.
#include <QObject>

class QApplication;

namespace orvo {

class DropDownGuard : public QObject {
  Q_OBJECT

public:
  // Installs the one guard on the application; later calls do nothing.
  static void install(QApplication* app);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  using QObject::QObject;
};

}  // namespace orvo
