/*
 * Carries the open order tabs across a sign-out the program made by itself. A listener on the
 * sign-in notice calls keep(), which stores the tabs with the session key; restoreInto() later
 * compares that key with the new session's and hands the tabs back or drops them. The listener is
 * installed by build(), so the notifier has to be built before the notice appears.
 */
#include "features/pos/providers/pos_ended_session_orders_provider.h"

#include <QLoggingCategory>

#include "features/auth/providers/sign_in_notice.h"
#include "features/pos/providers/pos_catalog_session_key.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcEndedSessionOrders, "orvo.tabs")

}  // namespace

std::optional<PosEndedSessionOrders> PosEndedSessionOrdersNotifier::build(Ref& ref) {
  // The notice is shown before the sign-out resets anything, so the orders are still those of the session.
  ref.listen(signInNoticeProvider,
             [self = ref](const std::optional<std::optional<QString>>&, const std::optional<QString>& notice) mutable {
               if (!notice || *notice != QString::fromLatin1(kSessionEndedNotice) || !self.mounted()) return;
               self.notifier(posEndedSessionOrdersProvider).keep();
             });
  return std::nullopt;
}

void PosEndedSessionOrdersNotifier::keep() {
  (void)state();
  Ref ref = this->ref();
  const std::optional<QString> key = ref.read(posCatalogSessionKeyProvider);
  if (!key) return;
  // Until it is captured, the live order is only in the cart and its sibling providers; without
  // this step the active tab would be kept with an older snapshot.
  ref.notifier(posOrderTabsProvider).captureActiveTab();
  PosEndedSessionOrders kept{*key, ref.read(posOrderTabsProvider)};
  qCInfo(lcEndedSessionOrders) << "tabs.kept_for_next_sign_in" << kept.tabs.tabs.size();
  setState(std::move(kept));
}

bool PosEndedSessionOrdersNotifier::restoreInto(const std::optional<QString>& sessionKey) {
  const std::optional<PosEndedSessionOrders> kept = state();
  if (!kept) return false;
  // Cleared before the keys are compared, so a mismatch uses up the kept orders just as a match
  // does.
  setState(std::nullopt);
  if (!sessionKey || *sessionKey != kept->sessionKey) {
    qCInfo(lcEndedSessionOrders) << "tabs.kept_orders_dropped";
    return false;
  }
  ref().notifier(posOrderTabsProvider).restore(kept->tabs);
  qCInfo(lcEndedSessionOrders) << "tabs.kept_orders_restored" << kept->tabs.tabs.size();
  return true;
}

const NotifierProvider<PosEndedSessionOrdersNotifier> posEndedSessionOrdersProvider{
    {.name = QStringLiteral("posEndedSessionOrdersProvider")}};

}  // namespace orvo
