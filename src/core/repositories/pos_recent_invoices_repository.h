#pragma once

// The twenty newest invoices of each branch in the catalogue cache, stored as the back end sent them
// (beside the columns they are ordered by) and read back with their total written out.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/invoice_record.h"

namespace orvo {

class InvoicesApi;
class PosCatalogDatabase;

class PosRecentInvoicesRepository {
public:
  static constexpr int kLimit = 20;

  explicit PosRecentInvoicesRepository(std::shared_ptr<PosCatalogDatabase> database) : database_(std::move(database)) {}

  // Replaces the scope's invoices with the back end's twenty newest, in one transaction after the fetch;
  // a failed fetch changes nothing.
  QCoro::Task<> syncFromApi(std::shared_ptr<InvoicesApi> invoices, CatalogScope scope);
  // Writes the invoice (nothing for one without an id) and trims the scope to twenty, in one
  // transaction. The oldest go first; an invoice without a creation time counts from when it was cached,
  // so one just issued is never the first to go.
  QCoro::Task<> upsertInvoice(CatalogScope scope, InvoiceRecord invoice);
  // The twenty newest by creation; invoices without a creation time come last.
  QCoro::Task<std::vector<InvoiceRecord>> getInvoices(CatalogScope scope);
  // Marks a cached invoice cancelled (its payment status and status), keeping every other member; an
  // invoice that is not cached is left alone.
  QCoro::Task<> patchInvoiceRaw(CatalogScope scope, QString invoiceId);

private:
  std::shared_ptr<PosCatalogDatabase> database_;
};

// The record as the cache hands it out: with the checkout's payment merged in when a payment status is
// given, and "total_incl_vat" written as text with two decimals.
InvoiceRecord enrichInvoiceForLocalCache(const InvoiceRecord& invoice,
                                         const std::optional<QString>& checkoutPaymentStatus = std::nullopt,
                                         const std::optional<QString>& checkoutPaymentMethod = std::nullopt,
                                         std::optional<double> checkoutCashPaid = std::nullopt);

}  // namespace orvo
