#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

class InvoicesApi;

// Frees a table while keeping its open bill: the draft invoice is saved again as a draft without a table
// ("tag_id" null). The draft update takes a whole invoice body, so the stored invoice is mapped back into
// the shape creation uses: its lines into create items (with their add-ons), its customer into the
// customer the back end accepts for the invoice's type.
class InvoiceDraftRelease {
public:
  InvoiceDraftRelease() = delete;

  // Reads the draft, then updates it with releaseBody. Fails with ApiException "Draft has no line items
  // to release. Open the bill on POS or Tables and try again." (nothing sent) when no line can be sent;
  // the client's failures pass through unchanged.
  static QCoro::Task<> releaseDraft(InvoicesApi& invoices, QString draftId);

  // The update body for a stored draft: "type", "draft" true, "tag_id" null, "customer", "items"; nothing
  // when no line can be sent.
  static std::optional<Json> releaseBody(const Json& rawInvoice);

  // "tax-invoice" when the type text holds "tax" but not "simplified"; "simplified-tax-invoice" otherwise.
  static QString resolveCreateInvoiceType(const Json& rawInvoice);
  static Json customerPayloadForDraftUpdate(const Json& rawInvoice, const QString& invoiceType);
  // The guest name of a simplified invoice: the name unless it is a placeholder; "" for a guest known by
  // phone only; "Walk in Customer" with neither.
  static QString simplifiedGuestNameForDraftPayload(const QString& name, const QString& phone);
  // A create item for an invoice line; nothing for a line with no usable quantity or product id.
  static std::optional<Json> mapInvoiceApiLineToCreateItem(const Json& line);
  static std::optional<Json> mapLineAddonsForUpdate(const Json& line);
  // The line's VAT rate, 0 to 15 (15 when nothing names one).
  static double vatRateFromInvoiceLine(const Json& line);
  // An integer above 0 from a number (its integer part) or a text; nothing otherwise.
  static std::optional<qint64> positiveInt(const Json& value);

  static QString noLinesMessage();
};

}  // namespace orvo
