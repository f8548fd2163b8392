// A price edited in the back office reaches the till whole: after the catalogue's synchronisation the
// product's tile, the cart line and the invoice the back end stores all carry the new price, and so
// they do again after the program starts over the same catalogue cache.
#include <gtest/gtest.h>

#include <optional>

#include "checkout_fixture.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/new_product_draft.h"
#include "core/models/packaging_stock.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/addon_groups_api.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/products_api.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_session_provider.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using BJson = backend::Json;

// One back-office edit of a demo product of branch 1 and what the till must charge for it afterwards.
struct PriceEdit {
  const char* name;
  qint64 productId;
  NewProductDraft draft;
  QString tile;                      // the price text of the product's tile
  double unitPriceInclVat;           // of the cart line, one unit of the base packaging
  double storedPriceExclVat;         // the stored invoice line's unit price
  double storedVat;                  // the stored invoice line's VAT rate
  std::optional<qint64> otherPackagingId;  // a further packaging, whose own price the edit keeps
  double otherPackagingInclVat = 0;
};

NewProductDraft chickenShawarma(double salePrice, double vatRate, bool excludesVat) {
  NewProductDraft draft;
  draft.name = QStringLiteral("Chicken Shawarma");
  draft.code = QStringLiteral("P-1002");
  draft.salePrice = salePrice;
  draft.vatRate = vatRate;
  draft.salePriceExcludesVat = excludesVat;
  draft.categoryId = QStringLiteral("1");
  draft.taxCode = QStringLiteral("S");
  draft.productSkuId = 5002;
  return draft;
}

NewProductDraft laban(double salePrice) {
  NewProductDraft draft;
  draft.name = QStringLiteral("Laban");
  draft.code = QStringLiteral("P-1030");
  draft.salePrice = salePrice;
  draft.vatRate = 15;
  draft.salePriceExcludesVat = true;
  draft.categoryId = QStringLiteral("4");
  draft.taxCode = QStringLiteral("S");
  draft.productSkuId = 5030;
  return draft;
}

class BackOfficePricesTest : public CheckoutFixture, public ::testing::WithParamInterface<PriceEdit> {
protected:
  // Terminal 1 of the demo branch is this device's, with a session open on it.
  void openSession() {
    container().read(posOperationalStorageProvider)
        ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                      TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
    const CashierSession opened = runTask(container().read(cashierSessionsApiProvider)->open(1, 1, 200));
    runTask(container().notifier(posSessionProvider).applySession(opened));
  }

  void syncCatalogue() {
    runTask(container().read(posCatalogRepositoryProvider)
                ->syncFromApi(kScopeA, container().read(productsApiProvider),
                              container().read(addonGroupsApiProvider)));
  }

  Product cachedProduct(qint64 id) {
    const std::optional<Product> product =
        runTask(container().read(posCatalogRepositoryProvider)->getProductById(kScopeA, QString::number(id)));
    EXPECT_TRUE(product.has_value()) << id;
    return product.value_or(Product{});
  }

  // Rings the product up as the till does with packagings on (its base packaging) and sells it for cash;
  // the stored invoice's only line.
  BJson sellOne(const Product& product, double expectedUnitPriceInclVat) {
    selectOrderType(QStringLiteral("2"));
    const std::optional<ProductPackaging> packaging =
        resolvePreferredPackaging(product.matchedPackaging, product.packagings, false);
    EXPECT_TRUE(packaging.has_value());
    if (packaging) cart().addProductWithPackaging(product, *packaging);
    EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
    if (container().read(cartProvider).lines.size() != 1) return BJson();
    EXPECT_NEAR(container().read(cartProvider).lines.front().unitPriceInclVat(), expectedUnitPriceInclVat, 0.005);
    const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash"), {.cashPaid = 1000}));
    EXPECT_TRUE(result.success) << result.toastText().toStdString();
    if (!result.success || !result.invoiceId) return BJson();
    const BJson* stored = invoice(*result.invoiceId);
    EXPECT_NE(stored, nullptr);
    if (stored == nullptr || stored->value("items", BJson::array()).size() != 1) return BJson();
    return (*stored)["items"][0];
  }

  void expectChargedAsShown(const PriceEdit& edit, const char* when) {
    SCOPED_TRACE(when);
    const Product product = cachedProduct(edit.productId);
    EXPECT_EQ(product.posDisplayPrice(), edit.tile);
    if (edit.otherPackagingId) {
      const auto other = std::find_if(product.packagings.begin(), product.packagings.end(),
                                      [&](const ProductPackaging& p) { return p.id == *edit.otherPackagingId; });
      ASSERT_NE(other, product.packagings.end());
      EXPECT_NEAR(packagingUnitPriceInclVat(*other, product.vatRate), edit.otherPackagingInclVat, 0.005);
    }
    const BJson line = sellOne(product, edit.unitPriceInclVat);
    ASSERT_TRUE(line.is_object());
    EXPECT_NEAR(line.value("price", 0.0), edit.storedPriceExclVat, 0.0001) << line.dump();
    EXPECT_NEAR(line.value("vat", 0.0), edit.storedVat, 0.0001) << line.dump();
    EXPECT_NEAR(line.value("total", 0.0), edit.unitPriceInclVat, 0.005) << line.dump();
  }
};

TEST_P(BackOfficePricesTest, TheTillChargesTheEditedPriceItShows) {
  const PriceEdit& edit = GetParam();
  openSession();
  syncCatalogue();
  runTask(container().read(productsApiProvider)->updateProduct(edit.draft, edit.productId));
  syncCatalogue();

  expectChargedAsShown(edit, "after the synchronisation");
  restartProgram();
  expectChargedAsShown(edit, "after a restart");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, BackOfficePricesTest,
    ::testing::Values(
        // 14.95 with VAT before; the back office types the new price with VAT.
        PriceEdit{"PriceWithVat", 2, chickenShawarma(23, 15, false), QStringLiteral("23.00"), 23, 20, 15},
        // The price without VAT stays 13; the VAT rate falls to 5 percent.
        PriceEdit{"VatRate", 2, chickenShawarma(13, 5, true), QStringLiteral("13.65"), 13.65, 13, 5},
        // A piece and a pack of six: the piece's new price, the pack keeps 16.20 (18.63 with VAT).
        PriceEdit{"BaseOfSeveral", 30, laban(4), QStringLiteral("4.60"), 4.6, 4, 15, 132, 18.63}),
    [](const ::testing::TestParamInfo<PriceEdit>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
