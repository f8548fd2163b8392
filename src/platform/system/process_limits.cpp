/*
 * The POSIX side of the helper process limits, built on CPU clocks, resource limits and, on Linux,
 * prctl; stream mode and program names need no work here.
 */
#include "platform/system/process_limits.h"

#include <csignal>

#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <time.h>


namespace orvo {

std::optional<std::chrono::nanoseconds> processCpuTime(qint64 pid) {
  clockid_t clock = 0;
  // Zero is refused because clock_getcpuclockid would take it as the calling process.
  if (pid <= 0 || clock_getcpuclockid(static_cast<pid_t>(pid), &clock) != 0) return std::nullopt;
  timespec used{};
  if (clock_gettime(clock, &used) != 0) return std::nullopt;
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

bool capOwnMemory(qint64 bytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  (void)bytes;
  return false;
#else
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  (void)bytes;
  return false;
#endif
#endif
  rlimit limit{};
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  // Lowering the hard limit too keeps an unprivileged process from raising its cap again.
  limit.rlim_max = static_cast<rlim_t>(bytes);
  // RLIMIT_AS counts address space, so mapped but untouched memory also uses up the cap.
  return setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

void endWithParent() {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

void useBinaryStandardStreams() {}

QString programFileName(const QString& name) { return name; }

}  // namespace orvo
