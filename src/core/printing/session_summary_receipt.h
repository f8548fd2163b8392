#pragma once

// The cashier session summary as tagged receipt text: the back end's print block of the session when it
// sends one, else a layout of the session's own figures and cash movements.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/cash_movement.h"
#include "core/models/cashier_session.h"
#include "core/utils/json.h"

namespace orvo {

class Clock;

struct SessionSummaryPrintInput {
  qint64 sessionId = 0;
  QDateTime printedAt;
  std::optional<QDateTime> openedAt;
  QString durationLabel;
  double cashSales = 0;
  std::optional<double> cardSales;  // only when above 0
  double cashIn = 0;
  double openingCash = 0;
  double cashRefunds = 0;
  double cashOut = 0;
  double expectedCash = 0;
  QList<CashMovement> movements;
};

enum class CashMovementDirection { in, out, unknown };

namespace session_summary {

// The block's text when it has one (card sales added when it lacks them), else the local layout.
QString buildSessionSummaryTaggedTextForPrint(const QList<CashMovement>& movements, const CashierSession& session);
QString buildSessionSummaryTaggedTextForPrint(const QList<CashMovement>& movements, const CashierSession& session,
                                              const Clock& clock);

// None when the block is not an object, or when it has no usable section and no "title", "printed_at" or
// "sections" at all.
std::optional<QString> buildSessionSummaryTaggedTextFromApiPrint(const Json& block, qint64 sessionId);

// The print block of a close-session answer: its "print", its "data"."print", its "data"."data"."print",
// or a "data" that looks like a block itself (a text "title", or a "sections" or "lines" list).
std::optional<Json> extractCloseSessionPrintPayload(const Json& body);

QString buildSessionSummaryTaggedText(const SessionSummaryPrintInput& input);

SessionSummaryPrintInput sessionSummaryFromSession(const QList<CashMovement>& movements, const CashierSession& session,
                                                   const Clock& clock);

// "Mar 5, 2025 2:07 PM" in local time.
QString formatPrintDateTime(const QDateTime& time);
// From opening to closing ("closed_at", else "ended_at", else "ends_at") when that is known and not
// before the opening; else from opening to now ("0h 0m" for an opening in the future, "—" without one).
QString sessionDurationLabelForPrint(const CashierSession& session, const Clock& clock);
// "3h 5m".
QString formatDuration(qint64 seconds);

// A "Card sales: SAR x" line after the block's cash sales line (else its SALES heading) when the card sales
// are above 0 and the text does not name card sales already.
QString ensureCardSalesInTaggedText(const QString& text, double cardSales);

CashMovementDirection classifyCashMovement(const CashMovement& movement);

}  // namespace session_summary

}  // namespace orvo
