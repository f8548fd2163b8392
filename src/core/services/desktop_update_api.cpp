/*
 * Asks the back end for the latest desktop release and downloads its installer to a file. The two
 * steps use separate HTTP clients: the check goes through the API client, the download through one
 * with longer timeouts and a size limit, unless the caller supplies its own. Failures of either
 * step surface as DesktopUpdateApiException, except a cancelled download, which keeps its original
 * error.
 */
#include "core/services/desktop_update_api.h"

#include <QUrl>

#include <algorithm>
#include <chrono>

#include "core/config/api_config.h"
#include "core/utils/json.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {

namespace {

// One flag for the whole process, off until allowLoopbackHttpForTesting turns it on.
bool& loopbackHttpAllowed() {
  static bool allowed = false;
  return allowed;
}

std::shared_ptr<net::HttpClient> makeDownloadClient() {
  net::HttpClientOptions options;
  // The base is empty because downloads are given as complete addresses.
  options.baseUrl = [] { return QString(); };
  options.timeouts.send = std::chrono::seconds(120);
  options.timeouts.receive = std::chrono::seconds(900);
  options.maxDownloadBytes = DesktopUpdateApi::kMaxInstallerBytes;
  return std::make_shared<net::HttpClient>(options);
}

QString describe(const net::HttpError& error, const QString& fallback) {
  const QString text = error.message().trimmed();
  return text.isEmpty() ? fallback : text;
}

}  // namespace

DesktopUpdateApi::DesktopUpdateApi(std::shared_ptr<net::HttpClient> api, std::shared_ptr<net::HttpClient> downloads)
    : api_(std::move(api)), downloads_(downloads ? std::move(downloads) : makeDownloadClient()) {}

// The host must be present, so "https:setup.exe" is refused despite its scheme. Plain http passes
// only for the two loopback names, and only while the flag is on.
bool DesktopUpdateApi::isAllowedDownloadUrl(const QString& address) {
  const QUrl url(address);
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) return true;
  const bool loopback = url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost");
  return loopbackHttpAllowed() && loopback && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

void DesktopUpdateApi::allowLoopbackHttpForTesting(bool allowed) { loopbackHttpAllowed() = allowed; }

QCoro::Task<std::optional<DesktopUpdateInfo>> DesktopUpdateApi::fetchLatest() {
  net::HttpRequest request;
  request.path = ApiConfig::desktopUpdateCheckUrl();
  net::HttpResponse response;
  try {
    auto sending = api_->send(std::move(request));
    response = co_await std::move(sending);
  } catch (const net::HttpError& error) {
    // The API client refuses statuses outside 2xx; below 500 they are answers here.
    const int status = error.statusCode();
    // A status from 1 to 499 is the server's answer: 404 means no update, others are reported by
    // number. Server errors and failures without a status fall through to the error's own text.
    if (error.kind() == net::HttpErrorKind::BadResponse && status > 0 && status < 500) {
      if (status == 204 || status == 404) co_return std::nullopt;
      throw DesktopUpdateApiException(QStringLiteral("Update check failed (%1)").arg(status));
    }
    throw DesktopUpdateApiException(describe(error, QStringLiteral("Update check failed")));
  }
  // A 204 counts as success for the client and so arrives here, not in the handler above.
  if (response.statusCode == 204 || response.statusCode == 404) co_return std::nullopt;
  if (response.statusCode < 200 || response.statusCode > 299) {
    throw DesktopUpdateApiException(QStringLiteral("Update check failed (%1)").arg(response.statusCode));
  }
  if (!response.data.is_object()) co_return std::nullopt;
  DesktopUpdateInfo info = DesktopUpdateInfo::fromJson(response.data);
  // A release without a version or a download address cannot be offered, so it counts as no
  // update.
  if (info.version.isEmpty() || !info.hasDownloadUrl()) co_return std::nullopt;
  co_return info;
}

QCoro::Task<> DesktopUpdateApi::downloadInstaller(net::CancelToken cancelToken, QString url,
                                                  std::function<void(double)> progress, QString filePath) {
  if (!isAllowedDownloadUrl(url)) {
    throw DesktopUpdateApiException(QStringLiteral("The installer must be downloaded over https."));
  }
  const auto report = [progress](qint64 received, qint64 total) {
    if (!progress) return;
    // 50 of 200 bytes reports 0.25. An unknown total reports 0.0 rather than dividing by zero, and
    // the clamp holds the value at 1.0 if more arrives than announced.
    progress(total > 0 ? std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0) : 0.0);
  };
  try {
    // The client never follows a redirect from https to http.
    auto downloading = downloads_->download(url, filePath, report, cancelToken);
    co_await std::move(downloading);
  } catch (const net::HttpError& error) {
    // Rethrown unchanged so that the caller can tell a cancellation from a failed download.
    if (error.kind() == net::HttpErrorKind::Cancel) throw;
    throw DesktopUpdateApiException(describe(error, QStringLiteral("Download failed")));
  }
}

}  // namespace orvo
