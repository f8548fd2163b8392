#include "features/auth/providers/auth_provider.h"

#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"

namespace orvo {

QCoro::Task<std::optional<AuthUser>> AuthNotifier::build(Ref& ref) {
  const std::shared_ptr<SessionStorage> session = ref.watch(sessionStorageProvider);
  co_return session->user();
}

}  // namespace orvo
