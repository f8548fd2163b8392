#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/pos_terminal.h"

namespace orvo {

namespace net {
class HttpClient;
}
class SessionStorage;

// The terminals (registers) of the selected branch ("<tenant>/pos-terminals"): lists them,
// registers this device as one under a name, and renames this device's terminal. Follows the
// resource-client convention (resource_client.h).
//
// Registration and renaming send the same request, keyed by this device's id. That id comes from the
// device-id source the client is built with (the system layer's stable id of this device), never from
// the caller.
class PosTerminalsApi {
public:
  using DeviceIdSource = std::function<QString()>;

  PosTerminalsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                  DeviceIdSource deviceId);

  // GET; terminals with an id above 0, in order. An answer without a list of the usual shapes is
  // read once more from "data" (a list, or a map holding a "data" list). Fallback: "Failed to load
  // terminals.".
  QCoro::Task<QList<PosTerminal>> listTerminals();

  // POST {"name": the name trimmed, "device_id": this device's id}. The answer must name a terminal
  // with an id above 0, else ApiException "Register response did not include a terminal id.".
  // Fallback: "Failed to register terminal.".
  QCoro::Task<PosTerminal> registerTerminal(QString name);

  // The same request; the answer's terminal whatever its id. Fallback: "Failed to update terminal
  // name.".
  QCoro::Task<PosTerminal> updateName(QString name);

  // Reads a list answer as listTerminals does.
  static QList<PosTerminal> readTerminals(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
  DeviceIdSource deviceId_;
};

}  // namespace orvo
