#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

// Values that belong to a deployment rather than to the code: back-end hosts per environment, the two
// service domains, the realtime service's account and the passcode salt. They come from
// "config/deployment.json" beside the program, overridden one by one by environment variables.
// A host given with a scheme ("http://127.0.0.1:8080") is used as it stands; a bare host means https.
struct DeploymentConfig {
  QString wwwHost;
  QString dunelHost;
  QString primaryServiceDomain;
  QString alternateServiceDomain;
  QString realtimeKey;
  QString realtimeSecret;
  QString realtimeAppId;
  QString realtimeCluster;
  QString realtimeHost;  // empty: the realtime service's own host for the cluster
  QString passcodeSalt;

  // Environment variables read by load(), each overriding the file's value of the same meaning.
  static const QStringList& environmentVariables();

  // Reads `<folder>/config/deployment.json` (a missing or unreadable file leaves the defaults), then
  // the environment variables. Never throws.
  static DeploymentConfig load(const QString& programFolder);

  // The process-wide value; `install` is called once at start (and by tests).
  static const DeploymentConfig& current();
  static void install(const DeploymentConfig& config);

  // "https://" + host, or the host itself when it already carries a scheme; no trailing "/".
  static QString originForHost(const QString& host);

  bool operator==(const DeploymentConfig&) const = default;
};

}  // namespace orvo
