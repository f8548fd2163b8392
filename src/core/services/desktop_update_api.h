#pragma once

// DesktopUpdateApi: the desktop-update manifest of the back end and the download of the installer it
// names.
//
// The manifest is read through the program's API client (it lies at the API origin). The installer is
// downloaded through a client of its own that carries nothing of the session (no token, no tenant
// headers), only over https (a redirect never leaves https), with a size cap.
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/api_exception.h"
#include "core/models/desktop_update_info.h"
#include "platform/net/cancel_token.h"

namespace orvo {

namespace net {
class HttpClient;
}

class DesktopUpdateApiException : public ApiException {
public:
  explicit DesktopUpdateApiException(QString message) : ApiException(std::move(message)) {}
};

class DesktopUpdateApi {
public:
  static constexpr qint64 kMaxInstallerBytes = qint64(512) * 1024 * 1024;

  // `api`: the API client's HTTP client; `downloads`: a client without session headers (none: one is
  // made with the download limits).
  explicit DesktopUpdateApi(std::shared_ptr<net::HttpClient> api, std::shared_ptr<net::HttpClient> downloads = nullptr);

  // The published update, or nothing (204, 404, a body that is not an object, a manifest without a
  // version or a download address). Fails with DesktopUpdateApiException "Update check failed (<status>)"
  // for other statuses below 500, and with the client's description ("Update check failed" without one)
  // for 5xx, time-outs and lost connections.
  QCoro::Task<std::optional<DesktopUpdateInfo>> fetchLatest();

  // Downloads the installer to `filePath`, reporting received / total (0.0 while the total is unknown).
  // A cancelled download fails with the client's cancellation error itself; a refused address (not https)
  // and every other failure with DesktopUpdateApiException ("Download failed" without a description).
  QCoro::Task<> downloadInstaller(net::CancelToken cancelToken, QString url, std::function<void(double)> progress,
                                  QString filePath);

  // Whether an installer may be downloaded from the address: https only.
  static bool isAllowedDownloadUrl(const QString& url);
  // Tests against the local back end (plain http on this machine) turn this on; off it stays.
  static void allowLoopbackHttpForTesting(bool allowed);

private:
  std::shared_ptr<net::HttpClient> api_;
  std::shared_ptr<net::HttpClient> downloads_;
};

}  // namespace orvo
