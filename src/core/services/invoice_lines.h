#pragma once

// An issued invoice's lines read for returns: how much of each line was sold, is already returned and may
// still be returned, whether the invoice is not, partly or fully returned, which payment method a refund
// uses, and whether a list row carries enough line detail or the full invoice must be fetched first.
// Nothing here throws on a missing or mistyped member.
#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

struct InvoiceReturnLine {
  qint64 lineId = 0;  // above 0; sent back as "line_id"
  QString name;       // never empty ("Item" at worst)
  double quantity = 0;
  double returnedQuantity = 0;
  double returnableQuantity = 0;
  double unitPrice = 0;  // including VAT; 0 when none is given
  std::optional<QString> unit;
  std::optional<double> baseQuantity;

  // The name, followed by " (" + unit + ")" when the trimmed unit is not empty.
  QString displayName() const;

  bool operator==(const InvoiceReturnLine&) const = default;
};

enum class InvoiceReturnState { none, partial, full };

// The lines that carry a line id, in order.
QList<InvoiceReturnLine> parseInvoiceReturnLines(const Json& rawInvoice);
InvoiceReturnState resolveInvoiceReturnState(const Json& rawInvoice);
// "line_id", else "lineId"; the line's "id" only when it carries a return key. Above 0, or none.
std::optional<qint64> resolveInvoiceLineId(const Json& rawLine);
QString resolveInvoiceLineName(const Json& rawLine);
std::optional<QString> resolveInvoicePackagingUnitName(const Json& rawLine);
std::optional<double> resolveInvoiceBaseQuantity(const Json& rawLine);
// The refund's method, trimmed and lower-cased; none when the invoice names none.
std::optional<QString> resolveInvoicePaymentMethod(const Json& rawInvoice);
bool invoiceRawHasLineItems(const Json& rawInvoice);
// The row has no lines, or none of its lines carries a returned or returnable quantity key.
bool invoiceLinesNeedHydration(const Json& rawInvoice);

}  // namespace orvo
