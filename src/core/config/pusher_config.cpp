/*
 * Answers the realtime client's settings from the deployment values, read again at each call, and
 * works out where a channel authorisation may be asked for. authEndpoints() builds the addresses
 * from the API origin, and authEndpointsForToken() narrows them to that origin. When a secret is
 * set, useLocalSecretAuth() is true and the endpoints are not needed.
 */
#include "core/config/pusher_config.h"

#include <QUrl>

#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "core/utils/url_origin.h"

namespace orvo {
namespace {

const QString kAuthPath = QStringLiteral("/broadcasting/auth");

// The current base URL without "/api/pos/v1" and without trailing slashes.
QString realtimeOrigin() {
  // kAuthPath begins with a slash, so one left on the origin would double it.
  QString origin = ApiConfig::apiOrigin();
  while (origin.endsWith(u'/')) origin.chop(1);
  return origin;
}

}  // namespace

QString PusherConfig::appKey() { return DeploymentConfig::current().realtimeKey; }

QString PusherConfig::appSecret() { return DeploymentConfig::current().realtimeSecret; }

QString PusherConfig::appId() { return DeploymentConfig::current().realtimeAppId; }

QString PusherConfig::cluster() { return DeploymentConfig::current().realtimeCluster; }

QString PusherConfig::privateQrMenuChannel(const QString& branchId) {
  return QStringLiteral("private-branches.") + branchId + QStringLiteral(".qr-menu");
}

QStringList PusherConfig::authEndpoints() {
  const QString origin = realtimeOrigin();
  QStringList endpoints{origin + kAuthPath};
  const DeploymentConfig& deployment = DeploymentConfig::current();
  const QString& primary = deployment.primaryServiceDomain;
  const QString& alternate = deployment.alternateServiceDomain;
  // Unset domains offer no second endpoint (an empty domain "occurs" in every origin).
  if (!primary.isEmpty() && !alternate.isEmpty() && origin.contains(primary) && !origin.contains(alternate)) {
    // The test above makes sure indexOf() finds a match. Only the first occurrence changes: with
    // "one.test" and "two.test", host "pos.one.test" becomes "pos.two.test".
    QString second = origin;
    second.replace(second.indexOf(primary), primary.size(), alternate);
    endpoints << second + kAuthPath;
  }
  return endpoints;
}

QStringList PusherConfig::authEndpointsForToken() {
  const QUrl apiOrigin(ApiConfig::apiOrigin());
  QStringList sameOriginEndpoints;
  for (const QString& endpoint : authEndpoints()) {
    if (isSameOrigin(QUrl(endpoint), apiOrigin)) sameOriginEndpoints << endpoint;
  }
  return sameOriginEndpoints;
}

bool PusherConfig::useLocalSecretAuth() { return !appSecret().trimmed().isEmpty(); }

}  // namespace orvo
