#pragma once

#include <QObject>

#include <memory>

#include <qcoro/qcorotask.h>

namespace orvo {

class Connectivity;

// Whether the device has a network connection, over the platform's connectivity facility.
class ConnectivityService : public QObject {
  Q_OBJECT

public:
  explicit ConnectivityService(std::shared_ptr<Connectivity> connectivity, QObject* parent = nullptr);

  // Asks the platform once: true unless it reports that there is no connection.
  QCoro::Task<bool> hasInternet() const;

Q_SIGNALS:
  // The platform's changes, handed on as they come.
  void connectivityChanged(bool online);

private:
  std::shared_ptr<Connectivity> connectivity_;
};

}  // namespace orvo
