/*
 * Derives the back end's URLs from the deployment's hosts and keeps one current base URL for the
 * whole process. applyEnvironment() replaces that URL and baseUrl() fills it on first use, both
 * under the same mutex. The origin, storage and update URLs are worked out from baseUrl() on each
 * call, so they follow a change of environment at once, while a text already handed out does not.
 */
#include "core/config/api_config.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

#include "core/config/deployment_config.h"

namespace orvo {
namespace {

struct RuntimeBase {
  QMutex mutex;
  std::optional<QString> url;  // set on first use
};

RuntimeBase& runtimeBase() {
  static RuntimeBase base;
  return base;
}

ApiEnvironmentOption makeEnvironment(const char* id, const QString& host, const char* labelKey) {
  return ApiEnvironmentOption{
      QString::fromLatin1(id),
      host,
      QString::fromLatin1(labelKey),
      DeploymentConfig::originForHost(host) + QStringLiteral("/api/auth"),
  };
}

}  // namespace

QString ApiConfig::posApiPath() { return QStringLiteral("/api/pos/v1"); }

QString ApiConfig::defaultEnvironmentId() { return QStringLiteral("www"); }

QList<ApiEnvironmentOption> ApiConfig::environments() {
  const DeploymentConfig& deployment = DeploymentConfig::current();
  return {
      makeEnvironment("www", deployment.wwwHost, "pos.api_env.default"),
      makeEnvironment("dunel", deployment.dunelHost, "pos.api_env.dunel"),
  };
}

ApiEnvironmentOption ApiConfig::environmentById(const QString& id) {
  QString wanted = id.trimmed();
  if (wanted.isEmpty()) wanted = defaultEnvironmentId();
  const QList<ApiEnvironmentOption> all = environments();
  for (const ApiEnvironmentOption& option : all) {
    if (option.id == wanted) return option;
  }
  // The list has a fixed pair of entries, so first() has an element to return. "DUNEL" ends up
  // here, because the comparison is exact.
  return all.first();
}

QString ApiConfig::resolvePosApiBaseUrl(const QString& id) {
  return DeploymentConfig::originForHost(environmentById(id).host) + posApiPath();
}

void ApiConfig::applyEnvironment(const QString& id) {
  // Worked out before the lock is taken, so the mutex is held only for the assignment.
  const QString url = resolvePosApiBaseUrl(id);
  RuntimeBase& base = runtimeBase();
  const QMutexLocker lock(&base.mutex);
  base.url = url;
}

QString ApiConfig::baseUrl() {
  RuntimeBase& base = runtimeBase();
  const QMutexLocker lock(&base.mutex);
  // The result is kept, so a DeploymentConfig installed after this point reaches the base URL only
  // through applyEnvironment().
  if (!base.url) base.url = resolvePosApiBaseUrl(defaultEnvironmentId());
  return *base.url;
}

// baseUrl() returns its own copy, so remove() leaves the stored URL as it is.
QString ApiConfig::apiOrigin() { return baseUrl().remove(posApiPath()); }

QString ApiConfig::storageUrl(const QString& relativePath) {
  const QString origin = apiOrigin();
  QString url;
  // 9 is the length of "/storage/", so the three parts fit into one allocation. The path is
  // appended as given; a leading "/" in it would stand beside the one already there.
  url.reserve(origin.size() + 9 + relativePath.size());
  url += origin;
  url += QLatin1String("/storage/");
  url += relativePath;
  return url;
}

QString ApiConfig::desktopUpdateCheckUrl() { return apiOrigin() + QStringLiteral("/api/pos/desktop/update"); }

}  // namespace orvo
