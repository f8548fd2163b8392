#pragma once

// What a program reads of a helper process it runs, and the limits a helper process puts on itself. Each
// system has its own file: process_limits.cpp (Linux and other POSIX systems), windows_process_limits.cpp.
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace orvo {

// The processor time (user and system, every thread) the process `pid` has used so far; nothing when it
// cannot be read (it has ended, or it is not ours to read).
std::optional<std::chrono::nanoseconds> processCpuTime(qint64 pid);

// Caps the memory the calling process may take at `bytes`: past it an allocation fails and the process
// ends. Answers whether the cap is in force (not under a sanitizer, which reserves far more address space).
bool capOwnMemory(qint64 bytes);

// Ends the calling process when the process that started it ends (where the system offers it: Linux; a
// helper elsewhere ends once its input closes).
void endWithParent();

// Makes the standard input and output carry bytes as they are (Windows would otherwise translate line ends).
void useBinaryStandardStreams();

// The file name of a program of that name on this system ("name.exe" on Windows).
QString programFileName(const QString& name);

}  // namespace orvo
