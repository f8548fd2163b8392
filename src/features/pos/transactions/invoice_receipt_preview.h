#pragma once

// How an invoice's receipt prints, fetched for the screen: the receipt template the terminal uses (the
// same choice the print service makes, so a preview shows what a reprint gives) filled with the invoice's
// print data.
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/pos_template_preview.h"

namespace orvo {

class ProviderContainer;

// Exactly one of the two is set.
struct InvoiceReceiptPreviewAnswer {
  std::optional<QString> error;
  std::optional<PosTemplatePreview> preview;

  bool operator==(const InvoiceReceiptPreviewAnswer&) const = default;
};

// The settings record's receipt template when it is not blank; else the branch's templates: the first
// default and active one, else the first active one, else the first; none without templates. Throws when
// the template list is needed and cannot be fetched.
QCoro::Task<std::optional<QString>> resolveReceiptTemplateId(ProviderContainer& container);

// Never throws: "Select a receipt template in Printer settings." without a template, "No printable content
// for this invoice." for print data that hold nothing to draw, a back-end failure's own message, or the
// user-facing text of any other failure.
QCoro::Task<InvoiceReceiptPreviewAnswer> loadInvoiceReceiptPreview(ProviderContainer& container, QString invoiceId);

}  // namespace orvo
