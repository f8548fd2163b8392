/*
 * Adapts the print service to a small summary-printing interface, which a provider hands out. Both
 * printing calls go to the service held since construction, while reading the payload out of a
 * close answer needs no service.
 */
#include "features/pos/services/pos_session_summary_printing.h"

#include "core/printing/service/pos_print_service.h"
#include "core/printing/session_summary_receipt.h"
#include "core/providers/printing_providers.h"

namespace orvo {

namespace providers {

// Watching rather than reading means a replaced print service also brings a new adapter, not one
// holding the old service.
std::shared_ptr<PosSessionSummaryPrinting> buildPosSessionSummaryPrinting(Ref& ref) {
  return std::make_shared<PrintServiceSessionSummaryPrinting>(ref.watch(posPrintServiceProvider));
}

}  // namespace providers

// The call needs its namespace: the bare name would find this method and recurse without end.
std::optional<Json> PrintServiceSessionSummaryPrinting::extractCloseSessionPrintPayload(const Json& closeAnswer) {
  return session_summary::extractCloseSessionPrintPayload(closeAnswer);
}

// Returns the service's own task without awaiting it, so its result or failure reaches the caller
// unchanged.
QCoro::Task<PrintResult> PrintServiceSessionSummaryPrinting::printSessionSummaryFromClosePayload(Json payload,
                                                                                                qint64 sessionId) {
  return service_->printSessionSummaryFromClosePayload(std::move(payload), sessionId);
}

QCoro::Task<PrintResult> PrintServiceSessionSummaryPrinting::printSessionSummaryFromSession(QList<CashMovement> movements,
                                                                                           CashierSession session) {
  return service_->printSessionSummaryFromSession(std::move(movements), std::move(session));
}

const Provider<std::shared_ptr<PosSessionSummaryPrinting>> posSessionSummaryPrintingProvider{
    providers::buildPosSessionSummaryPrinting, {.name = QStringLiteral("posSessionSummaryPrintingProvider")}};

}  // namespace orvo
