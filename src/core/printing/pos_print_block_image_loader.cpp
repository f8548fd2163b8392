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

// Pictures by key, at most kMaxCachedBytes together: the least recently used go first, and a picture
// larger than the whole bound is not kept.
class ImageCache {
public:
  std::optional<QImage> find(const QString& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    it->lastUse = ++uses_;
    return it->image;
  }

  void insert(const QString& key, const QImage& image) {
    remove(key);
    const qint64 bytes = image.sizeInBytes();
    if (bytes > PosPrintBlockImageLoader::kMaxCachedBytes) return;
    entries_.insert(key, Entry{image, bytes, ++uses_});
    bytes_ += bytes;
    while (bytes_ > PosPrintBlockImageLoader::kMaxCachedBytes && !entries_.isEmpty()) {
      auto oldest = entries_.begin();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->lastUse < oldest->lastUse) oldest = it;
      }
      bytes_ -= oldest->bytes;
      entries_.erase(oldest);
    }
  }

  void clear() {
    entries_.clear();
    bytes_ = 0;
  }

  qint64 bytes() const { return bytes_; }

private:
  struct Entry {
    QImage image;
    qint64 bytes = 0;
    quint64 lastUse = 0;
  };

  void remove(const QString& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    bytes_ -= it->bytes;
    entries_.erase(it);
  }

  QHash<QString, Entry> entries_;
  qint64 bytes_ = 0;
  quint64 uses_ = 0;
};

// Decoded pictures under "decoded:" + the block's key, the sizes made of them under "sized:" + key and
// width in dots.
ImageCache& imageCache() {
  static ImageCache cache;
  return cache;
}

// The picture scaled (keeping its proportions) to at most `maxWidth` wide and within the kept pixel cap.
QImage withinKeptSize(const QImage& image, int maxWidth) {
  double scale = 1.0;
  if (image.width() > maxWidth) scale = static_cast<double>(maxWidth) / image.width();
  const double pixels = static_cast<double>(image.width()) * image.height() * scale * scale;
  if (pixels > PosPrintBlockImageLoader::kMaxKeptPixels) {
    scale *= std::sqrt(static_cast<double>(PosPrintBlockImageLoader::kMaxKeptPixels) / pixels);
  }
  if (scale >= 1.0) return image;
  const int width = std::max(1, static_cast<int>(std::floor(image.width() * scale)));
  const int height = std::max(1, static_cast<int>(std::floor(image.height() * scale)));
  return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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

void PosPrintBlockImageLoader::clearCache() { imageCache().clear(); }

qint64 PosPrintBlockImageLoader::cachedBytes() { return imageCache().bytes(); }

QCoro::Task<std::optional<QByteArray>> PosPrintBlockImageLoader::fetchImageBytes(
    QString address, std::function<void(qint64 received, qint64 total)> progress) {
  const QUrl url(address);
  if (!isAllowedUrl(url)) co_return std::nullopt;
  std::optional<QByteArray> result;
  try {
    net::HttpRequest request;
    request.path = url.toString(QUrl::FullyEncoded);
    request.progress = std::move(progress);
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
  const QString key = QStringLiteral("sized:") + cacheKey(block, paperWidthMm);
  if (std::optional<QImage> cached = imageCache().find(key)) co_return cached;
  const QString base = QStringLiteral("decoded:") + baseKey(block, url);
  std::optional<QImage> decoded = imageCache().find(base);
  if (!decoded) {
    const std::optional<QByteArray> bytes = co_await fetchImageBytes(url);
    if (!bytes) co_return std::nullopt;
    decoded = decodeCapped(*bytes);
    if (!decoded) co_return std::nullopt;
    // No paper is wider than kMaxKeptWidth dots: more of the picture is never drawn.
    decoded = withinKeptSize(*decoded, kMaxKeptWidth);
    imageCache().insert(base, *decoded);
  }
  int width = PosPrintBlockUtils::imageTargetWidth(block, paperWidthMm);
  int height = std::clamp(
      static_cast<int>(std::lround(static_cast<double>(width) * decoded->height() / decoded->width())), 1, 100000);
  // A tall picture is sized (and kept) within the page's pixel cap, narrower rather than taller; the size
  // is settled before any pixel is made.
  const double pixels = static_cast<double>(width) * height;
  if (pixels > kMaxKeptPixels) {
    const double scale = std::sqrt(static_cast<double>(kMaxKeptPixels) / pixels);
    width = std::max(1, static_cast<int>(std::floor(width * scale)));
    height = std::max(1, static_cast<int>(std::floor(height * scale)));
  }
  const QImage sized = decoded->size() == QSize(width, height)
                           ? *decoded
                           : decoded->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  imageCache().insert(key, sized);
  co_return sized;
}

}  // namespace orvo
