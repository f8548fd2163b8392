#pragma once

// The Windows spooler, driven through its C API (winspool): list the print queues and hand one of them a
// RAW job. Plain C++ without Qt, built on Windows only; WindowsPrintQueues runs it off the event loop.
#include <cstddef>
#include <string>
#include <vector>

namespace orvo::winspool {

struct SpoolOutcome {
  bool ok = false;
  std::wstring error;  // what failed and the system's reason, when not ok
};

// The names of the local and connected print queues, in the spooler's order.
SpoolOutcome listPrinters(std::vector<std::wstring>& names);

// One RAW job of `size` bytes on the queue: OpenPrinterW, StartDocPrinterW (level 1, data type "RAW"),
// StartPagePrinter, WritePrinter until every byte is written, EndPagePrinter, EndDocPrinter and
// ClosePrinter. A job whose bytes do not all go in is deleted (AbortPrinter), never printed in part.
SpoolOutcome writeRawJob(const std::wstring& printer, const std::wstring& documentName, const unsigned char* data,
                         std::size_t size);

}  // namespace orvo::winspool
