#pragma once

// What the close-session dialogs and the open-invoices dialog answer.
#include <variant>

#include "core/models/cashier_session_close_blocked_exception.h"

namespace orvo {

// The close step completed: the session is closed.
struct CloseSessionDialogSuccess {};
// Cancelled, closed with the close control, or dismissed by a tap outside.
struct CloseSessionDialogCancelled {};
// The back end refused the close because open invoices are linked to the session.
struct CloseSessionDialogBlocked {
  double countedCash = 0;  // as read from the field; every further close attempt sends it again
  CashierSessionCloseBlockedException error;
};

using CloseSessionDialogOutcome =
    std::variant<CloseSessionDialogCancelled, CloseSessionDialogSuccess, CloseSessionDialogBlocked>;

// The open-invoices dialog's answer: whether the session got closed from it.
struct PosCloseSessionOpenInvoicesResult {
  bool closed = false;

  static PosCloseSessionOpenInvoicesResult closedResult() { return {true}; }
  static PosCloseSessionOpenInvoicesResult notClosed() { return {false}; }
};

}  // namespace orvo
