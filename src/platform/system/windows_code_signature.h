#pragma once

// The Authenticode trust check of a file through the Windows trust provider (WinVerifyTrust with
// WINTRUST_ACTION_GENERIC_VERIFY_V2, no user interface, revocation checked along the whole chain).
// Plain C++ without Qt, built on Windows only.
#include <string>

namespace orvo::wincodesign {

struct TrustOutcome {
  bool trusted = false;
  std::wstring error;  // the system's reason when not trusted
};

TrustOutcome verifyFile(const std::wstring& path);

}  // namespace orvo::wincodesign
