#include "features/pos/services/pos_session_summary_printing.h"

#include <QLoggingCategory>

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcSessionPrinting, "orvo.session")

SessionSummaryPrintResult unavailable() {
  qCWarning(lcSessionPrinting) << "[PosSession] session summary printing not available";
  return {.success = false, .message = PendingSessionSummaryPrinting::unavailableMessage(), .count = 0};
}

}  // namespace

std::optional<Json> PendingSessionSummaryPrinting::extractCloseSessionPrintPayload(const Json&) { return std::nullopt; }

QCoro::Task<SessionSummaryPrintResult> PendingSessionSummaryPrinting::printSessionSummaryFromClosePayload(Json, qint64) {
  co_return unavailable();
}

QCoro::Task<SessionSummaryPrintResult> PendingSessionSummaryPrinting::printSessionSummaryFromSession(QList<CashMovement>,
                                                                                                   CashierSession) {
  co_return unavailable();
}

}  // namespace orvo
