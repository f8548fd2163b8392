#include "features/pos/phone/pos_new_customer_page.h"

#include "features/pos/customers/new_customer_screen.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

QCoro::Task<std::optional<MgmtCustomer>> NewCustomerFormPage::open(std::shared_ptr<PosViewContext> view,
                                                                  ProviderContainer& container) {
  if (!view || !view->isMounted()) co_return std::nullopt;
  const QWidget* context = view->widget();
  auto creating = openNewCustomerPage(context, container);
  co_return co_await std::move(creating);
}

const Provider<std::shared_ptr<PosNewCustomerPage>> posNewCustomerPageProvider{
    [](Ref&) -> std::shared_ptr<PosNewCustomerPage> { return std::make_shared<NewCustomerFormPage>(); },
    {.name = QStringLiteral("posNewCustomerPageProvider")}};

}  // namespace orvo
