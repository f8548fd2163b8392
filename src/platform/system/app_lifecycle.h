#pragma once

// Whether the program is in the foreground (its window active) or not.
#include <QObject>

namespace orvo {

class AppLifecycle : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual bool isForeground() const = 0;

 Q_SIGNALS:
  void foregroundChanged(bool foreground);
};

}  // namespace orvo
