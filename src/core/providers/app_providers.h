#pragma once

// Shared services of the shell beside the global ones: JSON values in the preference store, network
// connectivity, the device's identity and the program's version label. Each is built on its first read
// and kept for the rest of the run.
#include <QString>

#include <memory>

#include "platform/reactive/future_provider.h"
#include "platform/reactive/provider.h"
#include "platform/reactive/stream_provider.h"

namespace orvo {

class ConnectivityService;
class DeviceIdentity;
class LocalDataSource;

// The program's version and build number, as the platform reports them.
struct AppVersionInfo {
  QString version;
  QString buildNumber;

  bool operator==(const AppVersionInfo&) const = default;
};

// "v" + version, with " (" + build + ")" when the build is not empty and differs from the version;
// empty when the version is empty. Both are trimmed first.
QString appVersionLabel(const AppVersionInfo& info);

namespace providers {
std::shared_ptr<LocalDataSource> buildLocalDataSource(Ref& ref);
std::shared_ptr<ConnectivityService> buildConnectivityService(Ref& ref);
void startOnlineStream(Ref& ref, StreamEmitter<bool> emitter);
std::shared_ptr<DeviceIdentity> buildDeviceIdentity(Ref& ref);
AppVersionInfo readAppVersionInfo(Ref& ref);
QCoro::Task<QString> loadAppVersionLabel(Ref& ref);
}  // namespace providers

// Watches sharedPreferencesProvider.
extern const Provider<std::shared_ptr<LocalDataSource>> localDataSourceProvider;

// Over the platform's connectivity facility.
extern const Provider<std::shared_ptr<ConnectivityService>> connectivityServiceProvider;

// Whether a network connection is available: first the service's answer, then every change it reports.
extern const StreamProvider<bool> isOnlineProvider;

// The platform's stable id of this device (kept in the program's data folder).
extern const Provider<std::shared_ptr<DeviceIdentity>> deviceIdentityProvider;

// The application's version information (QCoreApplication's version; no build number).
extern const Provider<AppVersionInfo> appVersionInfoProvider;

// The version label shown to users (appVersionLabel of appVersionInfoProvider).
extern const FutureProvider<QString> appVersionProvider;

}  // namespace orvo
