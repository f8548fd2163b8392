#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

// The realtime channel through which paid QR-menu orders and waiter calls arrive: channel names,
// channel-authorisation endpoints on the back end, and the realtime service's account settings
// (deployment values from DeploymentConfig::current()).
class PusherConfig {
public:
  PusherConfig() = delete;

  static QString appKey();
  // Empty when the back end authorises channels (see useLocalSecretAuth). Never log or show it.
  static QString appSecret();
  static QString appId();
  static QString cluster();

  // "private-branches." + branch id + ".qr-menu"; the id is used as given.
  static QString privateQrMenuChannel(const QString& branchId);

  // The channel-authorisation endpoints, in the order to try: the API origin + "/broadcasting/auth",
  // then, when the origin is on the primary service domain (and not on the alternate one), the same
  // address with the primary domain replaced by the alternate one.
  static QStringList authEndpoints();
  // The endpoints that may receive the bearer token and tenant headers: those of authEndpoints() on
  // the API origin itself. The realtime client posts its authorisation requests only to these.
  static QStringList authEndpointsForToken();

  // True when the app secret, trimmed, is not empty: the client then signs channel authorisations
  // itself and asks no endpoint.
  static bool useLocalSecretAuth();
};

}  // namespace orvo
