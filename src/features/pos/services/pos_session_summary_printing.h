#pragma once

// How a closed cashier session's summary reaches the receipt printers. The printing subsystem provides
// it through posSessionSummaryPrintingProvider; until it does, every print answers a failure that says
// so (nothing is printed and nothing pretends to be).
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/models/cash_movement.h"
#include "core/models/cashier_session.h"
#include "core/utils/json.h"
#include "platform/reactive/provider.h"

namespace orvo {

// What one print gave: whether any copy went out, why not, and how many copies or printers it reached.
struct SessionSummaryPrintResult {
  bool success = false;
  std::optional<QString> message;
  int count = 0;

  bool operator==(const SessionSummaryPrintResult&) const = default;
};

class PosSessionSummaryPrinting {
public:
  virtual ~PosSessionSummaryPrinting() = default;

  // The summary the back end put in its answer to a close, if any.
  virtual std::optional<Json> extractCloseSessionPrintPayload(const Json& closeAnswer) = 0;
  virtual QCoro::Task<SessionSummaryPrintResult> printSessionSummaryFromClosePayload(Json payload,
                                                                                    qint64 sessionId) = 0;
  virtual QCoro::Task<SessionSummaryPrintResult> printSessionSummaryFromSession(QList<CashMovement> movements,
                                                                               CashierSession session) = 0;
};

class PendingSessionSummaryPrinting final : public PosSessionSummaryPrinting {
public:
  static QString unavailableMessage() { return QStringLiteral("Session summary printing is not available."); }

  std::optional<Json> extractCloseSessionPrintPayload(const Json& closeAnswer) override;
  QCoro::Task<SessionSummaryPrintResult> printSessionSummaryFromClosePayload(Json payload, qint64 sessionId) override;
  QCoro::Task<SessionSummaryPrintResult> printSessionSummaryFromSession(QList<CashMovement> movements,
                                                                       CashierSession session) override;
};

inline const Provider<std::shared_ptr<PosSessionSummaryPrinting>> posSessionSummaryPrintingProvider{
    [](Ref&) -> std::shared_ptr<PosSessionSummaryPrinting> { return std::make_shared<PendingSessionSummaryPrinting>(); },
    {.name = QStringLiteral("posSessionSummaryPrintingProvider")}};

}  // namespace orvo
