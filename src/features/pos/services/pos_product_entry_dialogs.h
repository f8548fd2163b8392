#pragma once

// The dialogs product entry opens: the packaging picker and the add-on sheet. The selling screens
// provide them through posProductEntryDialogsProvider; each answers the cashier's choice, or nothing
// when the dialog was dismissed.
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/models/product.h"
#include "core/models/product_addon_selection.h"
#include "core/models/product_packaging.h"
#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PosProductEntryDialogs {
public:
  virtual ~PosProductEntryDialogs() = default;

  // Nothing for an empty list; a single packaging at once (nothing under strict inventory when it cannot
  // be fulfilled); several: the cashier's pick.
  virtual QCoro::Task<std::optional<ProductPackaging>> pickPackaging(std::shared_ptr<PosViewContext> view,
                                                                     std::vector<ProductPackaging> packagings,
                                                                     Product product, bool strictInventory) = 0;
  // The add-on sheet for the product (in the packaging, at the base unit price).
  virtual QCoro::Task<std::optional<ProductAddonSelection>> chooseAddons(
      std::shared_ptr<PosViewContext> view, std::optional<ProductPackaging> packaging, Product product,
      double baseUnitPrice, std::optional<ProductAddonSelection> initial, bool isEdit, bool useModern) = 0;
};

// Stands in until the selling screens bring their dialogs: a choice that needs the cashier (several
// packagings, the add-on sheet) ends as dismissed, and says so in the log.
class PendingProductEntryDialogs final : public PosProductEntryDialogs {
public:
  QCoro::Task<std::optional<ProductPackaging>> pickPackaging(std::shared_ptr<PosViewContext> view,
                                                             std::vector<ProductPackaging> packagings,
                                                             Product product, bool strictInventory) override;
  QCoro::Task<std::optional<ProductAddonSelection>> chooseAddons(std::shared_ptr<PosViewContext> view,
                                                                 std::optional<ProductPackaging> packaging,
                                                                 Product product, double baseUnitPrice,
                                                                 std::optional<ProductAddonSelection> initial,
                                                                 bool isEdit, bool useModern) override;
};

// The answer of the packaging picker that needs no cashier: nothing for no packagings, the single one
// (nothing under strict inventory when it cannot be fulfilled); none either for several.
std::optional<ProductPackaging> packagingWithoutPicker(const std::vector<ProductPackaging>& packagings,
                                                       bool strictInventory);

extern const Provider<std::shared_ptr<PosProductEntryDialogs>> posProductEntryDialogsProvider;

}  // namespace orvo
