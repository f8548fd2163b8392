/*
 * Condenses a cashier session into the texts and flags shown for it; the register and shift names
 * come from the session's accessors first and from the raw record's keys next, with a dash where
 * neither gives one.
 */
#include "core/models/pos_session_info.h"

#include "core/models/cashier_session.h"
#include "core/utils/json_readers.h"

namespace orvo {
namespace {

const QString kDash = QStringLiteral("—");

// The first of the keys whose value is present and not blank once trimmed; "—" when none is.
QString pick(const Json& raw, JsonKeys keys) { return readFirstNonBlankText(raw, keys).value_or(kDash); }

}  // namespace

PosSessionInfo PosSessionInfo::fromCashierSession(const CashierSession& session) {
  PosSessionInfo info;
  info.terminalId = session.terminalId();

  if (const std::optional<QString> name = session.terminalName(); name && !name->isEmpty()) {
    info.registerName = *name;
  } else {
    info.registerName = pick(session.raw, {"terminal_name", "register_name", "pos_terminal_name"});
    // The dash doubles as the sign that no name was found; only then is the terminal id used, so 7
    // gives "Register #7".
    if (info.registerName == kDash && info.terminalId) {
      info.registerName = QStringLiteral("Register #") + QString::number(*info.terminalId);
    }
  }

  QString shift = session.businessShiftName().value_or(QString());
  if (shift.isEmpty()) shift = pick(session.raw, {"shift_name", "business_shift_name"});
  info.shift = shift.trimmed().isEmpty() ? kDash : shift.trimmed();

  info.cashier = pick(session.raw, {"cashier_name", "user_name", "opened_by_name", "cashier"});
  info.isOpen = session.isOpen();
  info.openedAt = session.openedAt;
  // An id of 0 or below is still kept in terminalId but does not count as a terminal.
  info.hasTerminal = info.terminalId && *info.terminalId >= 1;
  info.cashierSessionId = session.numericId();
  return info;
}

}  // namespace orvo
