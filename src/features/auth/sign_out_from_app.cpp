#include "features/auth/sign_out_from_app.h"

#include "features/auth/providers/auth_provider.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

const Provider<std::shared_ptr<SignOutQuestion>> signOutQuestionProvider{
    [](Ref&) -> std::shared_ptr<SignOutQuestion> { return nullptr; }, {.name = QStringLiteral("signOutQuestionProvider")}};

QCoro::Task<> signOutFromApp(ProviderContainer* container, QPointer<QWidget> context) {
  if (const std::shared_ptr<SignOutQuestion> question = container->read(signOutQuestionProvider)) {
    const bool hadContext = !context.isNull();
    auto asking = question->mayGoOn(context);
    const bool goOn = co_await std::move(asking);
    // A question that waited for the cashier ends with its window: gone, the program may be going too.
    if (!goOn || (hadContext && !context)) co_return;
  }
  auto signingOut = container->notifier(authProvider).logout();
  co_await std::move(signingOut);
  if (!context) co_return;
  if (OverlayHost* host = OverlayHost::of(context)) host->removeRouteOverlays();
}

}  // namespace orvo
