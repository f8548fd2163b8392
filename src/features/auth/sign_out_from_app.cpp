#include "features/auth/sign_out_from_app.h"

#include "features/auth/providers/auth_provider.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

QCoro::Task<> signOutFromApp(ProviderContainer* container, QPointer<QWidget> context) {
  auto signingOut = container->notifier(authProvider).logout();
  co_await std::move(signingOut);
  if (!context) co_return;
  if (OverlayHost* host = OverlayHost::of(context)) host->removeRouteOverlays();
}

}  // namespace orvo
