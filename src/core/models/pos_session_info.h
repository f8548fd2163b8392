#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

struct CashierSession;

// The summary of a cashier session that the selling screens, the back office and the histories show.
struct PosSessionInfo {
  QString registerName = QStringLiteral("—");  // terminal name, "Register #<id>", or "—"
  QString cashier = QStringLiteral("—");
  QString shift = QStringLiteral("—");
  bool isOpen = false;
  std::optional<QDateTime> openedAt;
  bool hasTerminal = false;  // the session names a terminal with a positive id
  std::optional<qint64> cashierSessionId;  // the session id as a number, 0 when not numeric
  std::optional<qint64> terminalId;

  // Names come from the session's terminal and shift objects, else from the raw record's
  // "terminal_name"/"register_name"/"pos_terminal_name", "shift_name"/"business_shift_name" and
  // "cashier_name"/"user_name"/"opened_by_name"/"cashier" (first non-blank, trimmed).
  static PosSessionInfo fromCashierSession(const CashierSession& session);

  bool operator==(const PosSessionInfo&) const = default;
};

}  // namespace orvo
