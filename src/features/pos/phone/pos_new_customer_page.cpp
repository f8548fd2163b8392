#include "features/pos/phone/pos_new_customer_page.h"

#include "features/pos/screens/pos_screen_routes.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

QCoro::Task<std::optional<MgmtCustomer>> PendingPosNewCustomerPage::open(std::shared_ptr<PosViewContext> view,
                                                                        ProviderContainer& container) {
  if (!view || !view->isMounted()) co_return std::nullopt;
  auto opening = container.read(posScreenRoutesProvider)->openManagement(view, QStringLiteral("customers"), false, true, false);
  co_await std::move(opening);
  co_return std::nullopt;
}

const Provider<std::shared_ptr<PosNewCustomerPage>> posNewCustomerPageProvider{
    [](Ref&) -> std::shared_ptr<PosNewCustomerPage> { return std::make_shared<PendingPosNewCustomerPage>(); },
    {.name = QStringLiteral("posNewCustomerPageProvider")}};

}  // namespace orvo
