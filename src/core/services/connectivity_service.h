#pragma once

#include <QObject>

#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/system/connectivity.h"

namespace orvo {

// Whether the device has a network connection, over the platform's connectivity facility.
class ConnectivityService : public QObject {
  Q_OBJECT

public:
  explicit ConnectivityService(std::shared_ptr<Connectivity> connectivity, QObject* parent = nullptr);

  // Asks the platform once for its list of connection kinds: true unless it holds `none` (an empty
  // list counts as connected).
  QCoro::Task<bool> hasInternet() const;

Q_SIGNALS:
  // The platform's changes (each a list of connection kinds), handed on as they come.
  void connectivityChanged(const orvo::Connectivity::Kinds& kinds);

private:
  std::shared_ptr<Connectivity> connectivity_;
};

}  // namespace orvo
