#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/cash_movement.h"
#include "core/models/cashier_session_lifecycle_status.h"
#include "core/models/cashier_session_transaction.h"
#include "core/utils/json.h"

namespace orvo {

// A cashier session as the back end returns it: a few typed fields beside the whole flattened
// record (raw), from which totals, embedded lists and display names are read on demand.
struct CashierSession {
  QString id;  // text form; empty when the record has none
  std::optional<double> openingCash;
  std::optional<QString> businessShiftId;
  std::optional<QDateTime> openedAt;
  std::optional<QDateTime> closedAt;
  std::optional<QString> status;  // as the back end gave it
  Json raw = Json::object();      // every attribute, plus "id"

  // A plain record or a JSON:API resource object. Never throws. For a resource object only the
  // attributes and the outer id survive in raw; for a plain record every member does.
  static CashierSession fromApi(const Json& record);

  // Absent for null; a number as it is; else the text form read as a decimal number.
  static std::optional<double> toDouble(const Json& value);
  // Absent for null or a blank or unreadable text; a number (or a text reading as one) is an epoch
  // count: milliseconds when above 10^12, else seconds; an ISO 8601 text is that time. Epoch counts
  // give local times; counts outside the representable range give absent.
  static std::optional<QDateTime> parseDateTime(const Json& value);

  // Open unless the status word, the "is_open" flag or a closing time says otherwise.
  CashierSessionLifecycleStatus lifecycleStatus() const;
  bool isOpen() const { return lifecycleStatus() == CashierSessionLifecycleStatus::open; }
  // The id as an integer; 0 when it is not an integer text.
  qint64 numericId() const;

  // "pos_terminal_id", else "terminal_id" (a number's integer part, or a text reading as an integer),
  // else the "id" of a "pos_terminal" object. A number given directly is returned even when it is
  // 0 or negative.
  std::optional<qint64> terminalId() const;
  // The trimmed, non-blank "name" of the "pos_terminal" (resp. "business_shift") object.
  std::optional<QString> terminalName() const;
  std::optional<QString> businessShiftName() const;

  // Absent when the record does not carry the list at all (the back end must be asked for it);
  // empty when it carries none (a member that is not a list, null included). Movements without an
  // id and with a zero amount are dropped.
  bool hasEmbeddedCashMovements() const;
  std::optional<QList<CashMovement>> embeddedCashMovements() const;
  bool hasEmbeddedTransactions() const;
  std::optional<QList<CashierSessionTransaction>> embeddedTransactions() const;

  // The ledger: the embedded transactions, else rows made from the embedded cash movements, with an
  // opening-cash row first when none is there and the opening cash is known.
  QList<CashierSessionTransaction> resolveLedgerTransactions() const;
  QList<CashierSessionTransaction> withOpeningCashIfNeeded(QList<CashierSessionTransaction> rows) const;

  bool operator==(const CashierSession&) const = default;
};

}  // namespace orvo
