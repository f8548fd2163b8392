/*
 * Resets what depends on the chosen company and branch, through a Ref or a container. Both direct
 * variants share one routine and let a failure reach their caller. The scheduled variants post the
 * same work to the event loop and log a failure, since their caller has moved on by then.
 */
#include "features/auth/providers/tenant_scope_invalidation.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <exception>

#include "core/providers/catalogue_api_providers.h"
#include "core/providers/tenant_scope.h"
#include "core/services/products_api.h"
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

// Empties the products client's category list, then invalidates every tagged provider; a failure of the
// first step is reported after the second ran.
template <typename ClearCache, typename InvalidateTagged>
void resetTenantScope(ClearCache clearCache, InvalidateTagged invalidateTagged) {
  // Held back so that a failed clearing cannot keep the tagged providers on the previous tenant's
  // data.
  std::exception_ptr cacheFailure;
  try {
    clearCache();
  } catch (...) {
    cacheFailure = std::current_exception();
  }
  invalidateTagged(QString::fromLatin1(kTenantScopeTag));
  qCInfo(lcTenantScope) << "tenant.scope_reset";
  if (cacheFailure) std::rethrow_exception(cacheFailure);
}

}  // namespace

void invalidateTenantScopedProviders(Ref& ref) {
  resetTenantScope([&ref] { ref.read(productsApiProvider)->clearCache(); },
                   [&ref](const QString& tag) { ref.invalidateTagged(tag); });
}

void invalidateTenantScopedProviders(ProviderContainer& container) {
  resetTenantScope(
      [&container] {
        // A client that was not created yet has no cache to empty, so it is not read.
        if (container.exists(productsApiProvider)) container.read(productsApiProvider)->clearCache();
      },
      [&container](const QString& tag) { container.invalidateTagged(tag); });
}

void scheduleTenantScopeInvalidation(Ref ref) {
  postToEventLoop(QCoreApplication::instance(), [ref]() mutable {
    runLogged([&ref] {
      // The Ref may have been unmounted between posting and running; the reset is then skipped.
      if (ref.mounted()) invalidateTenantScopedProviders(ref);
    });
  });
}

void scheduleTenantScopeInvalidation(ProviderContainer& container, QObject* screen) {
  // The container is captured by reference, so it must still exist when the posted work runs.
  postToEventLoop(screen, [&container] { runLogged([&container] { invalidateTenantScopedProviders(container); }); });
}

}  // namespace orvo
