#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The one place that knows where each fact of an invoice may stand. A raw invoice is a loose JSON object
// (an invoice record's fields, a cached row, a table's current invoice); nothing here fails on a missing
// or mistyped member, and nothing changes its input.
//
// Unless said otherwise, a chain of keys gives the trimmed text form of the first member that is
// present and not blank; blank members are passed over.

// The total including VAT, rounded to two decimals (roundMoney2): the first amount above 0 of
// "total_incl_vat", "payable_amount", "amount_incl_vat", "grand_total", "total_amount", "total",
// "amount" (read as parseMoney reads amounts); else the amount before VAT ("net_amount" when above 0,
// else "gross_amount" less "total_discount", not below 0) plus "total_vat" when either is above 0;
// else "subtotal" plus "total_vat" when the subtotal is above 0; else 0.
double resolveInvoiceTotalInclVat(const Json& invoice);

// "ref", "reference", "invoice_ref".
std::optional<QString> resolveInvoiceRef(const Json& invoice);
// "irn".
std::optional<QString> resolveInvoiceIrn(const Json& invoice);

// The first of "date_utc", "created_at", "issued_at", "date" that parses as an ISO 8601 date-time
// (untrimmed), in the device's local time; a text without a zone is taken as local time already.
std::optional<QDateTime> resolveInvoiceDateTime(const Json& invoice);

// "payment_status", "paymentStatus", "pay_status", "status_payment", then the "payment" object's
// "status", "payment_status"; the empty text when none.
QString pickInvoicePaymentStatus(const Json& invoice);
// The payment status is "close", "closed", "paid", "completed" or "success" (any case).
bool isInvoicePaymentSettled(const Json& invoice);

// "draft" as true, 1, "1" or "true" is a draft; false, 0, "0" or "false" is not; any other value (or
// none) leaves it to "status" being "draft" (any case, trimmed).
bool isInvoiceDraft(const Json& invoice);
bool isInvoiceIssued(const Json& invoice);
// "status" or the payment status is "cancelled" or "canceled" (any case).
bool isInvoiceCancelled(const Json& invoice);

// The "customer" object's "name_en", "name", "customer_name", "customer_name_en", then the invoice's
// "customer_name", "customer_name_en", "buyer_name".
std::optional<QString> resolveInvoiceCustomerName(const Json& invoice);
// resolveInvoiceCustomerName, or "Walk in Customer".
QString displayInvoiceCustomerName(const Json& invoice);
// The "customer" object's "phone", "phone_formated", "phone_formatted", "phone_number", then the
// invoice's "customer_phone", "phone", "buyer_phone".
std::optional<QString> resolveInvoiceCustomerPhone(const Json& invoice);
// The "customer" object's "country"; else the invoice's "customer_country" (or "country" only when
// "customer_country" is absent); "SA" when that is blank or absent.
QString resolveInvoiceCustomerCountry(const Json& invoice);

// The temporary reference trimmed; else resolveInvoiceRef of `raw`; else the empty text.
QString resolveDraftTempRef(const QString& tempRef, const std::optional<Json>& raw = std::nullopt);

// A copy of the invoice with a checkout's payment merged in: both payment-status keys (and the
// "payment" object's "status" and "payment_status") set to the trimmed status, "payment_method" when
// the trimmed method is not empty, "cash_paid" when given; a status of "close" (any case) also sets
// "amount_due", "balance_due", "due_amount" and "remaining_amount" to 0.
Json applyCheckoutPaymentToInvoiceRaw(const Json& invoice, std::optional<double> cashPaid,
                                      const QString& paymentMethod, const QString& paymentStatus);

}  // namespace orvo
