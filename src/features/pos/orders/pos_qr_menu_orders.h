#pragma once

// Orders guests placed and paid through a table's QR menu are invoiced by the back end, not here. When the
// realtime client reports one, the invoice is read from the back end, put first in the issued-invoice
// list and its cache, and its receipt and kitchen ticket print on this terminal's printers (each when its
// print job is on; the kitchen ticket never in the filling-station layout). The cart, the selections, the
// cash drawer and the reprint memory are left alone.
//
// Only the back end's own record of the invoice is listed, cached and printed: when it cannot be read the
// order is only alerted, never printed from the event's copy. Only an issued invoice that is not cancelled
// is listed and printed, and only when it is a QR-menu order ("source" naming the QR menu) of the
// signed-in branch (when the record names a branch) issued no longer than kFreshFor ago, give or take the
// back end's clock being up to kBackEndClockSkew off this till's; its calendar day plays no part. An event
// naming an old counter invoice, another branch's or a days-old order is logged and nothing is printed. An
// invoice id must be a plain number, and one invoice is handled once however often it is reported, also
// after a restart (the last orders handled are kept in the preference store).
//
// Invoice ids are counted per branch: the memory of handled orders holds company, branch and invoice id,
// so that order 7 of one branch says nothing about order 7 of another. A list kept before the memory held
// branches (bare invoice ids) is read as the handled orders of the branch signed in when it is first
// used.
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "core/models/invoice_record.h"
#include "core/utils/json.h"
#include "platform/reactive/provider.h"

namespace orvo {

struct PosQrMenuOrdersOptions {
  std::chrono::milliseconds kitchenLimit{std::chrono::seconds(20)};
  std::chrono::milliseconds receiptLimit{std::chrono::seconds(25)};
};

class PosQrMenuOrders {
public:
  using Options = PosQrMenuOrdersOptions;

  // Orders remembered as handled, kept in the preference store under kHandledInvoicesKey, each as
  // handledKey() of its company, branch and invoice id.
  static constexpr int kRememberedInvoices = 200;
  static constexpr const char* kHandledInvoicesKey = "pos_qr_menu_handled_invoices";
  // How long after it was issued a paid order still prints, and how far the back end's clock may be off
  // this till's (either way) with the order still taken for what its date says.
  static constexpr std::chrono::hours kFreshFor{4};
  static constexpr std::chrono::hours kBackEndClockSkew{2};
  // "company:branch:invoice", each part percent-encoded (so no part holds a ":").
  static QString handledKey(const QString& companyId, const QString& branchId, const QString& invoiceId);

  explicit PosQrMenuOrders(Ref ref, Options options = {});

  // Not awaited by the caller; never fails (problems go to the log). `eventInvoice` is the copy the event
  // carried: it is never printed nor listed.
  void handleQrMenuPaidOrder(std::optional<Json> eventInvoice, QString invoiceId, std::optional<QString> tableName);
  // The same, awaitable.
  QCoro::Task<> handleQrMenuPaidOrderAsync(std::optional<Json> eventInvoice, QString invoiceId,
                                           std::optional<QString> tableName);

  // The whole invoice as one kitchen ticket on the print service's kitchen printers.
  QCoro::Task<> printKitchenFromIssuedInvoice(InvoiceRecord invoice, std::optional<QString> tableName);
  // The reference printed on the kitchen ticket: the invoice's "ref" when not blank, else the invoice's
  // order reference for kitchen tickets.
  static QString resolveKotOrderRef(const InvoiceRecord& invoice);

private:
  bool keep(const QString& key);
  bool remember(const QString& key);
  void forget(const QString& key);
  // The bare invoice ids of an older list become orders of this company and branch, as the oldest held.
  void adoptUnscoped(const QString& companyId, const QString& branchId);
  void storeHandled();

  Ref ref_;
  Options options_;
  QSet<QString> handled_;
  std::deque<QString> handledOrder_;
  QStringList unscoped_;  // bare invoice ids of an older list, not yet given a branch
};

namespace providers {
std::shared_ptr<PosQrMenuOrders> buildPosQrMenuOrders(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<PosQrMenuOrders>> posQrMenuOrdersProvider;

}  // namespace orvo
