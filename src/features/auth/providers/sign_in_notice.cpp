/*
 * Recognises a refused token by rethrowing the stored exception and reading its status, and
 * defines the notice provider.
 */
#include "features/auth/providers/sign_in_notice.h"

#include "core/models/api_exception.h"
#include "core/services/auth_api_exception.h"

namespace orvo {

bool isRefusedSession(const std::exception_ptr& failure) {
  // Rethrowing a null exception_ptr is undefined behaviour, so no failure answers false here.
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const AuthApiException& e) {
    return e.statusCode() == 401 || e.httpStatus() == 401;
  } catch (const ApiException& e) {
    return e.httpStatus() == 401;
  } catch (...) {
    return false;
  }
}

const NotifierProvider<SignInNoticeNotifier> signInNoticeProvider{
    {.name = QStringLiteral("signInNoticeProvider")}};

}  // namespace orvo
