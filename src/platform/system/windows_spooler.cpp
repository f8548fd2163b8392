/*
 * Lists print queues and sends raw bytes to one of them through the Windows spooler, reporting
 * each failure as a step name plus the system's message. In a raw job, OpenJob records how far the
 * opening got, and its destructor undoes exactly that on every return path. The calls block until
 * the spooler answers.
 */
#include "platform/system/windows_spooler.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <limits>

namespace orvo::winspool {

namespace {

// The system's text for an error code, with the code.
std::wstring systemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  // System messages end in a full stop and a line break, which would split the sentence: "Access
  // is denied.\r\n" for code 5 becomes "Access is denied (5)".
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return text + L" (" + std::to_wstring(code) + L")";
}

// Call this straight after the failing step, before another Windows call can replace the last
// error. In writeRawJob the text is built before OpenJob's destructor runs, so its cleanup calls
// cannot disturb it.
SpoolOutcome failed(const wchar_t* step) { return {false, std::wstring(step) + L" failed: " + systemMessage(GetLastError())}; }

// Closes what was opened, in reverse order, whatever happened in between.
struct OpenJob {
  HANDLE printer = nullptr;
  bool documentStarted = false;
  bool pageStarted = false;
  bool abort = false;

  ~OpenJob() {
    if (pageStarted) EndPagePrinter(printer);
    if (documentStarted) {
      if (abort) {
        AbortPrinter(printer);
      } else {
        EndDocPrinter(printer);
      }
    }
    if (printer) ClosePrinter(printer);
  }
};

}  // namespace

SpoolOutcome listPrinters(std::vector<std::wstring>& names) {
  names.clear();
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // Called without a buffer, this only asks for the size and is expected to fail with
  // ERROR_INSUFFICIENT_BUFFER when there are queues.
  EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
  if (needed == 0) {
    const DWORD code = GetLastError();
    if (code == ERROR_SUCCESS || code == ERROR_INSUFFICIENT_BUFFER) return {true, {}};
    return {false, L"EnumPrinters failed: " + systemMessage(code)};
  }
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) return failed(L"EnumPrinters");
  // The name pointers lead into buffer itself, so the names must be copied out before it goes.
  const auto* entries = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (entries[i].pPrinterName) names.emplace_back(entries[i].pPrinterName);
  }
  return {true, {}};
}

SpoolOutcome writeRawJob(const std::wstring& printer, const std::wstring& documentName, const unsigned char* data,
                         std::size_t size) {
  OpenJob job;
  std::wstring name = printer;  // OpenPrinterW takes a writable string
  if (!OpenPrinterW(name.data(), &job.printer, nullptr)) {
    job.printer = nullptr;
    return failed(L"OpenPrinter");
  }

  std::wstring document = documentName;
  std::wstring dataType = L"RAW";
  DOC_INFO_1W info{};
  info.pDocName = document.data();
  info.pOutputFile = nullptr;
  info.pDatatype = dataType.data();
  if (StartDocPrinterW(job.printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0) return failed(L"StartDocPrinter");
  job.documentStarted = true;
  // Set as soon as the document exists, so that any early return below deletes the job instead of
  // printing a part of it.
  job.abort = true;  // until every byte is in
  if (!StartPagePrinter(job.printer)) return failed(L"StartPagePrinter");
  job.pageStarted = true;

  std::size_t offset = 0;
  while (offset < size) {
    // WritePrinter counts in 32 bits, so large data goes in pieces of at most 2147483647 bytes:
    // 5000000000 bytes need two full pieces and one of 705032706, if each is taken whole.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - offset, std::numeric_limits<DWORD>::max() / 2));
    DWORD written = 0;
    if (!WritePrinter(job.printer, const_cast<unsigned char*>(data + offset), chunk, &written)) {
      return failed(L"WritePrinter");
    }
    // A successful call that takes nothing would otherwise repeat forever.
    if (written == 0) {
      return {false, L"WritePrinter failed: the printer took " + std::to_wstring(offset) + L" of " +
                         std::to_wstring(size) + L" bytes"};
    }
    // Advances by what was taken, not by what was offered, so a partial write resumes at the first
    // byte left over.
    offset += written;
  }
  job.abort = false;
  return {true, {}};
}

}  // namespace orvo::winspool
