#include "features/pos/phone/pos_new_customer_page.h"

#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/customers/new_customer_screen.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/pos_blur_scrim.h"

namespace orvo {

QCoro::Task<std::optional<MgmtCustomer>> NewCustomerFormPage::open(std::shared_ptr<PosViewContext> view,
                                                                  ProviderContainer& container) {
  if (!view || !view->isMounted() || !view->widget()) co_return std::nullopt;
  // The form is asked for from the customer sheet, which lies over the checkout sheet: it covers the whole
  // window above both (a page would open under them) and lays itself out for the phone's width.
  ProviderContainer* c = &container;
  PosDialogBuilder builder = [c](PosBlurredDialogShell& dialog) -> QWidget* {
    dialog.scrim()->hide();
    auto* form = new NewCustomerScreen(*c);
    QObject::connect(form, &NewCustomerScreen::finished, &dialog,
                     [&dialog](std::optional<MgmtCustomer> customer) { dialog.finish(customer); });
    return form;
  };
  auto showing = showPosBlurredDialog<std::optional<MgmtCustomer>>(
      view->widget(), std::move(builder), PosDialogOptions{.barrierDismissible = false, .centerChild = false});
  const std::optional<std::optional<MgmtCustomer>> created = co_await std::move(showing);
  co_return created ? *created : std::nullopt;
}

const Provider<std::shared_ptr<PosNewCustomerPage>> posNewCustomerPageProvider{
    [](Ref&) -> std::shared_ptr<PosNewCustomerPage> { return std::make_shared<NewCustomerFormPage>(); },
    {.name = QStringLiteral("posNewCustomerPageProvider")}};

}  // namespace orvo
