#pragma once

// Product pictures of the selling grid. An address is fetched once, only over https or from the API's
// storage origin, through a client that carries nothing of the session (no token, no tenant headers),
// with a byte cap while it arrives and a pixel cap before decoding; the decoded picture is kept scaled
// down, and at most kMaxEntries pictures are kept (the least recently asked for go first). A few
// fetches run at a time; the others wait their turn. A refused address stays failed (the tile shows the
// broken-image symbol); a fetch that failed is tried again when the picture is asked for kRetryAfterMs
// later. While a picture arrives the cache knows how much of it is in, when the answer announced its size;
// it says so at most every kProgressEveryMs, so that a grid repaints its tiles in view a few times a
// second rather than once per network chunk.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <deque>
#include <list>
#include <optional>

namespace orvo {

class ProductImageCache : public QObject {
  Q_OBJECT

public:
  static constexpr int kMaxEntries = 600;
  static constexpr int kMaxSide = 256;  // pixels kept of each picture
  static constexpr int kMaxInFlight = 6;
  static constexpr qint64 kRetryAfterMs = 30'000;
  static constexpr int kProgressEveryMs = 100;

  enum class Status { loading, loaded, failed };

  static ProductImageCache& instance();

  // The state of the address; starts the fetch on the first ask. A loaded picture is in `image`.
  Status request(const QString& url, QImage* image = nullptr);
  // How much of a picture still loading has arrived, from 0 to 1; nothing when its size is unknown (not
  // announced, or nothing heard yet) or it is not loading.
  std::optional<double> progress(const QString& url) const;
  // Forgets everything (tests start from a known state).
  void clear();
  int inFlight() const { return inFlight_; }

Q_SIGNALS:
  // The address finished loading (or failed).
  void settled(const QString& url);
  // More of one or more pictures has arrived since the last time (at most every kProgressEveryMs).
  void progressed();

private:
  struct Entry {
    Status status = Status::loading;
    QImage image;
    bool refused = false;     // an address no picture may come from
    qint64 failedAtMs = 0;    // when the last fetch failed (the cache's clock)
    qint64 received = 0;      // bytes of the picture in so far, while it loads
    qint64 total = -1;        // the size its answer announced, -1 when unknown
    std::list<QString>::iterator age;
  };

  void startNext();
  void finish(const QString& url, const QImage& image, bool ok, int generation);
  void arrived(const QString& url, qint64 received, qint64 total, int generation);
  void touch(Entry& entry, const QString& url);
  void trim();

  QHash<QString, Entry> entries_;
  std::list<QString> ages_;  // most recent first
  std::deque<QString> waiting_;
  int inFlight_ = 0;
  int generation_ = 0;
  QElapsedTimer clock_;
  QTimer progressTimer_;  // runs while a progress report is due
};

}  // namespace orvo
