#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"
#include "platform/async/clock.h"

namespace orvo {

// A discount the back end attaches to a customer: a fixed amount (riyal) or a percentage, with an optional
// validity window (both ends inclusive, by calendar date) and an optional number of uses left.
struct CustomerDiscount {
  std::optional<qint64> id;  // absent for a discount not yet stored
  double amount = 0;
  bool isFixed = false;
  std::optional<QString> code;
  std::optional<qint64> uses;  // absent: unlimited
  std::optional<QDateTime> startsAt;
  std::optional<QDateTime> expiresAt;

  // The back end's form and the local form are the same. Never throws:
  //  - "amount": a number, or a text that parses as one; 0 otherwise;
  //  - "is_fixed": true, 1, "1" or "true" in any case;
  //  - "uses": a number's integer part, or a text that parses as a whole number; absent otherwise;
  //  - "id": its text form as a whole number; absent otherwise;
  //  - "code": trimmed, absent when blank;
  //  - "starts_at", "expires_at": an ISO 8601 date (midnight, local time) or date-time; absent when blank
  //    or unreadable.
  static CustomerDiscount fromJson(const Json& json);
  // The objects of a JSON list read by fromJson, keeping those with an amount above 0; anything but a
  // list gives none.
  static QList<CustomerDiscount> listFromJson(const Json& value);

  // The local form: "id" (only when present), "amount", "is_fixed", "code", "uses", "starts_at",
  // "expires_at" (dates as "yyyy-MM-dd"; null when absent).
  Json toJson() const;
  // The body sent with a customer: "amount", "is_fixed", then "code" (trimmed, when not blank), "uses",
  // "starts_at", "expires_at" only when present. Never an "id": a save sends the discounts anew.
  Json toCreateJson() const;

  // Usable today (the clock's local calendar date): not before the start date, not after the expiry date,
  // uses left when counted, and an amount above 0.
  bool isCurrentlyValid(const Clock& clock = systemClock()) const;
  // The currently valid ones, in order.
  static QList<CustomerDiscount> usableFrom(const QList<CustomerDiscount>& discounts,
                                            const Clock& clock = systemClock());

  // The discount as a percentage (0 to 100) of the subtotal it applies to; a fixed discount on a subtotal
  // of 0 or less gives 0.
  double toInvoicePercent(double subtotal) const;

  // "5.00 / unit" for a fixed discount; "10%" or "12.50%" for a percentage.
  QString label() const;

  bool operator==(const CustomerDiscount&) const = default;
};

}  // namespace orvo
