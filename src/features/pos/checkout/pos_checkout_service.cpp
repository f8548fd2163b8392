#include "features/pos/checkout/pos_checkout_service.h"

#include "core/providers/global_providers.h"

namespace orvo {
namespace {

PosCheckoutResult notReady() { return PosCheckoutResult::failure(QStringLiteral("Checkout is not available yet.")); }

}  // namespace

QString PosCheckoutResult::toastText() const {
  QStringList parts;
  if (message && !message->isEmpty()) parts << *message;
  if (kitchenItemsSent > 0) {
    parts << QStringLiteral("Kitchen: ") + QString::number(kitchenItemsSent) + QStringLiteral(" item(s) sent.");
  }
  return parts.join(QLatin1Char(' '));
}

std::optional<QString> PostSalePrintReport::notPrintedMessage() const { return std::nullopt; }

void PostSalePrintReportsNotifier::publish(PostSalePrintReport report) {
  PostSalePrintReports next{state().sequence + 1, std::move(report)};
  setState(std::move(next));
}

struct PosCheckoutService::Impl {};

PosCheckoutService::PosCheckoutService(Ref ref) : ref_(std::move(ref)), impl_(std::make_shared<Impl>()) {}

QCoro::Task<PosCheckoutResult> PosCheckoutService::completeSale(QString, CompleteSaleOptions) { co_return notReady(); }
std::optional<QString> PosCheckoutService::validateOrderTypeForSale() { return std::nullopt; }
QCoro::Task<PosCheckoutResult> PosCheckoutService::saveDraft() { co_return notReady(); }
QCoro::Task<PosCheckoutResult> PosCheckoutService::printUnpaidBill() { co_return notReady(); }
QCoro::Task<PosCheckoutResult> PosCheckoutService::printCartKot() { co_return notReady(); }
QCoro::Task<KitchenPrintAnswer> PosCheckoutService::printKitchenFullCart(QList<CartLine>, QString, QString,
                                                                         std::optional<QDateTime>,
                                                                         std::optional<QString>) {
  co_return KitchenPrintAnswer{};
}
QCoro::Task<KitchenPrintAnswer> PosCheckoutService::maybePrintKitchenDeltas(QString, QList<CartLine>, QString,
                                                                            std::optional<QString>, QString) {
  co_return KitchenPrintAnswer{};
}
QCoro::Task<KitchenPrintAnswer> PosCheckoutService::printKitchenDeltaGroups(std::vector<KitchenDelta>, KitchenSlipHeader) {
  co_return KitchenPrintAnswer{};
}
QString PosCheckoutService::kitchenSnapshotKey() { return {}; }
Json PosCheckoutService::sessionFields() { return Json::object(); }
Json PosCheckoutService::baseInvoiceBody(bool, const QList<CartLine>&, bool, std::optional<qint64>) { return Json::object(); }
QCoro::Task<BranchPosSettings> PosCheckoutService::ensureBranchSettingsLoaded() { co_return BranchPosSettings::defaults(); }
QCoro::Task<std::optional<QString>> PosCheckoutService::printInvoice(QString, bool) { co_return std::nullopt; }
QCoro::Task<std::optional<QString>> PosCheckoutService::resolveReceiptTemplateId() { co_return std::nullopt; }

namespace providers {
std::shared_ptr<PosCheckoutService> buildPosCheckoutService(Ref& ref) { return std::make_shared<PosCheckoutService>(ref); }
std::shared_ptr<KitchenSnapshotStorage> buildKitchenSnapshotStorage(Ref& ref) {
  return std::make_shared<KitchenSnapshotStorage>(ref.watch(sharedPreferencesProvider));
}
}  // namespace providers

}  // namespace orvo
