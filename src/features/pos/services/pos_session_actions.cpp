/*
 * Ends each session flow at once with a warning in the log, leaving the view, the container and
 * the session untouched. The provider hands it out behind the interface.
 */
#include "features/pos/services/pos_session_actions.h"

#include <QLoggingCategory>

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcSessionActions, "orvo.session")

}  // namespace

// The co_return makes this body a coroutine, so the caller gets a task to await like that of any
// other flow; the two flows below work the same way.
QCoro::Task<> PendingSessionActions::openSession(std::shared_ptr<PosViewContext>, ProviderContainer&, bool) {
  qCWarning(lcSessionActions) << "[PosSession] open-session dialogs not available";
  co_return;
}

QCoro::Task<> PendingSessionActions::closeSession(std::shared_ptr<PosViewContext>, ProviderContainer&, bool) {
  qCWarning(lcSessionActions) << "[PosSession] close-session dialogs not available";
  co_return;
}

QCoro::Task<> PendingSessionActions::showSummary(std::shared_ptr<PosViewContext>, ProviderContainer&, bool) {
  qCWarning(lcSessionActions) << "[PosSession] session summary not available";
  co_return;
}

const Provider<std::shared_ptr<PosSessionActions>> posSessionActionsProvider{
    [](Ref&) -> std::shared_ptr<PosSessionActions> { return std::make_shared<PendingSessionActions>(); },
    {.name = QStringLiteral("posSessionActionsProvider")}};

}  // namespace orvo
