/*
 * Decides whether signing out may go on by listing the signed-in user's unsettled sales in one
 * confirm dialog. The user and branch come from the catalog session key, the sales from the
 * in-flight store. That store is then asked again for what it holds only in memory, which adds a
 * line to the message. Without a readable session or such a sale the answer is yes and no dialog
 * opens.
 */
#include "features/pos/services/pos_sign_out_question.h"

#include <QStringList>

#include "core/config/api_config.h"
#include "core/settings/models/pos_screen_layout.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

QList<SaleInFlight> unsettledSalesOfSignedInUser(Ref& ref) {
  const std::optional<QString> sessionKey = ref.read(posCatalogSessionKeyProvider);
  const std::optional<CatalogScope> tenant = catalogScopeFromSessionKey(sessionKey);
  // Everything below depends on this check, including the dereference of the session key.
  if (!tenant) return {};
  // The user id is the part before the first colon: a key starting "42:" gives "42". An empty id
  // is turned away because it would match records that name no user.
  const QString userId = sessionKey->section(QLatin1Char(':'), 0, 0).trimmed();
  if (userId.isEmpty()) return {};
  const SaleScope scope{ApiConfig::baseUrl(), tenant->companyId, tenant->branchId};
  QList<SaleInFlight> own;
  // Held in memory or on disk alike; a settled one whose removal the disk refused is not among them.
  for (const SaleInFlight& sale : ref.read(saleInFlightStoreProvider)->readBranch(scope)) {
    if (sale.userId == userId && !sale.environment.isEmpty()) own.append(sale);
  }
  return own;
}

QCoro::Task<bool> PosSignOutQuestion::mayGoOn(QPointer<QWidget> context) {
  const QList<SaleInFlight> unsettled = unsettledSalesOfSignedInUser(ref_);
  if (unsettled.isEmpty()) co_return true;
  const std::shared_ptr<SaleInFlightStore> store = ref_.read(saleInFlightStoreProvider);
  // The disk is tried once more; what it still refuses is lost once the program closes.
  QStringList unsavedKeys;
  for (const SaleInFlight& held : store->heldInMemory()) unsavedKeys << held.idempotencyKey;
  QStringList lines;
  bool anyUnsaved = false;
  for (const SaleInFlight& sale : unsettled) {
    // Only the listed sales are looked up, so an unsaved record of another user does not add the
    // extra line.
    anyUnsaved = anyUnsaved || unsavedKeys.contains(sale.idempotencyKey);
    lines << tr(QStringLiteral("app.unsaved_sale_line"),
                {{QStringLiteral("time"), sale.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                 {QStringLiteral("user"), sale.userName.isEmpty() ? QLatin1Char('#') + sale.userId : sale.userName},
                 {QStringLiteral("total"), QString::number(invoiceBodyLinesTotal(sale.items()), 'f', 2)},
                 {QStringLiteral("lines"), saleLineTexts(sale).join(QStringLiteral(", "))}});
  }
  PosConfirmRequest request;
  request.title = tr(QStringLiteral("pos.checkout.in_flight.sign_out_title"));
  // Has to come before the join below, which puts it as the last line after the sales.
  if (anyUnsaved) lines << tr(QStringLiteral("pos.checkout.in_flight.sign_out_not_saved"));
  request.message = tr(QStringLiteral("pos.checkout.in_flight.sign_out_message"),
                       {{QStringLiteral("sales"), lines.join(QLatin1Char('\n'))}});
  request.confirmLabel = tr(QStringLiteral("pos.checkout.in_flight.sign_out_anyway"));
  request.confirmColor = kPosConfirmRed;
  request.modern = ref_.read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;
  // If the widget is already gone, the dialogs get a view context that reports itself as not
  // mounted.
  auto asking = ref_.read(posCheckoutDialogsProvider)->confirm(posViewContextOf(context.data()), request);
  co_return co_await std::move(asking);
}

}  // namespace orvo
