#pragma once

// The sale whose request is out, kept on the device per company, branch and user so that a sale whose
// answer never came (the program stopped or crashed, the connection dropped, the answer came after the
// time limit) is looked for on the back end instead of being forgotten or stored twice.
//
// The record is written (the whole preference file replaced at once) before the sale's first request and
// removed once its answer has been handled. It holds the order as it was sent, so that the sale can be
// recognised among the branch's invoices and, when it never reached the back end, put back in an order tab.
//
// Stored form: the preference "pos_sale_in_flight_v1" holds one JSON object whose members are named
// company id + "_" + branch id + "_" + user id (each trimmed) and hold SaleInFlight::toJson. Reads never
// throw (a damaged preference or entry reads as none); a write the preference store refuses throws
// PreferenceWriteError.
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include "core/repositories/kitchen_snapshot.h"
#include "core/utils/json.h"

namespace orvo {

class PreferenceStore;

struct SaleInFlight {
  QString companyId;
  QString branchId;
  QString userId;
  QDateTime startedAt;             // UTC, taken just before the record was written
  std::optional<QString> draftId;  // the draft the sale updates and issues; none for a new invoice
  // The invoice this terminal completed last before this sale: never taken for it.
  std::optional<QString> previousInvoiceId;
  // The newest invoice of the branch the terminal knew when the sale was sent (the newer of the one kept
  // for the branch and its invoice list's first): the sale can only be one stored after it.
  std::optional<QString> newestKnownInvoiceId;
  // The sale attempt's own key, sent as "Idempotency-Key" (a random UUID); empty in a record written
  // before sales carried one.
  QString idempotencyKey;
  // The back end had named the key back on this branch's last keyed answer: it keeps keys, so the same
  // request under the same key finds the sale instead of storing it twice.
  bool keysHeard = false;
  // The invoice body as sent: for a new invoice the create body, for a draft its update body (lines,
  // customer, custom fields, order type, table, waiter, session fields and the payment).
  Json body = Json::object();
  // The payment as the cashier chose it (the method's key, "close" or "open", the cash handed over).
  QString paymentMethod;
  QString paymentStatus;
  std::optional<double> cashPaid;
  // The order around the lines, for an order tab: the table's name, the waiter's name, the order type's
  // name, the three after-checkout switches and the key of the cart's kitchen memory.
  std::optional<QString> tableName;
  std::optional<QString> waiterName;
  std::optional<QString> orderTypeName;
  bool printReceipt = true;
  bool printKitchen = false;
  bool openCashDrawer = true;
  bool kitchenWanted = false;  // the sale's kitchen tickets were due (switch on, job enabled, layout allows)
  QString kitchenKey;
  // What the kitchen already had of the order when the sale was sent.
  KitchenQuantities kitchenSent;

  // The invoice lines of the body.
  Json items() const;

  Json toJson() const;
  // None when the company, branch, start time or body is missing.
  static std::optional<SaleInFlight> fromJson(const Json& json);

  bool operator==(const SaleInFlight&) const = default;
};

class SaleInFlightStore {
public:
  static constexpr auto kPreferenceKey = "pos_sale_in_flight_v1";
  // Whether each branch's back end named the key back on its last keyed answer: a JSON object of
  // company id + "_" + branch id to true or false.
  static constexpr auto kKeysHeardPreferenceKey = "pos_sale_keys_heard_v1";
  // The newest invoice of each branch the terminal has seen answered: a JSON object of company id + "_" +
  // branch id to the invoice id.
  static constexpr auto kNewestInvoicePreferenceKey = "pos_sale_newest_invoice_v1";

  explicit SaleInFlightStore(std::shared_ptr<PreferenceStore> preferences);

  std::optional<SaleInFlight> read(const QString& companyId, const QString& branchId, const QString& userId) const;
  // Replaces the entry of the sale's company, branch and user.
  void write(const SaleInFlight& sale);
  // Removes the entry; writes only when there was one.
  void clear(const QString& companyId, const QString& branchId, const QString& userId);

  // What the branch's back end showed of keys on its last keyed answer; false when it never answered one.
  bool keysHeard(const QString& companyId, const QString& branchId) const;
  // Writes only when it changes.
  void rememberKeysHeard(const QString& companyId, const QString& branchId, bool heard);

  // The newest invoice of the branch the terminal has seen answered; none before the first.
  std::optional<QString> newestInvoice(const QString& companyId, const QString& branchId) const;
  // Keeps the id when it is newer than the one kept: a higher number where both are numbers, else any
  // other id. Writes only when it changes.
  void rememberNewestInvoice(const QString& companyId, const QString& branchId, const QString& invoiceId);

private:
  std::shared_ptr<PreferenceStore> preferences_;
};

}  // namespace orvo
