#pragma once

// Setting the program up for a test the way the entry does at start: which back end the "www"
// environment (and the realtime service) talks to, and the shipped translations in a language.
#include <QString>

#include <functional>

#include "backend/local_backend.h"
#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "platform/l10n/translation_loader.h"
#include "support/test_paths.h"

namespace orvo::test {

// The "www" environment talks to `origin` (and "dunel" to `dunelOrigin` when given).
inline void pointAtBackend(const QString& origin, const QString& dunelOrigin = {}) {
  DeploymentConfig deployment;
  deployment.wwwHost = origin;
  if (!dunelOrigin.isEmpty()) deployment.dunelHost = dunelOrigin;
  DeploymentConfig::install(deployment);
  ApiConfig::applyEnvironment(QStringLiteral("www"));
}

// While it lives, the deployment is the one in place changed by `change`, with the "www" environment
// applied; the previous deployment is put back when it ends.
class ScopedDeployment {
public:
  explicit ScopedDeployment(const std::function<void(DeploymentConfig&)>& change)
      : previous_(DeploymentConfig::current()) {
    DeploymentConfig next = previous_;
    change(next);
    DeploymentConfig::install(next);
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }
  ~ScopedDeployment() {
    DeploymentConfig::install(previous_);
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }
  ScopedDeployment(const ScopedDeployment&) = delete;
  ScopedDeployment& operator=(const ScopedDeployment&) = delete;

private:
  DeploymentConfig previous_;
};

// Back to no deployment values.
inline void forgetBackend() {
  DeploymentConfig::install({});
  ApiConfig::applyEnvironment(QStringLiteral("www"));
}

// `config` with the local back end's realtime service as its realtime: the key, app id and cluster of the
// service's account, and no secret.
inline DeploymentConfig withRealtimeOf(backend::LocalBackend& backend,
                                       DeploymentConfig config = DeploymentConfig::current()) {
  const auto& account = backend.realtime().account();
  config.realtimeKey = account.key;
  config.realtimeAppId = account.appId;
  config.realtimeCluster = account.cluster;
  config.realtimeSecret.clear();
  config.realtimeHost = backend.realtime().origin();
  return config;
}

inline void useShippedTranslations(const QString& language = QStringLiteral("en")) {
  TranslationLoader::instance().load(sourcePath(QStringLiteral("assets")));
  TranslationLoader::instance().setLanguage(language);
}

}  // namespace orvo::test
