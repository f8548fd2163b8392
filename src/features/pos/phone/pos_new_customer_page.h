#pragma once

// The new-customer form the phone customer sheet opens from its "new customer" button: laid over the whole
// window above the sheets, it answers the customer it created, or none when it was left without saving.
// Tests override the provider to answer without a form.
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/models/mgmt_customer.h"
#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

namespace orvo {

class ProviderContainer;

class PosNewCustomerPage {
public:
  virtual ~PosNewCustomerPage() = default;
  virtual QCoro::Task<std::optional<MgmtCustomer>> open(std::shared_ptr<PosViewContext> view,
                                                        ProviderContainer& container) = 0;
};

class NewCustomerFormPage final : public PosNewCustomerPage {
public:
  QCoro::Task<std::optional<MgmtCustomer>> open(std::shared_ptr<PosViewContext> view,
                                                ProviderContainer& container) override;
};

extern const Provider<std::shared_ptr<PosNewCustomerPage>> posNewCustomerPageProvider;

}  // namespace orvo
