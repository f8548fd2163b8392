/*
 * Asks the Windows trust provider whether a file's signature holds and turns its status into a yes
 * or no with a readable reason. Each check is a pair of calls on the same data, one to verify and
 * one to release.
 */
#include "platform/system/windows_code_signature.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include <cwchar>

namespace orvo::wincodesign {

namespace {

std::wstring describe(LONG status) {
  switch (status) {
    case TRUST_E_NOSIGNATURE:
      return L"the file is not signed";
    case TRUST_E_EXPLICIT_DISTRUST:
      return L"the signature is explicitly distrusted";
    case TRUST_E_SUBJECT_NOT_TRUSTED:
      return L"the signer is not trusted";
    case CRYPT_E_SECURITY_SETTINGS:
      return L"the security settings refuse the signature";
    case TRUST_E_BAD_DIGEST:
      return L"the file was changed after it was signed";
    default:
      break;
  }
  wchar_t buffer[64];
  // Other codes are shown in hex: 0x800B0101 gives "trust check failed (0x800B0101)", 31
  // characters, well within the buffer.
  std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"trust check failed (0x%08lX)",
                static_cast<unsigned long>(status));
  return buffer;
}

}  // namespace

TrustOutcome verifyFile(const std::wstring& path) {
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof(file);
  file.pcwszFilePath = path.c_str();

  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN;

  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  // INVALID_HANDLE_VALUE as the window tells the provider that no interactive user is present.
  const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

  // The verify step leaves provider state attached to data, which this second call frees. It is
  // needed after a failed check too, and its result must not replace status.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

  TrustOutcome outcome;
  outcome.trusted = status == ERROR_SUCCESS;
  if (!outcome.trusted) outcome.error = describe(status);
  return outcome;
}

}  // namespace orvo::wincodesign
