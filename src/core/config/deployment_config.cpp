/*
 * Fills the deployment's settings from a JSON file and the environment, and holds the copy the
 * process uses. One table ties each setting's JSON key and environment variable to its member, and
 * both the loading and the list of variable names run over it. load() only returns a value;
 * install() makes a value the one that current() shows. originForHost() turns a configured host
 * into the start of a URL.
 */
#include "core/config/deployment_config.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace orvo {
namespace {

struct Field {
  const char* jsonKey;
  const char* envVar;
  QString DeploymentConfig::*member;
};

// A new setting needs a row here to be loaded and to appear in environmentVariables(), which keeps
// the order of the rows.
const Field kFields[] = {
    {"www_host", "ORVO_API_HOST_WWW", &DeploymentConfig::wwwHost},
    {"dunel_host", "ORVO_API_HOST_DUNEL", &DeploymentConfig::dunelHost},
    {"primary_service_domain", "ORVO_PRIMARY_SERVICE_DOMAIN", &DeploymentConfig::primaryServiceDomain},
    {"alternate_service_domain", "ORVO_ALTERNATE_SERVICE_DOMAIN", &DeploymentConfig::alternateServiceDomain},
    {"realtime_key", "ORVO_REALTIME_KEY", &DeploymentConfig::realtimeKey},
    {"realtime_secret", "ORVO_REALTIME_SECRET", &DeploymentConfig::realtimeSecret},
    {"realtime_app_id", "ORVO_REALTIME_APP_ID", &DeploymentConfig::realtimeAppId},
    {"realtime_cluster", "ORVO_REALTIME_CLUSTER", &DeploymentConfig::realtimeCluster},
    {"realtime_host", "ORVO_REALTIME_HOST", &DeploymentConfig::realtimeHost},
    {"passcode_salt", "ORVO_PASSCODE_SALT", &DeploymentConfig::passcodeSalt},
};

DeploymentConfig& currentConfig() {
  static DeploymentConfig config;
  return config;
}

}  // namespace

const QStringList& DeploymentConfig::environmentVariables() {
  static const QStringList names = [] {
    QStringList out;
    for (const Field& f : kFields) out << QString::fromLatin1(f.envVar);
    return out;
  }();
  return names;
}

DeploymentConfig DeploymentConfig::load(const QString& programFolder) {
  DeploymentConfig config;
  QFile file(QDir(programFolder).filePath(QStringLiteral("config/deployment.json")));
  if (file.open(QIODevice::ReadOnly)) {
    // With exceptions switched off, malformed text gives a discarded value that is no object, so a
    // broken file is passed over like a missing one.
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (json.is_object()) {
      for (const Field& f : kFields) {
        const auto it = json.find(f.jsonKey);
        // A value that is not a text is skipped and the member keeps its default.
        if (it != json.end() && it->is_string()) config.*(f.member) = QString::fromStdString(it->get<std::string>());
      }
    }
  }
  // Runs after the file so that the environment wins. A variable that is set but empty also counts
  // and replaces the file's value with an empty text.
  for (const Field& f : kFields) {
    if (qEnvironmentVariableIsSet(f.envVar)) config.*(f.member) = qEnvironmentVariable(f.envVar);
  }
  return config;
}

const DeploymentConfig& DeploymentConfig::current() { return currentConfig(); }

// Assigns into the one shared object, so references obtained from current() earlier show the new
// values. No lock guards this, so it must not run while another thread reads.
void DeploymentConfig::install(const DeploymentConfig& config) { currentConfig() = config; }

QString DeploymentConfig::originForHost(const QString& host) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  QString origin = host.trimmed();
  if (!scheme.match(origin).hasMatch()) origin = QStringLiteral("https://") + origin;
  while (origin.endsWith(QLatin1Char('/'))) origin.chop(1);
  return origin;
}

}  // namespace orvo
