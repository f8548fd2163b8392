#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// A cash-in (pay-in) or cash-out (pay-out) of a cashier session.
struct CashMovement {
  qint64 id = 0;  // 0 when absent or not numeric
  // Lower case with blanks turned into "_" ("pay_in", "pay_out"); may be empty.
  QString type;
  double amount = 0;  // as the record states it, not signed by kind
  std::optional<QString> note;
  std::optional<QDateTime> createdAt;
  std::optional<QString> userName;  // trimmed; absent when blank

  // A plain record or a JSON:API resource object (its "attributes" are read). Never throws:
  //  - id: "id" of the attributes, else of the record; an integer or a text reading as one; else 0;
  //  - type: "type", else "movement_type"; when that is empty, "pay_out" for "is_pay_out" true, then
  //    "pay_in" for "is_deposit" true;
  //  - amount: "amount", else "value": a number, or a text read with every "," removed; else 0;
  //  - created at: "created_at", else "createdAt", as an ISO 8601 time;
  //  - user name: "user_name", else "created_by_name"; when blank, the "name" of the "user" (else
  //    "created_by") object;
  //  - note: "note", else "description", untrimmed.
  static CashMovement fromApi(const Json& record);

  // By the type with blanks and "-" read as "_", in lower case: a type naming the other side
  // ("pay_in"/"cash_in" against "pay_out"/"cash_out") never counts; otherwise a type containing
  // the side's names, or exactly "in" / "out".
  bool isPayIn() const;
  bool isPayOut() const;
  // "Cash in", "Cash out", or the type as stored.
  QString displayLabel() const;

  bool operator==(const CashMovement&) const = default;
};

}  // namespace orvo
