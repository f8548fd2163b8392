#pragma once

#include <QList>
#include <QString>

namespace orvo {

// One deployment of the back end.
struct ApiEnvironmentOption {
  QString id;        // stored in the settings as the chosen environment
  QString host;      // deployment value; may carry a scheme (see DeploymentConfig::originForHost)
  QString labelKey;  // translation key of the name shown in the environment menu
  QString authUrl;   // the environment's authentication service: origin + "/api/auth"

  bool operator==(const ApiEnvironmentOption&) const = default;
};

// The back-end environments and the process-wide base URL of the REST API. Hosts come from
// DeploymentConfig::current(); the base URL is the main environment's until applyEnvironment()
// replaces it, and every URL below is derived from the current value on each call.
class ApiConfig {
public:
  ApiConfig() = delete;

  static QString posApiPath();          // "/api/pos/v1"
  static QString defaultEnvironmentId();  // "www"

  // "www" then "dunel"; the first is the default.
  static QList<ApiEnvironmentOption> environments();
  // The environment whose id equals the trimmed id exactly (case counts); the first one for an empty
  // or unknown id.
  static ApiEnvironmentOption environmentById(const QString& id);
  // The environment's origin + "/api/pos/v1".
  static QString resolvePosApiBaseUrl(const QString& id);
  // Makes resolvePosApiBaseUrl(id) the current base URL.
  static void applyEnvironment(const QString& id);

  // The current base URL of the REST API.
  static QString baseUrl();
  // The current base URL with every "/api/pos/v1" removed.
  static QString apiOrigin();
  // apiOrigin() + "/storage/" + the stored file's relative path.
  static QString storageUrl(const QString& relativePath);
  // apiOrigin() + "/api/pos/desktop/update".
  static QString desktopUpdateCheckUrl();
};

}  // namespace orvo
