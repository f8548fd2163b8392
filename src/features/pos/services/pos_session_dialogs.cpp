/*
 * Answers both session dialogs without opening anything: each call finishes at once with the value
 * a declining cashier would give, false or an empty optional. The provider returns the interface
 * type, so callers depend on that alone.
 */
#include "features/pos/services/pos_session_dialogs.h"

#include <QLoggingCategory>

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcSessionDialogs, "orvo.session")

}  // namespace

// The verifier is not run, so no code, right or wrong, gets the guarded action through.
QCoro::Task<bool> PendingSessionDialogs::verifyPasscode(std::shared_ptr<PosViewContext>, bool,
                                                        std::function<bool(const QString&)>) {
  qCWarning(lcSessionDialogs) << "[PosSession] passcode pad not available";
  co_return false;
}

QCoro::Task<std::optional<SplitPaymentResult>> PendingSessionDialogs::splitPayment(std::shared_ptr<PosViewContext>,
                                                                                   SplitPaymentPair, double) {
  qCWarning(lcSessionDialogs) << "[PosSession] split payment dialog not available";
  co_return std::nullopt;
}

const Provider<std::shared_ptr<PosSessionDialogs>> posSessionDialogsProvider{
    [](Ref&) -> std::shared_ptr<PosSessionDialogs> { return std::make_shared<PendingSessionDialogs>(); },
    {.name = QStringLiteral("posSessionDialogsProvider")}};

}  // namespace orvo
