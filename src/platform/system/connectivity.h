#pragma once

// Whether the device has a network: online unless the platform reports that there is none.
#include <QObject>

namespace orvo {

class Connectivity : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual bool isOnline() const = 0;

 Q_SIGNALS:
  void onlineChanged(bool online);
};

}  // namespace orvo
