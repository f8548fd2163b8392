#include "features/pos/screens/pos_screen_routes.h"

#include <QLoggingCategory>

#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

namespace {

// Information level under its own category, so logging rules can silence these lines without
// touching other output. `pending("the back office")` prints: [POS screen] the back office is not
// available yet.
Q_LOGGING_CATEGORY(lcRoutes, "orvo.pos.routes")

void pending(const char* what) { qCInfo(lcRoutes) << "[POS screen]" << what << "is not available yet"; }

}  // namespace

// The `co_return` is what makes this body a coroutine; without it no task would be returned. QCoro
// starts a task eagerly, so the line is logged at the call, even before the caller awaits.
QCoro::Task<> PendingPosScreenRoutes::openManagement(std::shared_ptr<PosViewContext>, std::optional<QString>, bool,
                                                     bool, bool) {
  pending("the back office");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::openSalesHistory(std::shared_ptr<PosViewContext>) {
  pending("the sales history");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::openCashierView(std::shared_ptr<PosViewContext>) {
  pending("the cashier view");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::openUserProfile(std::shared_ptr<PosViewContext>) {
  pending("the user profile");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::openCustomerSelection(std::shared_ptr<PosViewContext>, bool) {
  pending("the customer selection");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::openSettings(std::shared_ptr<PosViewContext>) {
  pending("the settings page");
  co_return;
}

// An empty optional is the same answer as a dismissed picker, so the caller needs no special case
// and no order type is chosen.
QCoro::Task<std::optional<QString>> PendingPosScreenRoutes::pickOrderType(std::shared_ptr<PosViewContext>,
                                                                          QList<OrderType>,
                                                                          std::optional<QString>, bool) {
  pending("the order-type picker");
  co_return std::nullopt;
}

QCoro::Task<> PendingPosScreenRoutes::pickWaiter(std::shared_ptr<PosViewContext>, std::optional<PosWaiter>, bool) {
  pending("the waiter picker");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::showTransactions(std::shared_ptr<PosViewContext>, bool) {
  pending("the transactions panel");
  co_return;
}

// Neither callback is invoked: no busy state is raised that would have to be lowered, and no
// checkout result is handed on.
QCoro::Task<> PendingPosScreenRoutes::runTablePickerFlow(std::shared_ptr<PosViewContext>, ProviderContainer&,
                                                         std::function<void(bool)>,
                                                         std::function<void(const PosCheckoutResult&)>, bool) {
  pending("the table picker");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::openSession(std::shared_ptr<PosViewContext>, ProviderContainer&, bool) {
  pending("opening a cashier session");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::closeSession(std::shared_ptr<PosViewContext>, ProviderContainer&, bool) {
  pending("closing the cashier session");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::showSessionSummary(std::shared_ptr<PosViewContext>, ProviderContainer&, bool) {
  pending("the session summary");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::printDailySummary(std::shared_ptr<PosViewContext>, ProviderContainer&) {
  pending("the daily sales summary");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::offerInvoiceSms(std::shared_ptr<PosViewContext>, ProviderContainer&,
                                                      PosCheckoutResult, bool) {
  pending("the invoice SMS offer");
  co_return;
}

QCoro::Task<> PendingPosScreenRoutes::showModernSidePanel(std::shared_ptr<PosViewContext> view,
                                                          PosDialogBuilder content, PosModernSidePanelSize) {
  // A view may be gone by the time a panel is asked for; the order matters, as the pointer is
  // tested before it is used. On this path the content builder never runs.
  if (!view || !view->isMounted() || !view->widget()) co_return;
  // The panel size is ignored, and the dialog's bool answer is dropped. The by-value `view` stays
  // in the coroutine frame, held until the dialog's task ends.
  auto showing = showPosBlurredDialog<bool>(view->widget(), std::move(content));
  co_await std::move(showing);
}

// Null means nothing to place, so test the result before adding it to a layout.
QWidget* PendingPosScreenWidgets::customFieldsSummary(ProviderContainer&, QWidget*) { return nullptr; }

// Height comes before width in the parameters, but `setFixedSize` takes width first: height 40 and
// width 60 give `setFixedSize(60, 40)`. No click handler is connected, and the parent given owns
// the button.
QWidget* PendingPosScreenWidgets::waiterCallBell(ProviderContainer&, int height, int width, int iconSize,
                                                 QWidget* parent) {
  auto* bell = new PosTileButton(parent);
  bell->setObjectName(QStringLiteral("posWaiterCallBell"));
  bell->setIcon(LineIcon::bell);
  bell->setIconPx(iconSize);
  bell->setFixedSize(width, height);
  bell->setTooltipText(orvo::tr(QStringLiteral("pos.toolbar.waiter_calls")));
  return bell;
}

QWidget* PendingPosScreenWidgets::modernWaiterCallBell(ProviderContainer& container, QWidget* parent) {
  return waiterCallBell(container, 42, 42, 20, parent);
}

// Typed by the interface, so an override can supply another implementation; the default is a real
// object, not null.
const Provider<std::shared_ptr<PosScreenRoutes>> posScreenRoutesProvider{
    [](Ref&) -> std::shared_ptr<PosScreenRoutes> { return std::make_shared<PendingPosScreenRoutes>(); },
    {.name = QStringLiteral("posScreenRoutesProvider")}};
const Provider<std::shared_ptr<PosScreenWidgets>> posScreenWidgetsProvider{
    [](Ref&) -> std::shared_ptr<PosScreenWidgets> { return std::make_shared<PendingPosScreenWidgets>(); },
    {.name = QStringLiteral("posScreenWidgetsProvider")}};

}  // namespace orvo
