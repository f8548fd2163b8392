#pragma once

// How a closed cashier session's summary reaches the receipt printers: through the print service, with
// the summary the back end put in its answer to the close when it gave one. Tests put their own in place
// through posSessionSummaryPrintingProvider.
#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/models/cash_movement.h"
#include "core/models/cashier_session.h"
#include "core/printing/print_result.h"
#include "core/utils/json.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PosPrintService;

class PosSessionSummaryPrinting {
public:
  virtual ~PosSessionSummaryPrinting() = default;

  // The summary the back end put in its answer to a close, if any.
  virtual std::optional<Json> extractCloseSessionPrintPayload(const Json& closeAnswer) = 0;
  virtual QCoro::Task<PrintResult> printSessionSummaryFromClosePayload(Json payload, qint64 sessionId) = 0;
  virtual QCoro::Task<PrintResult> printSessionSummaryFromSession(QList<CashMovement> movements,
                                                                 CashierSession session) = 0;
};

// The print service's summary printing.
class PrintServiceSessionSummaryPrinting final : public PosSessionSummaryPrinting {
public:
  explicit PrintServiceSessionSummaryPrinting(std::shared_ptr<PosPrintService> service) : service_(std::move(service)) {}

  std::optional<Json> extractCloseSessionPrintPayload(const Json& closeAnswer) override;
  QCoro::Task<PrintResult> printSessionSummaryFromClosePayload(Json payload, qint64 sessionId) override;
  QCoro::Task<PrintResult> printSessionSummaryFromSession(QList<CashMovement> movements, CashierSession session) override;

private:
  std::shared_ptr<PosPrintService> service_;
};

namespace providers {
std::shared_ptr<PosSessionSummaryPrinting> buildPosSessionSummaryPrinting(Ref& ref);
}  // namespace providers

// Watches posPrintServiceProvider.
extern const Provider<std::shared_ptr<PosSessionSummaryPrinting>> posSessionSummaryPrintingProvider;

}  // namespace orvo
