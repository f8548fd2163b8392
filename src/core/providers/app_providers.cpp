/*
 * Wires the shell's shared services into the provider graph. Each provider at the end pairs a
 * build function with a name, and the build function fetches its dependencies through Ref when it
 * runs, so watched dependencies rebuild it. The online state is the one stream: a signal
 * subscription and a one-time query feed the same emitter, and a shared flag settles which of them
 * speaks first. The version label is derived in two steps, from version info to text.
 */
#include "core/providers/app_providers.h"

#include <QCoreApplication>

#include "core/providers/global_providers.h"
#include "core/repositories/local_data_source.h"
#include "core/services/connectivity_service.h"
#include "platform/async/spawn.h"
#include "platform/system/app_directories.h"
#include "platform/system/system_connectivity.h"
#include "platform/system/system_device_identity.h"

namespace orvo {

// Version " 1.4.0 " with build "27" gives "v1.4.0 (27)"; with build "1.4.0" the bracket would
// repeat the version, so the result is "v1.4.0". A build without a version gives an empty string.
QString appVersionLabel(const AppVersionInfo& info) {
  const QString version = info.version.trimmed();
  const QString build = info.buildNumber.trimmed();
  if (version.isEmpty()) return {};
  if (!build.isEmpty() && build != version) return QStringLiteral("v") + version + QStringLiteral(" (") + build + QLatin1Char(')');
  return QStringLiteral("v") + version;
}

namespace providers {

namespace {

// Emits the service's first answer unless a change was reported meanwhile.
QCoro::Task<> emitFirstAnswer(std::shared_ptr<ConnectivityService> service, StreamEmitter<bool> emitter,
                              std::shared_ptr<bool> changeSeen) {
  // Connectivity signals can arrive while this is suspended, so the flag and the emitter are
  // tested after the await: an answer asked for earlier must not overwrite a newer reported state,
  // nor reach an emitter that is no longer active.
  const bool online = co_await service->hasInternet();
  if (!*changeSeen && emitter.active()) emitter.add(online);
}

}  // namespace

std::shared_ptr<LocalDataSource> buildLocalDataSource(Ref& ref) {
  return std::make_shared<LocalDataSource>(ref.watch(sharedPreferencesProvider));
}

std::shared_ptr<ConnectivityService> buildConnectivityService(Ref&) {
  return std::make_shared<ConnectivityService>(std::make_shared<SystemConnectivity>());
}

void startOnlineStream(Ref& ref, StreamEmitter<bool> emitter) {
  const std::shared_ptr<ConnectivityService> service = ref.watch(connectivityServiceProvider);
  // On the heap and shared because the signal handler and the coroutine both outlive this
  // function's frame.
  auto changeSeen = std::make_shared<bool>(false);
  // Connected before the first query is started, so a change reported during the query is caught
  // and sets the flag. The service is also the context object, which ends the connection when the
  // service is destroyed.
  const QMetaObject::Connection connection = QObject::connect(
      service.get(), &ConnectivityService::connectivityChanged, service.get(),
      [emitter, changeSeen](const Connectivity::Kinds& kinds) {
        *changeSeen = true;
        emitter.add(Connectivity::isConnected(kinds));  // Wi-Fi listed beside `none` is still offline
      });
  // Without this the handler would go on adding to the emitter of a disposed provider for as long
  // as the service lives.
  ref.onDispose([connection] { QObject::disconnect(connection); });
  spawn(ref, [&] { return emitFirstAnswer(service, emitter, changeSeen); }, "isOnlineProvider first answer");
}

std::shared_ptr<DeviceIdentity> buildDeviceIdentity(Ref&) {
  return std::make_shared<SystemDeviceIdentity>(AppDirectories::current().appDataDir());
}

// The version and build number the program was built with (see src/CMakeLists.txt); a version the running
// application declares itself takes precedence.
AppVersionInfo readAppVersionInfo(Ref&) {
  QString version = QCoreApplication::applicationVersion();
  // A version of spaces alone counts as undeclared, the same test appVersionLabel applies after
  // trimming.
  if (version.trimmed().isEmpty()) version = QStringLiteral(ORVO_APP_VERSION);
  return {version, QStringLiteral(ORVO_BUILD_NUMBER)};
}

QCoro::Task<QString> loadAppVersionLabel(Ref& ref) {
  const AppVersionInfo info = ref.watch(appVersionInfoProvider);
  co_return appVersionLabel(info);
}

}  // namespace providers

const Provider<std::shared_ptr<LocalDataSource>> localDataSourceProvider{
    providers::buildLocalDataSource, {.name = QStringLiteral("localDataSourceProvider")}};
const Provider<std::shared_ptr<ConnectivityService>> connectivityServiceProvider{
    providers::buildConnectivityService, {.name = QStringLiteral("connectivityServiceProvider")}};
const StreamProvider<bool> isOnlineProvider{providers::startOnlineStream,
                                            {.name = QStringLiteral("isOnlineProvider")}};
const Provider<std::shared_ptr<DeviceIdentity>> deviceIdentityProvider{
    providers::buildDeviceIdentity, {.name = QStringLiteral("deviceIdentityProvider")}};
const Provider<AppVersionInfo> appVersionInfoProvider{providers::readAppVersionInfo,
                                                      {.name = QStringLiteral("appVersionInfoProvider")}};
const FutureProvider<QString> appVersionProvider{providers::loadAppVersionLabel,
                                                 {.name = QStringLiteral("appVersionProvider")}};

}  // namespace orvo
