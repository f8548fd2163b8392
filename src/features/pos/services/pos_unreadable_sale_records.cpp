/*
 * Collects the unreadable sale records of the current server, company and branch into one confirm
 * dialog and marks them as told only after the cashier confirms. The start routine waits for that
 * dialog, checks that the view still exists, and then goes on to the offer for a sale without an
 * answer. Store and record list are fetched before the dialog opens and used again after it
 * closes.
 */
#include "features/pos/services/pos_unreadable_sale_records.h"

#include <QLoggingCategory>
#include <QStringList>

#include "core/config/api_config.h"
#include "core/repositories/sale_in_flight_store.h"
#include "core/settings/models/pos_screen_layout.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_sale_in_flight_offer.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcUnreadable, "orvo.checkout.unreadable")

std::optional<SaleScope> branchScope(ProviderContainer* container) {
  const std::optional<QString> sessionKey = container->read(posCatalogSessionKeyProvider);
  const std::optional<CatalogScope> tenant = catalogScopeFromSessionKey(sessionKey);
  if (!tenant) return std::nullopt;
  return SaleScope{ApiConfig::baseUrl(), tenant->companyId, tenant->branchId};
}

QString foundText(const QDateTime& at) {
  // Held left to right inside a right-to-left sentence.
  return QChar(0x200E) + at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QChar(0x200E);
}

}  // namespace

QCoro::Task<bool> tellUnreadableSaleRecords(std::shared_ptr<PosViewContext> view, ProviderContainer* container) {
  const std::optional<SaleScope> scope = branchScope(container);
  // With no branch known there is nothing to look up, which counts as nothing left untold.
  if (!scope) co_return true;
  // Held as a shared pointer so that the store outlives the wait for the dialog and can still be
  // marked afterwards.
  const std::shared_ptr<SaleInFlightStore> store = container->read(saleInFlightStoreProvider);
  // This list is fixed before the dialog opens, and the same list is marked later. A record that
  // turns up in between was not shown, so it stays untold.
  const QList<UnreadableSaleRecord> records = store->unreadable(*scope);
  if (records.isEmpty()) co_return true;
  QStringList lines;
  for (const UnreadableSaleRecord& record : records) {
    qCWarning(lcUnreadable).noquote() << "[checkout] unreadable sale record kept aside:" << record.key;
    // A record without a file name gets a line with its time alone; otherwise the file is named
    // too, so it can be found.
    lines << (record.file.isEmpty()
                  ? tr(QStringLiteral("pos.checkout.in_flight.unreadable_record"),
                       {{QStringLiteral("time"), foundText(record.foundAt)}})
                  : tr(QStringLiteral("pos.checkout.in_flight.unreadable_file"),
                       {{QStringLiteral("time"), foundText(record.foundAt)},
                        {QStringLiteral("file"), QChar(0x200E) + record.file + QChar(0x200E)}}));
  }
  PosConfirmRequest request;
  request.title = tr(QStringLiteral("pos.checkout.in_flight.unreadable_title"));
  request.message = tr(QStringLiteral("pos.checkout.in_flight.unreadable_message"),
                       {{QStringLiteral("records"), lines.join(QLatin1Char('\n'))}});
  request.confirmLabel = tr(QStringLiteral("pos.checkout.in_flight.unreadable_checked"));
  request.confirmColor = kPosConfirmBlue;
  request.modern = container->read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;
  auto asking = container->read(posCheckoutDialogsProvider)->confirm(view, request);
  const bool checked = co_await std::move(asking);
  if (!checked) co_return false;
  // Must stay behind the check above: marking earlier would silence records the cashier has not
  // confirmed.
  store->markTold(records);
  co_return true;
}

QCoro::Task<> startSellingSaleChecks(std::shared_ptr<PosViewContext> view, ProviderContainer* container) {
  auto telling = tellUnreadableSaleRecords(view, container);
  // The answer is dropped on purpose of order only: the offer below follows whether or not the
  // cashier confirmed.
  co_await std::move(telling);
  // The view can close while the first dialog is open, and the offer must not start for a view
  // that is gone.
  if (!view->isMounted()) co_return;
  // The container is a raw pointer used again after a wait, so it has to outlive this task.
  auto offering = offerSaleInFlightOutcome(view, container);
  co_await std::move(offering);
}

}  // namespace orvo
