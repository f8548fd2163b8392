/*
 * Answers the two dialog questions without showing a dialog. The packaging choice is settled from
 * the list alone by packagingWithoutPicker, and the add-on choice always comes back empty. The
 * provider hands this implementation out behind the interface, so callers see only an answer or a
 * dismissal.
 */
#include "features/pos/services/pos_product_entry_dialogs.h"

#include <QLoggingCategory>

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcEntryDialogs, "orvo.cart")

}  // namespace

std::optional<ProductPackaging> packagingWithoutPicker(const std::vector<ProductPackaging>& packagings,
                                                       bool strictInventory) {
  // Rules out an empty list as well as several packagings, so front() below always has an element.
  if (packagings.size() != 1) return std::nullopt;
  if (strictInventory && !packagings.front().canFulfill) return std::nullopt;
  return packagings.front();
}

QCoro::Task<std::optional<ProductPackaging>> PendingProductEntryDialogs::pickPackaging(
    std::shared_ptr<PosViewContext>, std::vector<ProductPackaging> packagings, Product, bool strictInventory) {
  // Only several packagings are logged; an empty list gives the same empty answer without a
  // warning.
  if (packagings.size() > 1) qCWarning(lcEntryDialogs) << "[cart] packaging picker not available";
  co_return packagingWithoutPicker(packagings, strictInventory);
}

QCoro::Task<std::optional<ProductAddonSelection>> PendingProductEntryDialogs::chooseAddons(
    std::shared_ptr<PosViewContext>, std::optional<ProductPackaging>, Product, double,
    std::optional<ProductAddonSelection>, bool, bool) {
  qCWarning(lcEntryDialogs) << "[cart] add-on sheet not available";
  co_return std::nullopt;
}

const Provider<std::shared_ptr<PosProductEntryDialogs>> posProductEntryDialogsProvider{
    [](Ref&) -> std::shared_ptr<PosProductEntryDialogs> { return std::make_shared<PendingProductEntryDialogs>(); },
    {.name = QStringLiteral("posProductEntryDialogsProvider")}};

}  // namespace orvo
