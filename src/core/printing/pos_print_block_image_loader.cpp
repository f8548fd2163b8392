#include "core/printing/pos_print_block_image_loader.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/config/api_config.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/url_origin.h"
#include "platform/net/http_client.h"

namespace orvo {

namespace {

// Decoded pictures by the block's key, and the sizes made of them by key and width in dots.
QHash<QString, QImage>& decodedCache() {
  static QHash<QString, QImage> cache;
  return cache;
}

QHash<QString, QImage>& sizedCache() {
  static QHash<QString, QImage> cache;
  return cache;
}

QString baseKey(const Json& block, const QString& url) {
  const Json& cache = firstPresentValue(block, "cache");
  if (cache.is_object()) {
    const Json& named = firstPresentValue(cache, "key");
    const QString text = named.is_null() ? QString() : jsonTextForm(named);
    if (!text.isEmpty()) return text;
  }
  return url;
}

// No base address, no interceptors: nothing of the session travels with an image request.
net::HttpClient& imageClient() {
  static net::HttpClient* client = [] {
    net::HttpClientOptions options;
    options.baseUrl = [] { return QString(); };
    options.timeouts.connect = std::chrono::seconds(12);
    options.timeouts.receive = std::chrono::seconds(20);
    // The body is refused as it arrives once it passes the cap.
    options.maxAnswerBytes = PosPrintBlockImageLoader::kMaxImageBytes;
    return new net::HttpClient(options);
  }();
  return *client;
}

QString blockUrl(const Json& block) {
  const Json& url = firstPresentValue(block, "url");
  return url.is_null() ? QString() : jsonTextForm(url).trimmed();
}

}  // namespace

bool PosPrintBlockImageLoader::isAllowedUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) return true;
  const QUrl storage(ApiConfig::storageUrl(QString()));
  return isSameOrigin(url, storage) && url.path().startsWith(storage.path());
}

std::optional<QImage> PosPrintBlockImageLoader::decodeCapped(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxImageBytes) return std::nullopt;
  // Nothing when the format is not known; a refused (too large) or broken picture ends the attempt.
  bool recognised = false;
  const auto readWith = [&bytes, &recognised](const QByteArray& format) -> std::optional<QImage> {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return std::nullopt;
    recognised = true;
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
        static_cast<qint64>(size.width()) * size.height() > kMaxImagePixels) {
      return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
  };
  if (std::optional<QImage> image = readWith(QByteArray())) return image;
  if (recognised) return std::nullopt;
  return readWith(QByteArrayLiteral("jpeg"));
}

QString PosPrintBlockImageLoader::cacheKey(const Json& block, int paperWidthMm) {
  return baseKey(block, blockUrl(block)) + QStringLiteral("@") +
         QString::number(PosPrintBlockUtils::imageTargetWidth(block, paperWidthMm));
}

void PosPrintBlockImageLoader::clearCache() {
  decodedCache().clear();
  sizedCache().clear();
}

QCoro::Task<std::optional<QByteArray>> PosPrintBlockImageLoader::fetchImageBytes(QString address) {
  const QUrl url(address);
  if (!isAllowedUrl(url)) co_return std::nullopt;
  std::optional<QByteArray> result;
  try {
    net::HttpRequest request;
    request.path = url.toString(QUrl::FullyEncoded);
    const net::HttpResponse response = co_await imageClient().send(std::move(request));
    // A redirect must not have led somewhere an image may not come from.
    if (isAllowedUrl(response.url.isEmpty() ? url : response.url) && !response.body.isEmpty() &&
        response.body.size() <= kMaxImageBytes) {
      result = response.body;
    }
  } catch (...) {
    result.reset();
  }
  co_return result;
}

QCoro::Task<std::optional<QImage>> PosPrintBlockImageLoader::loadForBlock(Json block, int paperWidthMm) {
  const QString url = blockUrl(block);
  if (url.isEmpty()) co_return std::nullopt;
  const QString key = cacheKey(block, paperWidthMm);
  if (const auto cached = sizedCache().constFind(key); cached != sizedCache().constEnd()) co_return *cached;
  const QString base = baseKey(block, url);
  std::optional<QImage> decoded;
  if (const auto known = decodedCache().constFind(base); known != decodedCache().constEnd()) {
    decoded = *known;
  } else {
    const std::optional<QByteArray> bytes = co_await fetchImageBytes(url);
    if (!bytes) co_return std::nullopt;
    decoded = decodeCapped(*bytes);
    if (!decoded) co_return std::nullopt;
    decodedCache().insert(base, *decoded);
  }
  const int width = PosPrintBlockUtils::imageTargetWidth(block, paperWidthMm);
  const int height = std::clamp(
      static_cast<int>(std::lround(static_cast<double>(width) * decoded->height() / decoded->width())), 1, 100000);
  QImage sized = decoded->size() == QSize(width, height)
                     ? *decoded
                     : decoded->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  sizedCache().insert(key, sized);
  co_return sized;
}

}  // namespace orvo
