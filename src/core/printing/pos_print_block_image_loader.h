#pragma once

// Images of "image" and "logo" template blocks: fetched through a client of their own (no base address,
// no session headers), only over https or from the API's storage, with a byte cap while the answer arrives and
// a pixel cap before decoding; sized for the paper and kept in a cache bounded by bytes (the least recently
// used pictures go first). What is kept is scaled down first: a decoded picture to at most the widest paper,
// a sized one to within the page's pixel cap.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/utils/json.h"

namespace orvo {

class PosPrintBlockImageLoader {
public:
  PosPrintBlockImageLoader() = delete;

  static constexpr qint64 kMaxImageBytes = 5 * 1024 * 1024;
  static constexpr qint64 kMaxImagePixels = 16 * 1024 * 1024;
  static constexpr int kMaxImageSide = 8192;
  // The cache's bound, decoded and sized pictures together.
  static constexpr qint64 kMaxCachedBytes = 32 * 1024 * 1024;
  // A picture is never kept (nor handed out) above the page's pixel cap, nor a decoded one wider than
  // the widest paper's dots.
  static constexpr qint64 kMaxKeptPixels = 6'000'000;
  static constexpr int kMaxKeptWidth = 576;

  // The block's image at imageTargetWidth dots for the paper; nothing for a missing address, a refused
  // address, a failed download or undecodable bytes (failures are not cached). Never throws.
  static QCoro::Task<std::optional<QImage>> loadForBlock(Json block, int paperWidthMm);

  // The bytes behind an address, or nothing (refused address, failure, status outside 2xx, empty body,
  // more than kMaxImageBytes). Never throws. `progress` is told how much has arrived as it arrives (the
  // bytes so far and the announced size, -1 without one).
  static QCoro::Task<std::optional<QByteArray>> fetchImageBytes(
      QString url, std::function<void(qint64 received, qint64 total)> progress = {});

  // https anywhere, or any scheme under the API's storage address (same origin, path under "/storage/").
  static bool isAllowedUrl(const QUrl& url);
  // Decodes in any supported format, else as JPEG, after checking the announced size against the caps.
  static std::optional<QImage> decodeCapped(const QByteArray& bytes);
  // The block's "cache"."key" when "cache" is an object with a non-empty key, else its URL; with the
  // width in dots the block asks for on this paper, so a logo sized for one paper never goes to another.
  // The picture itself is downloaded once per key whatever the sizes made of it.
  static QString cacheKey(const Json& block, int paperWidthMm);

  // Forgets every cached image (tests start from a known state).
  static void clearCache();
  // The bytes of the pictures cached now.
  static qint64 cachedBytes();
};

}  // namespace orvo
