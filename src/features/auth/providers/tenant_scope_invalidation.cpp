#include "features/auth/providers/tenant_scope_invalidation.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

#include "core/providers/tenant_scope.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcTenantScope, "orvo.tenant")

template <typename Reset>
void runLogged(Reset reset) {
  try {
    reset();
  } catch (const std::exception& e) {
    qCWarning(lcTenantScope) << "tenant.scope_reset_failed" << e.what();
  } catch (...) {
    qCWarning(lcTenantScope) << "tenant.scope_reset_failed";
  }
}

}  // namespace

void invalidateTenantScopedProviders(Ref& ref) {
  ref.invalidateTagged(QString::fromLatin1(kTenantScopeTag));
  qCInfo(lcTenantScope) << "tenant.scope_reset";
}

void invalidateTenantScopedProviders(ProviderContainer& container) {
  container.invalidateTagged(QString::fromLatin1(kTenantScopeTag));
  qCInfo(lcTenantScope) << "tenant.scope_reset";
}

void scheduleTenantScopeInvalidation(Ref ref) {
  postToEventLoop(QCoreApplication::instance(), [ref]() mutable {
    runLogged([&ref] {
      if (ref.mounted()) invalidateTenantScopedProviders(ref);
    });
  });
}

void scheduleTenantScopeInvalidation(ProviderContainer& container, QObject* screen) {
  postToEventLoop(screen, [&container] { runLogged([&container] { invalidateTenantScopedProviders(container); }); });
}

}  // namespace orvo
