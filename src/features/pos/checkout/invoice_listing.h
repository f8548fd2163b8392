#pragma once

// How the till names an invoice wherever it sends the cashier to look for it in Transactions: as Transactions
// lists it, by its number and reference ("1045 / R1045"), with its time and total, never by the back end's id,
// which Transactions does not show.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

struct InvoiceListing {
  QString name;                 // "1045 / R1045", or the one of the two the invoice has
  std::optional<QDateTime> at;  // when it was stored, in local time
  std::optional<double> total;  // its total with VAT
  QString terminal;             // the till it names; empty when none

  bool operator==(const InvoiceListing&) const = default;
};

// The invoice's number and reference as Transactions lists them, joined by " / "; the one it has alone; empty
// when it has neither.
QString invoiceListedName(const Json& rawInvoice);

// What Transactions lists of the invoice of that id and record. Without a number or reference its name is
// "#" and the id, the only name it has.
InvoiceListing invoiceListingOf(const QString& id, const Json& rawInvoice);

// One listing as a sentence names it: "1045 / R1045 (9 Mar 2024, 12:30, SAR 30.00)", with the till when it
// names one; the numbers held left to right inside a right-to-left sentence. A listing of which only the name
// is known is its name alone.
QString invoiceListingText(const InvoiceListing& listing);
// Several, joined by the language's separator.
QString invoiceListingsText(const QList<InvoiceListing>& listings);

// The invoice's name alone as a sentence names it, held left to right: "1045 / R1045", or "#" and its id when
// the record names neither.
QString invoiceNameText(const QString& id, const Json& rawInvoice);
// The same from what the till read of the invoice of that id (rememberInvoiceListing), "#" and the id when it
// read nothing of it.
QString rememberedInvoiceNameText(const QString& id);

// The till keeps what it read of the invoices it may have to name later (the newest few, by id), so that a
// text given only an id can still name the invoice as Transactions lists it.
void rememberInvoiceListing(const QString& id, const Json& rawInvoice);
std::optional<InvoiceListing> rememberedInvoiceListing(const QString& id);

}  // namespace orvo
