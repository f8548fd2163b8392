#pragma once

// Product pictures of the selling grid. An address is fetched once, only over https or from the API's
// storage origin, through a client that carries nothing of the session (no token, no tenant headers),
// with a byte cap while it arrives and a pixel cap before decoding; the decoded picture is kept scaled
// down, and at most kMaxEntries pictures are kept (the least recently asked for go first). A few
// fetches run at a time; the others wait their turn. A refused address stays failed (the tile shows the
// broken-image symbol); a fetch that failed is tried again when the picture is asked for kRetryAfterMs
// later.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <list>

namespace orvo {

class ProductImageCache : public QObject {
  Q_OBJECT

public:
  static constexpr int kMaxEntries = 600;
  static constexpr int kMaxSide = 256;  // pixels kept of each picture
  static constexpr int kMaxInFlight = 6;
  static constexpr qint64 kRetryAfterMs = 30'000;

  enum class Status { loading, loaded, failed };

  static ProductImageCache& instance();

  // The state of the address; starts the fetch on the first ask. A loaded picture is in `image`.
  Status request(const QString& url, QImage* image = nullptr);
  // Forgets everything (tests start from a known state).
  void clear();
  int inFlight() const { return inFlight_; }

Q_SIGNALS:
  // The address finished loading (or failed).
  void settled(const QString& url);

private:
  struct Entry {
    Status status = Status::loading;
    QImage image;
    bool refused = false;     // an address no picture may come from
    qint64 failedAtMs = 0;    // when the last fetch failed (the cache's clock)
    std::list<QString>::iterator age;
  };

  void startNext();
  void finish(const QString& url, const QImage& image, bool ok, int generation);
  void touch(Entry& entry, const QString& url);
  void trim();

  QHash<QString, Entry> entries_;
  std::list<QString> ages_;  // most recent first
  std::deque<QString> waiting_;
  int inFlight_ = 0;
  int generation_ = 0;
  QElapsedTimer clock_;
};

}  // namespace orvo
