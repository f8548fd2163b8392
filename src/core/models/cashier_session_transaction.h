#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// One row of a cashier session's ledger: the opening cash, a sale, a refund or a cash movement.
struct CashierSessionTransaction {
  std::optional<qint64> id;
  std::optional<QDateTime> occurredAt;
  // As the back end names it ("opening", "pay_in", ...); "unknown" when absent or blank.
  QString type = QStringLiteral("unknown");
  QString label = QStringLiteral("—");  // "—" when absent or blank
  std::optional<QString> method;
  std::optional<QString> reference;  // the invoice reference or id of the row
  std::optional<QString> note;
  double amount = 0;
  double cashEffect = 0;   // the signed effect on the drawer's cash
  double runningCash = 0;  // the cash in the drawer after the row

  // The object as it stands (attributes are not merged). Never throws:
  //  - id: an integer as it is (no range test); another value whose text form reads as an integer
  //    of at least 1; else absent;
  //  - occurred at: "occurred_at", else "created_at", else "at", as an ISO 8601 time;
  //  - type: "type" trimmed; label: "label", else "type", trimmed;
  //  - method ("method", "payment_method"), reference ("reference", "invoice_id", "ref"), note
  //    ("note", "description"): the first present one trimmed, absent when blank;
  //  - amount, cash effect ("cash_effect", "cashEffect"), running cash ("running_cash",
  //    "runningCash") read as money, 0 when unreadable.
  static CashierSessionTransaction fromApi(const Json& row);

  // The type or the label names the opening cash ("opening", any case).
  bool isOpening() const;

  bool operator==(const CashierSessionTransaction&) const = default;
};

}  // namespace orvo
