#include "platform/system/process_limits.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace orvo {

namespace {

quint64 ticks(const FILETIME& time) {
  return (quint64(time.dwHighDateTime) << 32) | quint64(time.dwLowDateTime);
}

}  // namespace

std::optional<std::chrono::nanoseconds> processCpuTime(qint64 pid) {
  if (pid <= 0) return std::nullopt;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return std::nullopt;
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  const BOOL read = GetProcessTimes(process, &created, &exited, &kernel, &user);
  CloseHandle(process);
  if (!read) return std::nullopt;
  // In units of 100 nanoseconds.
  return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

bool capOwnMemory(qint64 bytes) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limits.ProcessMemoryLimit = static_cast<SIZE_T>(bytes);
  const bool capped = SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) &&
                      AssignProcessToJobObject(job, GetCurrentProcess());
  // The job stays open for the life of the process: closing it would not lift the cap, but keeping it
  // makes that plain.
  if (!capped) CloseHandle(job);
  return capped;
}

// The helper ends once its input closes, when the program that started it has ended.
void endWithParent() {}

void useBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

QString programFileName(const QString& name) { return name + QStringLiteral(".exe"); }

}  // namespace orvo
