/*
 * Takes a tapped, customised or scanned product to a cart line. A scan first finds its product in
 * the loaded catalogue or through the products API and then joins the quick add. The add completes
 * the product's data where needed, settles the packaging, may open the add-on sheet and finally
 * writes to the cart, after which the customer discount is applied. Since the view can close
 * during any wait, the steps check that it is still mounted before they go on, and a failure on
 * the way ends as an error toast.
 */
#include "features/pos/services/pos_product_entry.h"

#include <QLoggingCategory>
#include <QVariantMap>

#include "core/models/packaging_stock.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/products_api.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_customer_discount_provider.h"
#include "features/pos/services/pos_product_entry_dialogs.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

// A call whose arguments are built in place (braces, lambdas, converted or returned values) is named before
// it is awaited: GCC 12 destroys such temporaries of a co_await expression twice.

namespace {

Q_LOGGING_CATEGORY(lcEntry, "orvo.cart")

using ViewPtr = std::shared_ptr<PosViewContext>;

// The outcome of the packaging step; the product is the one the packaging belongs to (it may have been
// completed on the way).
struct PackagingChoice {
  Product product;
  std::optional<ProductPackaging> packaging;  // none: the base unit
  // Also set when the view has gone or strict inventory blocks the packaging; the callers then add
  // nothing.
  bool cancelled = false;
};

bool packagingInPlay(const BranchPosSettings& settings, const Product& product) {
  return settings.productPackagingEnabled && !product.isService;
}

// False for a product without groups as well as for one with an empty group; quick add then
// resolves the product before it goes on.
bool hasCompleteAddonGroups(const Product& product) {
  if (product.addonGroups.empty()) return false;
  for (const AddonGroup& group : product.addonGroups) {
    if (group.options.empty()) return false;
  }
  return true;
}

double baseUnitPrice(const Product& product, const std::optional<ProductPackaging>& packaging) {
  if (!packaging) return product.price;
  // A packaging with 11.50 including VAT and a sale price of 10 gives 11.50; when the price
  // including VAT is missing or 0, it gives 10.
  if (packaging->salePriceInclVat && *packaging->salePriceInclVat > 0) return *packaging->salePriceInclVat;
  return packaging->salePrice;
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Failures can arrive after a wait, when the view may already be gone; the message is then
// dropped.
void toastBlocked(const ViewPtr& view, const QString& message) {
  if (view->isMounted()) view->showNotification(message, PosNotificationKind::error);
}

void toastFailure(const ViewPtr& view, const std::exception_ptr& error) {
  QString text = ApiJson::messageFor(error);
  if (text.trimmed().isEmpty()) text = ApiJson::defaultFailureMessage();
  toastBlocked(view, text);
}

// Works on the cart's selected line, so it has to run after the product has been added.
void applyCustomerDiscountAfterAdd(ProviderContainer& container) {
  container.notifier(posCustomerDiscountProvider).applyToSelectedLineIfEnabled();
}

void addResolvedProduct(ProviderContainer& container, const Product& product,
                        const std::optional<ProductPackaging>& packaging) {
  CartNotifier& cart = container.notifier(cartProvider);
  if (packaging) {
    cart.addProductWithPackaging(product, *packaging);
  } else {
    cart.addProduct(product);
  }
  applyCustomerDiscountAfterAdd(container);
}

void addSelection(ProviderContainer& container, const Product& product, const std::optional<ProductPackaging>& packaging,
                  const ProductAddonSelection& selection) {
  CartNotifier& cart = container.notifier(cartProvider);
  cart.addProductWithOptions(product, selection.discountAmount, selection.discountPercent, selection.foodOptions,
                             packaging, selection.quantity, selection.vatRate, selection.taxCode);
  // Read after the add, because the line is reached through the cart's selection and not through a
  // returned id.
  const std::optional<QString> selected = cart.state().selectedLineId;
  // An edited price is applied only when both its forms are there, with and without VAT. This
  // comes before the customer discount below, so the discount step finds the line with its final
  // price.
  if (selected && selection.editedUnitPriceExclVat && selection.editedUnitPriceInclVat) {
    cart.updateLinePrice(*selected, *selection.editedUnitPriceExclVat, *selection.editedUnitPriceInclVat);
  }
  applyCustomerDiscountAfterAdd(container);
}

// Settles the unit to sell in order: the base unit when packaging is not in play or no packagings
// exist, then a preferred packaging, then a single one, and only then the cashier's pick. The
// returned product replaces the caller's, since its packagings may have been loaded here. The
// container is held by reference and must outlive the coroutine.
QCoro::Task<PackagingChoice> resolvePackagingForAdd(ViewPtr view, ProviderContainer& container, Product product,
                                                    bool autoPreferMatchedOrBase) {
  const BranchPosSettings settings = co_await posBranchSettings(container);
  if (!packagingInPlay(settings, product)) co_return PackagingChoice{product};
  if (product.packagings.empty()) {
    if (!view->isMounted()) co_return PackagingChoice{product, std::nullopt, true};
    // The flag asks for a refresh of the packagings, because an empty list may only mean that they
    // have not been loaded yet.
    product = co_await resolvePosProduct(container, product, true);
    if (!view->isMounted()) co_return PackagingChoice{product, std::nullopt, true};
  }
  if (product.packagings.empty()) {
    qCDebug(lcEntry).noquote() << "[cart] packaging enabled but product " + product.id + " has no packages — base unit";
    co_return PackagingChoice{product};
  }
  const bool strict = settings.strictInventory;
  // A packaging already matched on the product is tried even when the caller did not ask for the
  // automatic choice.
  if (autoPreferMatchedOrBase || product.matchedPackaging) {
    if (std::optional<ProductPackaging> preferred =
            resolvePreferredPackaging(product.matchedPackaging, product.packagings, strict)) {
      co_return PackagingChoice{product, preferred};
    }
    // An automatic choice under strict inventory stops here instead of falling back to the picker.
    // In the other cases the steps below still apply.
    if (autoPreferMatchedOrBase && strict) {
      toastBlocked(view, tr(QStringLiteral("pos.packaging.unavailable")));
      co_return PackagingChoice{product, std::nullopt, true};
    }
  }
  // A single packaging is taken without asking, unless strict inventory says it cannot be
  // fulfilled.
  if (product.packagings.size() == 1) {
    const ProductPackaging& only = product.packagings.front();
    if (strict && !only.canFulfill) {
      toastBlocked(view, tr(QStringLiteral("pos.packaging.unavailable")));
      co_return PackagingChoice{product, std::nullopt, true};
    }
    co_return PackagingChoice{product, only};
  }
  if (!view->isMounted()) co_return PackagingChoice{product, std::nullopt, true};
  const std::shared_ptr<PosProductEntryDialogs> dialogs = container.read(posProductEntryDialogsProvider);
  const std::optional<ProductPackaging> picked = co_await dialogs->pickPackaging(view, product.packagings, product, strict);
  // Closing the picker without a choice cancels the add; it does not mean the base unit.
  if (!picked) co_return PackagingChoice{product, std::nullopt, true};
  co_return PackagingChoice{product, picked};
}

QCoro::Task<> quickAddSteps(ViewPtr view, ProviderContainer& container, Product product, bool fromBarcode,
                            bool useModern) {
  const BranchPosSettings settings = co_await posBranchSettings(container);
  if (!view->isMounted()) co_return;
  const bool inPlay = packagingInPlay(settings, product);
  qCDebug(lcEntry).noquote() << "[cart] quickAdd id=" + product.id + " packaging=" + boolText(inPlay) +
                                    " addons=" + boolText(product.hasAddonGroups()) +
                                    " pkgs=" + QString::number(product.packagings.size());

  // The short way: with no add-ons and no packaging in play there is nothing to ask or load.
  if (!product.hasAddonGroups() && !inPlay) {
    addResolvedProduct(container, product, std::nullopt);
    co_return;
  }

  if (fromBarcode) {
    // A scanned product never opens the add-on sheet.
    if (inPlay && product.packagings.empty()) {
      product = co_await resolvePosProduct(container, product, true);
      if (!view->isMounted()) co_return;
    }
    std::optional<ProductPackaging> packaging;
    if (inPlay) {
      // The last argument turns on the automatic choice, so a preferred packaging is taken without
      // opening the picker.
      const PackagingChoice choice = co_await resolvePackagingForAdd(view, container, product, true);
      if (!view->isMounted() || choice.cancelled) co_return;
      product = choice.product;
      packaging = choice.packaging;
    }
    addResolvedProduct(container, product, packaging);
    co_return;
  }

  // Noted before the product is resolved, since the resolved product replaces this one and might
  // not carry the match.
  const bool tappedWithMatch = product.matchedPackaging.has_value();
  if (!hasCompleteAddonGroups(product)) {
    product = co_await resolvePosProduct(container, product);
    if (!view->isMounted()) co_return;
  }
  const PackagingChoice choice = co_await resolvePackagingForAdd(view, container, product, tappedWithMatch);
  if (!view->isMounted() || choice.cancelled) co_return;
  product = choice.product;
  // Asked of the resolved product, whose groups may differ from those of the tapped one.
  if (product.hasAddonGroups()) {
    const std::shared_ptr<PosProductEntryDialogs> dialogs = container.read(posProductEntryDialogsProvider);
    const std::optional<ProductAddonSelection> noInitial;
    auto sheet = dialogs->chooseAddons(view, choice.packaging, product, baseUnitPrice(product, choice.packaging),
                                       noInitial, false, useModern);
    const std::optional<ProductAddonSelection> selection = co_await std::move(sheet);
    // A dismissed sheet adds nothing, even though the packaging was already chosen.
    if (!selection || !view->isMounted()) co_return;
    addSelection(container, product, choice.packaging, *selection);
    co_return;
  }
  addResolvedProduct(container, product, choice.packaging);
}

// Unlike quick add, this opens the add-on sheet even for a product without add-on groups, and
// resolves the product every time.
QCoro::Task<> customizeSteps(ViewPtr view, ProviderContainer& container, Product product, bool useModern) {
  const BranchPosSettings settings = co_await posBranchSettings(container);
  if (!view->isMounted()) co_return;
  product = co_await resolvePosProduct(container, product);
  if (!view->isMounted()) co_return;
  const PackagingChoice choice = co_await resolvePackagingForAdd(view, container, product, false);
  if (!view->isMounted() || choice.cancelled) co_return;
  product = choice.product;
  const std::shared_ptr<PosProductEntryDialogs> dialogs = container.read(posProductEntryDialogsProvider);
  const std::optional<ProductAddonSelection> noInitial;
  auto sheet = dialogs->chooseAddons(view, choice.packaging, product, baseUnitPrice(product, choice.packaging),
                                     noInitial, false, useModern);
  const std::optional<ProductAddonSelection> selection = co_await std::move(sheet);
  if (!selection || !view->isMounted()) co_return;
  // The packaging step reads the branch settings again, so its answer can differ from the reading
  // above. If packaging was on in this reading and the product has packagings, it is not added
  // without one.
  if (packagingInPlay(settings, product) && !choice.packaging && !product.packagings.empty()) co_return;
  addSelection(container, product, choice.packaging, *selection);
}

// Expects code already trimmed and lowerCode as its lower-case form; only the candidate is trimmed
// here. An empty candidate matches nothing, so products without a number or barcode are passed
// over.
bool sameCode(const QString& candidate, const QString& code, const QString& lowerCode) {
  const QString trimmed = candidate.trimmed();
  return !trimmed.isEmpty() && (trimmed == code || trimmed.toLower() == lowerCode);
}

}  // namespace

QCoro::Task<BranchPosSettings> posBranchSettings(ProviderContainer& container) {
  const AsyncValue<BranchPosSettings> current = container.read(branchPosSettingsProvider);
  // The loader refers to the container, which therefore has to live until the settings have
  // arrived.
  std::function<QCoro::Task<BranchPosSettings>()> loader = [&container] {
    return container.future(branchPosSettingsProvider);
  };
  auto settings = ensureBranchPosSettings(current, std::move(loader));
  co_return co_await std::move(settings);
}

QCoro::Task<Product> resolvePosProduct(ProviderContainer& container, Product product, bool refreshPackagingsIfEmpty) {
  const std::optional<TenantState> tenant = container.read(tenantProvider).valueOrNull();
  // Without a ready tenant, a company and a branch there is no catalogue to ask, so the product
  // goes back unchanged and the add can still go on with what it holds.
  if (!tenant || tenant->phase != TenantPhase::ready || !tenant->selectedCompany || !tenant->selectedBranch) {
    co_return product;
  }
  const CatalogScope scope{tenant->selectedCompany->id, tenant->selectedBranch->id};
  if (scope.companyId.isEmpty() || scope.branchId.isEmpty()) co_return product;
  const std::shared_ptr<PosCatalogRepository> repository = container.read(posCatalogRepositoryProvider);
  const std::shared_ptr<ProductsApi> products = container.read(productsApiProvider);
  co_return co_await repository->resolveProductForPos(scope, products, std::move(product), refreshPackagingsIfEmpty);
}

QCoro::Task<> quickAddPosProduct(ViewPtr view, ProviderContainer& container, Product product, bool fromBarcode,
                                 bool useModern) {
  // Failures of the steps are kept here and turned into a log line and a toast below, so the
  // awaiting caller is not told whether the product was added.
  std::exception_ptr failure;
  try {
    co_await quickAddSteps(view, container, std::move(product), fromBarcode, useModern);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  qCDebug(lcEntry).noquote() << "[cart] quickAdd failed: " + ApiJson::messageFor(failure);
  toastFailure(view, failure);
}

QCoro::Task<> addPosProductViaCustomizeDialog(ViewPtr view, ProviderContainer& container, Product product,
                                              bool useModern) {
  std::exception_ptr failure;
  try {
    co_await customizeSteps(view, container, std::move(product), useModern);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  qCDebug(lcEntry).noquote() << "[cart] customize add failed: " + ApiJson::messageFor(failure);
  toastFailure(view, failure);
}

// Each kind of match gets its own pass over the whole list, so a stronger match further down beats
// a weaker one earlier. For the code A1, a first product numbered A1 loses to a second one with
// the barcode a1, because the barcode passes come before the product number. The order is exact
// barcode, barcode in any case, packaging barcode, product number, id.
std::optional<Product> findExactScannedProduct(const std::vector<Product>& products, const QString& rawCode) {
  const QString code = rawCode.trimmed();
  if (code.isEmpty()) return std::nullopt;
  const QString lower = code.toLower();
  for (const Product& product : products) {
    const QString barcode = product.barcode.trimmed();
    if (!barcode.isEmpty() && barcode == code) return product;
  }
  for (const Product& product : products) {
    const QString barcode = product.barcode.trimmed();
    if (!barcode.isEmpty() && barcode.toLower() == lower) return product;
  }
  for (const Product& product : products) {
    for (const ProductPackaging& packaging : product.packagings) {
      // The copy carries the scanned packaging, so that the packaging step can prefer it over the
      // product's others.
      if (sameCode(packaging.barcode, code, lower)) return product.copyWith({.matchedPackaging = packaging});
    }
  }
  for (const Product& product : products) {
    if (sameCode(product.productNo.value_or(QString()), code, lower)) return product;
  }
  for (const Product& product : products) {
    if (sameCode(product.id, code, lower)) return product;
  }
  return std::nullopt;
}

// True means that a product was found and handed to quick add, not that it reached the cart: the
// add may still have been cancelled or have failed with its own toast.
QCoro::Task<bool> handlePosBarcodeScan(ViewPtr view, ProviderContainer& container, QString rawCode, bool useModern) {
  const QString code = rawCode.trimmed();
  if (code.isEmpty()) co_return false;
  const QString notFound = tr(QStringLiteral("pos.barcode.not_found"), QVariantMap{{QStringLiteral("barcode"), code}});
  const AsyncValue<PosProductList> catalogue = container.read(posAllProductsProvider);
  // Tested before the loading state, so a catalogue that holds a value is searched even while it
  // loads.
  if (!catalogue.hasValue()) {
    if (catalogue.isLoading()) {
      view->showNotification(tr(QStringLiteral("pos.barcode.catalog_loading")), PosNotificationKind::neutral);
    } else {
      view->showNotification(notFound, PosNotificationKind::error);
    }
    co_return false;
  }
  std::optional<Product> found = findExactScannedProduct(catalogue.value(), code);
  if (!found) {
    try {
      const std::shared_ptr<ProductsApi> products = container.read(productsApiProvider);
      // Asked only when the loaded catalogue has no match; it looks the code up as a packaging
      // barcode.
      found = co_await products->fetchByPackagingBarcode(code);
    } catch (...) {
      found.reset();  // a failed lookup counts as not found
    }
  }
  if (!found) {
    if (view->isMounted()) view->showNotification(notFound, PosNotificationKind::error);
    co_return false;
  }
  // The lookup may have taken a while, so nothing is added for a view that has closed meanwhile.
  if (!view->isMounted()) co_return false;
  co_await quickAddPosProduct(view, container, std::move(*found), true, useModern);
  co_return true;
}

}  // namespace orvo
