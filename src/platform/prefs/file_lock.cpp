#include "platform/prefs/file_lock.h"

#include <QDir>
#include <QFile>

#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace orvo {

namespace {

// Between two attempts on a busy lock: short beside the few milliseconds a holder keeps it.
constexpr auto kRetryStep = std::chrono::microseconds(250);

}  // namespace

FileLock::FileLock(QString path) : path_(std::move(path)) {}

FileLock::~FileLock() { release(); }

FileLock::Outcome FileLock::take(std::chrono::milliseconds patience) {
  if (held()) return Outcome::taken;
  problem_.clear();
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    switch (tryOnce()) {
      case Attempt::taken:
        return Outcome::taken;
      case Attempt::failed:
        return Outcome::failed;
      case Attempt::replaced:
        // The file was let go and removed (or replaced) while this attempt opened it: try the new one.
        if (std::chrono::steady_clock::now() >= deadline) return Outcome::busy;
        break;
      case Attempt::busy:
        if (std::chrono::steady_clock::now() >= deadline) return Outcome::busy;
        std::this_thread::sleep_for(kRetryStep);
        break;
    }
  }
}

#ifdef _WIN32

bool FileLock::held() const { return handle_ != nullptr; }

FileLock::Attempt FileLock::tryOnce() {
  // Read and write access, sharing both but not deletion: a writer of an older version, which opens its lock
  // file sharing reading only, keeps this open from succeeding while it holds its lock, and nobody removes the
  // file under a holder.
  const QString native = QDir::toNativeSeparators(path_);
  HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return Attempt::busy;
    problem_ = qt_error_string(static_cast<int>(error));
    return Attempt::failed;
  }
  OVERLAPPED whole{};
  enforced_ = true;
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
      enforced_ = false;  // a share that keeps no locks: held, keeping nobody out
      handle_ = handle;
      return Attempt::taken;
    }
    CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Attempt::busy;
    problem_ = qt_error_string(static_cast<int>(error));
    return Attempt::failed;
  }
  handle_ = handle;
  return Attempt::taken;
}

void FileLock::release() {
  if (!handle_) return;
  OVERLAPPED whole{};
  UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &whole);
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

#else

bool FileLock::held() const { return fd_ >= 0; }

FileLock::Attempt FileLock::tryOnce() {
  const QByteArray native = QFile::encodeName(path_);
  const int fd = ::open(native.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    problem_ = qt_error_string(errno);
    return Attempt::failed;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    problem_ = QStringLiteral("the lock's place holds something other than a file");
    return Attempt::failed;
  }
  int locked = 0;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  enforced_ = true;
  if (locked != 0) {
    const int error = errno;
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS) {
      enforced_ = false;  // a file system that keeps no locks: held, keeping nobody out
    } else {
      ::close(fd);
      if (error == EWOULDBLOCK) return Attempt::busy;
      problem_ = qt_error_string(error);
      return Attempt::failed;
    }
  }
  // Only the file still at the path is the lock: a holder removes it while it still holds it, as it lets go,
  // so a file taken after that is no longer the one others open. Checked while holding it, this cannot change.
  struct stat current {};
  if (::stat(native.constData(), &current) != 0 || current.st_dev != opened.st_dev || current.st_ino != opened.st_ino) {
    ::close(fd);
    return Attempt::replaced;
  }
  fd_ = fd;
  return Attempt::taken;
}

void FileLock::release() {
  if (fd_ < 0) return;
  // Removed before it is let go: nobody can take a file that is no longer at the path (see tryOnce).
  ::unlink(QFile::encodeName(path_).constData());
  ::close(fd_);
  fd_ = -1;
}

#endif  // _WIN32

}  // namespace orvo
