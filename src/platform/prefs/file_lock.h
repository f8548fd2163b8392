#pragma once

#include <QString>

#include <chrono>

namespace orvo {

// An exclusive lock between processes, kept as a lock file beside what it guards ("<file>.lock").
//
// The system holds the lock for the process that took it and lets it go when that process ends, however
// it ends. So a lock file is busy only while a live process holds it, whatever the file contains: one left
// empty by a writer killed before it could write anything, one naming a process long gone, or one naming a
// process that is alive but holds nothing, is taken at once. There is no age after which a lock counts as
// stale, and nothing waits for one to grow old.
//
// On Linux and macOS the lock is flock() on the file, which the holder removes as it lets go; on Windows it
// is LockFileEx on the file, which stays.
//
// Not thread-safe; one object takes the lock once.
class FileLock {
 public:
  enum class Outcome {
    taken,   // held until release() or destruction
    busy,    // another live process (or another FileLock in this one) held it the whole time
    failed,  // the lock file cannot be opened or locked at all (see problem())
  };

  explicit FileLock(QString path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock. While another holder keeps it, tries again until `patience` has passed (zero: once).
  Outcome take(std::chrono::milliseconds patience);
  bool held() const;
  // False when the lock was taken on a file system that keeps no locks (some network shares): the file is
  // held, but nothing keeps another process out.
  bool enforced() const { return enforced_; }
  // Lets the lock go (nothing when it is not held).
  void release();

  // Why the last take() failed, for the log.
  const QString& problem() const { return problem_; }

 private:
  enum class Attempt { taken, busy, replaced, failed };
  Attempt tryOnce();

  QString path_;
  QString problem_;
  bool enforced_ = true;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace orvo
