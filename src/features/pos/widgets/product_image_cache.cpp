/*
 * Fetches pictures by address and keeps the decoded images in memory, dropping the least recently
 * requested settled ones when there are too many. A request answers at once from entries_ or
 * queues the address; startNext runs a limited number of fetches, and finish stores each result,
 * starts the next and emits settled. entries_ and ages_ change together, as each entry holds its
 * place in ages_. The generation number ties a running fetch to the contents it was started for.
 */
#include "features/pos/widgets/product_image_cache.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>

#include "core/printing/pos_print_block_image_loader.h"
#include "platform/async/spawn.h"

namespace orvo {

namespace {

// The parameters are taken by value, so the coroutine owns them across the wait, when the caller's
// loop variables are gone.
QCoro::Task<> fetchInto(QPointer<ProductImageCache> cache, QString url, int generation,
                        std::function<void(const QImage&, bool)> done,
                        std::function<void(qint64, qint64)> progress) {
  // The printing side's image client: no base address, no interceptors, a byte cap, redirects checked.
  auto fetching = PosPrintBlockImageLoader::fetchImageBytes(url, std::move(progress));
  const std::optional<QByteArray> bytes = co_await std::move(fetching);
  // The cache can be destroyed during the wait; nobody is left to report to then.
  if (!cache) co_return;
  std::optional<QImage> decoded = bytes ? PosPrintBlockImageLoader::decodeCapped(*bytes) : std::nullopt;
  if (!decoded) {
    done(QImage(), false);
    co_return;
  }
  QImage image = *decoded;
  if (image.width() > ProductImageCache::kMaxSide || image.height() > ProductImageCache::kMaxSide) {
    image = image.scaled(ProductImageCache::kMaxSide, ProductImageCache::kMaxSide, Qt::KeepAspectRatioByExpanding,
                         Qt::SmoothTransformation);
  }
  Q_UNUSED(generation);
  done(image, true);
}

}  // namespace

// Made on first use and not deleted, so no destructor runs at program exit.
ProductImageCache& ProductImageCache::instance() {
  static ProductImageCache* cache = [] {
    auto* made = new ProductImageCache;
    made->clock_.start();
    made->progressTimer_.setSingleShot(true);
    made->progressTimer_.setInterval(kProgressEveryMs);
    connect(&made->progressTimer_, &QTimer::timeout, made, &ProductImageCache::progressed);
    return made;
  }();
  return *cache;
}

// Returns the present state without waiting; `image` may be null and is filled only when the
// status is loaded. A failed address is queued again once kRetryAfterMs has passed, but a refused
// one is not, since its address would be refused again.
ProductImageCache::Status ProductImageCache::request(const QString& url, QImage* image) {
  auto it = entries_.find(url);
  if (it != entries_.end() && it->status == Status::failed && !it->refused &&
      clock_.elapsed() - it->failedAtMs >= kRetryAfterMs) {
    // A failed fetch is tried again after a while.
    it->status = Status::loading;
    touch(*it, url);
    waiting_.push_back(url);
    startNext();
    return Status::loading;
  }
  if (it != entries_.end()) {
    touch(*it, url);
    if (image && it->status == Status::loaded) *image = it->image;
    return it->status;
  }
  Entry entry;
  ages_.push_front(url);
  entry.age = ages_.begin();
  if (!PosPrintBlockImageLoader::isAllowedUrl(QUrl(url))) {
    entry.status = Status::failed;
    entry.refused = true;
    entries_.insert(url, entry);
    trim();
    return Status::failed;
  }
  entries_.insert(url, entry);
  waiting_.push_back(url);
  trim();
  startNext();
  return Status::loading;
}

// Moves the address to the front, the newest end. The stored iterator must be replaced, because
// erase makes the old one invalid.
void ProductImageCache::touch(Entry& entry, const QString& url) {
  ages_.erase(entry.age);
  ages_.push_front(url);
  entry.age = ages_.begin();
}

// While many pictures are loading the count can stay above kMaxEntries; finish calls this again as
// they settle.
void ProductImageCache::trim() {
  // Pictures still loading stay; the oldest settled ones go first.
  auto it = ages_.end();
  while (entries_.size() > kMaxEntries && it != ages_.begin()) {
    --it;
    auto entry = entries_.find(*it);
    if (entry != entries_.end() && entry->status != Status::loading) {
      entries_.erase(entry);
      it = ages_.erase(it);
    }
  }
}

void ProductImageCache::startNext() {
  while (inFlight_ < kMaxInFlight && !waiting_.empty()) {
    const QString url = waiting_.front();
    waiting_.pop_front();
    // An address whose entry is gone is skipped without taking up a slot.
    if (!entries_.contains(url)) continue;
    ++inFlight_;
    const int generation = generation_;
    QPointer<ProductImageCache> self(this);
    auto done = [self, url, generation](const QImage& image, bool ok) {
      if (self) self->finish(url, image, ok, generation);
    };
    auto progress = [self, url, generation](qint64 received, qint64 total) {
      if (self) self->arrived(url, received, total, generation);
    };
    spawn(this, [&] { return fetchInto(self, url, generation, done, progress); }, "selling.productImage");
  }
}

void ProductImageCache::arrived(const QString& url, qint64 received, qint64 total, int generation) {
  if (generation != generation_) return;  // cleared meanwhile
  auto it = entries_.find(url);
  if (it == entries_.end() || it->status != Status::loading) return;
  it->received = received;
  it->total = total;
  // A running timer is left alone, so many small arrivals end in one signal per interval instead
  // of pushing it back.
  if (!progressTimer_.isActive()) progressTimer_.start();
}

// Gives no value while the total size is unknown; 30 of 120 bytes give 0.25.
std::optional<double> ProductImageCache::progress(const QString& url) const {
  const auto it = entries_.constFind(url);
  if (it == entries_.constEnd() || it->status != Status::loading || it->total <= 0) return std::nullopt;
  return std::clamp(static_cast<double>(it->received) / static_cast<double>(it->total), 0.0, 1.0);
}

void ProductImageCache::finish(const QString& url, const QImage& image, bool ok, int generation) {
  // Must come before the count goes down: clear has already set inFlight_ to 0, and an old fetch
  // would take it below zero.
  if (generation != generation_) return;  // cleared meanwhile
  --inFlight_;
  auto it = entries_.find(url);
  if (it != entries_.end()) {
    it->status = ok ? Status::loaded : Status::failed;
    it->image = image;
    it->received = 0;
    it->total = -1;
    if (!ok) it->failedAtMs = clock_.elapsed();
  }
  trim();
  startNext();
  // Emitted last, for failures too, so a listener that calls request finds the new state.
  Q_EMIT settled(url);
}

// Running fetches are not stopped; the raised generation makes finish and arrived ignore them.
void ProductImageCache::clear() {
  ++generation_;
  entries_.clear();
  ages_.clear();
  waiting_.clear();
  inFlight_ = 0;
  progressTimer_.stop();
}

}  // namespace orvo
