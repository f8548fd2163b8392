#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// An open invoice or draft that keeps the back end from closing a cashier session (one row of a
// refused close), with the rules the close dialog applies to it.
//
// The back end may name the invoice's record key under several keys, nest it in an "invoice" or
// "tag" object, or give only a row id that may be the invoice's IRN (often all digits) rather than
// its record key; the readers pick a key the invoices client can act on and do not take an IRN for one.
struct OpenInvoiceBlocker {
  std::optional<qint64> invoiceId;       // the record key of the invoice or draft, when found
  std::optional<qint64> draftInvoiceId;  // the record key to use for it as a draft
  std::optional<QString> irn;            // trimmed; "draft" (any case) marks a draft
  std::optional<QString> ref;            // the back end's display reference
  std::optional<double> amount;          // finite
  bool isDraft = false;
  std::optional<QString> status;

  // The rows of {"open_invoices": [...]} or {"data": {"open_invoices": [...]}}; none for any other
  // body. Rows that are not objects are skipped.
  static QList<OpenInvoiceBlocker> parseListFromCloseError(const Json& body);
  static OpenInvoiceBlocker fromApiRow(const Json& row);

  // The first value that reads as an integer of at least 1 (a text, or the text form of another
  // value; null reads as nothing).
  static std::optional<qint64> positiveInt(std::initializer_list<const Json*> values);
  // A finite number, or a text (trimmed) that reads as one.
  static std::optional<double> parseAmount(const Json& value);

  bool operator==(const OpenInvoiceBlocker&) const = default;
};

// The record key to act on: the draft id when it differs from the invoice id, else the invoice id
// unless it is really the IRN; absent otherwise.
std::optional<qint64> resolveOpenInvoiceBlockerId(const OpenInvoiceBlocker& blocker);
// The invoice id equals an all-digit IRN, so it is the IRN rather than a record key.
bool isIdLikelyIrnNotDbKey(const OpenInvoiceBlocker& blocker);
bool isDraftOpenInvoiceBlocker(const OpenInvoiceBlocker& blocker);
// Not a draft, and there is a record key, an IRN or a ref to pay it by.
bool canPayOpenInvoiceBlocker(const OpenInvoiceBlocker& blocker);
// There is a record key to release.
bool canReleaseOpenInvoiceBlocker(const OpenInvoiceBlocker& blocker);
// "Draft · <ref>", "Draft", "<irn> / <ref>", the IRN, the ref, or "—".
QString formatOpenInvoiceBlockerRef(const OpenInvoiceBlocker& blocker);

}  // namespace orvo
