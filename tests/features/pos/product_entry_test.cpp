// Products into the cart by tap, by the customise gesture and by barcode, with the demo catalogue, its
// packagings and add-on groups, and the branch's packaging switches.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <vector>

#include "core/providers/session_api_providers.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/services/pos_barcode_scan_queue.h"
#include "features/pos/services/pos_product_entry.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

// What a cart line holds of the entry: product, quantity, packaging.
struct Entry {
  // The English name where the product has one, otherwise its plain name; entries() makes that
  // choice.
  QString product;
  double quantity;
  // Empty when the line was added without a packaging, as happens with the branch's packaging
  // switch off.
  std::optional<qint64> packaging;

  bool operator==(const Entry&) const = default;
};

// Lets a failed comparison print readable lines, such as "Hummus x3 pkg 121", instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
  out << e.product.toStdString() << " x" << e.quantity;
  if (e.packaging) out << " pkg " << *e.packaging;
  return out;
}

// The same add-on in both forms a line carries, flat and inside a group, so that a test can
// compare a line's whole food options with this value.
CartLineFoodOptions cheese() {
  return CartLineFoodOptions{.flatAddons = {CartFlatAddon{QStringLiteral("Extra cheese")}},
                             .addons = {InvoiceAddonGroup{1, {InvoiceAddonOption{QStringLiteral("Extra cheese"), 3}}}}};
}

class ProductEntryTest : public SellingFixture {
public:
  // Keeps the cart's own order, which is newest line first, so expected lists start with the line
  // added last.
  std::vector<Entry> entries() {
    std::vector<Entry> out;
    for (const CartLine& line : cartState().lines) {
      out.push_back({line.product.nameEn.value_or(line.product.name), line.quantity, line.productPackagingId});
    }
    return out;
  }

  void tap(const QString& name) { runTask(quickAddPosProduct(view_, container(), product(name))); }
  void customise(const QString& name) { runTask(addPosProductViaCustomizeDialog(view_, container(), product(name))); }
  bool scan(const QString& code) { return runTask(handlePosBarcodeScan(view_, container(), code)); }

  // Gives each case of a table an empty cart and call counts from zero. Answers a case left unused
  // are dropped too, or the next dialog would take them. It does not restore whileOpen or mounted,
  // so a case that changes those must put them back itself.
  void resetSale() {
    cart().voidOrder();
    dialogs_->packagingCalls.clear();
    dialogs_->addonCalls.clear();
    dialogs_->packagingAnswers.clear();
    dialogs_->addonAnswers.clear();
    view_->toasts.clear();
  }

  // A product the back end has and this device has not cached yet: sparkling water in a piece and a
  // carton of 12, each with its own barcode.
  void addProductOnTheBackEndOnly() {
    // This takes a copy, so the model record stays unchanged. The index depends on the order of
    // the demo products, and a product inserted before it would change the model.
    backend::Json product = records("products").at(24);  // Bottled Water as the model
    product["id"] = 41;
    product["product_name"] = "Sparkling Water";
    product["name_en"] = "Sparkling Water";
    product["product_no"] = "P-1041";
    product["barcode"] = "6281000000410";
    product["product_sku_id"] = 5041;
    product["category_id"] = nullptr;
    // The piece repeats the product's own barcode, while the carton's code stands nowhere but in
    // its packaging. A scan of the carton can therefore succeed only through a packaging match.
    product["packagings"] = backend::Json::array(
        {{{"id", 150}, {"unit_name", "Piece"}, {"barcode", "6281000000410"}, {"conversion_factor", 1},
          {"sale_price", 2.5}, {"sale_price_incl_vat", 2.5}, {"is_base", true}, {"allow_fractional", false},
          {"available_quantity", 40}, {"can_fulfill", true}},
         {{"id", 151}, {"unit_name", "Carton of 12"}, {"barcode", "6282000000417"}, {"conversion_factor", 12},
          {"sale_price", 27}, {"sale_price_incl_vat", 27}, {"is_base", false}, {"allow_fractional", false},
          {"available_quantity", 3}, {"can_fulfill", true}}});
    // SetUp has already loaded the catalogue by the time a test calls this, which is why the
    // device does not know the product.
    records("products").push_back(product);
  }

protected:
  void SetUp() override {
    SellingFixture::SetUp();
    // The tests look products up by name and scan against a loaded catalogue, so it has to be
    // there before the first tap.
    signInWithCatalogue();
    (void)catalogue();
    (void)cartState();
  }
};

// The sheet's answer decides the line's quantity and add-ons. The percent stands for a discount
// typed in the sheet and stays empty unless a test gives one.
ProductAddonSelection sheetAnswer(double quantity, std::optional<double> percent = std::nullopt) {
  return ProductAddonSelection{.quantity = quantity, .foodOptions = cheese(), .vatRate = 15, .discountPercent = percent};
}

TEST_F(ProductEntryTest, TappingAProductWithPackagingOn) {
  const auto H = QStringLiteral("Hummus");
  const auto W = QStringLiteral("Bottled Water");
  const auto C = QStringLiteral("Chicken Shawarma");
  struct Case {
    const char* name;
    std::function<void(ProductEntryTest&)> act;
    std::vector<Entry> lines;
    std::size_t pickerCalls;
    std::size_t sheetCalls;
  };
  const Case cases[] = {
      {"one packaging: three taps make one line at the packaging's prices",
       [H](ProductEntryTest& t) {
         // Each tap adds 1 with packaging 121, and equal entries merge: 1, 2, then 3 on one line.
         // With a single packaging there is nothing to pick, hence no picker call.
         for (int i = 0; i < 3; ++i) t.tap(H);
       },
       {{H, 3, 121}}, 0, 0},
      {"several packagings: the picker's choice",
       [W](ProductEntryTest& t) {
         // The list holds one answer for each time the picker opens.
         t.dialogs_->packagingAnswers = {126};
         t.tap(W);
       },
       {{W, 1, 126}}, 1, 0},
      {"the picker dismissed adds nothing",
       [W](ProductEntryTest& t) {
         // An empty answer inside the list means the picker was opened and closed without a
         // choice. The call is still counted, but no line follows.
         t.dialogs_->packagingAnswers = {std::nullopt};
         t.tap(W);
       },
       {}, 1, 0},
      {"add-on groups open the sheet, whose line never merges",
       [C](ProductEntryTest& t) {
         // The first tap takes the answer of 2 and the second the answer of 1. Product, packaging
         // and add-ons are equal, yet two lines result, and the newer one with quantity 1 comes
         // first.
         t.dialogs_->addonAnswers = {sheetAnswer(2), sheetAnswer(1)};
         t.tap(C);
         t.tap(C);
       },
       {{C, 1, 102}, {C, 2, 102}}, 0, 2},
      {"the sheet dismissed adds nothing",
       [C](ProductEntryTest& t) {
         t.dialogs_->addonAnswers = {std::nullopt};
         t.tap(C);
       },
       {}, 0, 1},
      {"the view gone while the picker is open adds nothing",
       [W](ProductEntryTest& t) {
         t.dialogs_->packagingAnswers = {126};
         // The view disappears while the picker waits. The picker still answers 126, so the empty
         // cart shows that the view is checked again after the dialog.
         t.dialogs_->whileOpen = [&t] { t.view_->mounted = false; };
         t.tap(W);
         // resetSale leaves this hook and the mounted flag alone. Without these two lines the taps
         // after this case would still run on a view that is gone.
         t.dialogs_->whileOpen = nullptr;
         t.view_->mounted = true;
       },
       {}, 1, 0},
  };
  for (const Case& c : cases) {
    resetSale();
    c.act(*this);
    EXPECT_EQ(entries(), c.lines) << c.name;
    EXPECT_EQ(dialogs_->packagingCalls.size(), c.pickerCalls) << c.name;
    EXPECT_EQ(dialogs_->addonCalls.size(), c.sheetCalls) << c.name;
    // Closing a dialog is the cashier's own choice, so even the cases that add nothing must stay
    // silent.
    EXPECT_TRUE(view_->toasts.empty()) << c.name;
  }

  // The sheet was opened at the packaging's price including VAT and its line carries the add-ons.
  resetSale();
  // Prices edited in the sheet travel to the line beside the base price. The pair agrees at 15 %
  // VAT: 12 x 1.15 = 13.8.
  ProductAddonSelection priced = sheetAnswer(1);
  priced.editedUnitPriceExclVat = 12;
  priced.editedUnitPriceInclVat = 13.8;
  dialogs_->addonAnswers = {priced};
  tap(C);
  ASSERT_EQ(dialogs_->addonCalls.size(), 1u);
  EXPECT_DOUBLE_EQ(dialogs_->addonCalls[0].baseUnitPrice, 14.95);
  EXPECT_EQ(dialogs_->addonCalls[0].packaging->id, 102);
  const CartLine line = cartState().lines.at(0);
  EXPECT_EQ(line.foodOptions, cheese());
  EXPECT_EQ(line.editedUnitPriceExclVat, 12.0);
  EXPECT_EQ(line.editedUnitPriceInclVat, 13.8);
}

TEST_F(ProductEntryTest, WithPackagingOffAPlainProductGoesStraightIn) {
  setBranchSwitch("product_packaging_enabled", false);
  // The branch settings provider keeps what it has read, so it must be invalidated for the next
  // tap to see the changed switch.
  container().invalidate(branchPosSettingsProvider);
  tap(QStringLiteral("Bottled Water"));
  tap(QStringLiteral("Bottled Water"));
  // Bottled Water has several packagings and would normally open the picker. With the switch off
  // it is added without any packaging, and the two taps merge into quantity 2.
  EXPECT_EQ(entries(), (std::vector<Entry>{{QStringLiteral("Bottled Water"), 2, std::nullopt}}));
  EXPECT_TRUE(dialogs_->packagingCalls.empty());
}

TEST_F(ProductEntryTest, StrictInventoryRefusesAPackagingThatCannotBeSold) {
  setBranchSwitch("strict_inventory", true);
  container().invalidate(branchPosSettingsProvider);
  Product hummus = product(QStringLiteral("Hummus"));
  // Only this local copy is out of stock; the catalogue keeps its stock. That is why the copy is
  // passed to quickAddPosProduct directly and not through tap, which would look the product up
  // again.
  hummus.packagings[0].canFulfill = false;
  hummus.packagings[0].availableQuantity = 0;
  runTask(quickAddPosProduct(view_, container(), hummus));
  EXPECT_TRUE(cartState().lines.isEmpty());
  EXPECT_EQ(view_->messages(), QStringList{QStringLiteral("This packaging is not available in stock.")});
  EXPECT_EQ(view_->toasts.at(0).kind, PosNotificationKind::error);

  // Scanned, the same product is refused too.
  view_->toasts.clear();
  // With no packaging matched by a barcode, the scan has to settle on one itself, and the stock
  // check must hold on that path as well. The last argument below marks the call as a scan.
  hummus.matchedPackaging.reset();
  runTask(quickAddPosProduct(view_, container(), hummus, true));
  EXPECT_TRUE(cartState().lines.isEmpty());
  EXPECT_EQ(view_->messages(), QStringList{QStringLiteral("This packaging is not available in stock.")});
}

TEST_F(ProductEntryTest, TheCustomiseGestureAlwaysChoosesThePackagingFirst) {
  // Closing the picker ends the whole gesture: the add-on sheet must not open for a packaging
  // nobody chose.
  dialogs_->packagingAnswers = {std::nullopt};
  customise(QStringLiteral("Bottled Water"));
  EXPECT_TRUE(cartState().lines.isEmpty());
  EXPECT_EQ(dialogs_->packagingCalls.size(), 1u);
  EXPECT_TRUE(dialogs_->addonCalls.empty());

  resetSale();
  // A plain tap on Bottled Water never opens the sheet, but this gesture does, right after the
  // picker. The quantity of 3 comes from the sheet, and the base price checked below belongs to
  // packaging 126.
  dialogs_->packagingAnswers = {126};
  dialogs_->addonAnswers = {sheetAnswer(3)};
  customise(QStringLiteral("Bottled Water"));
  EXPECT_EQ(entries(), (std::vector<Entry>{{QStringLiteral("Bottled Water"), 3, 126}}));
  ASSERT_EQ(dialogs_->addonCalls.size(), 1u);
  EXPECT_DOUBLE_EQ(dialogs_->addonCalls[0].baseUnitPrice, 16.2);
}

TEST_F(ProductEntryTest, AnActiveCustomerDiscountReplacesTheDiscountTypedInTheSheet) {
  for (const MgmtCustomer& customer : runTask(container().future(customersProvider))) {
    if (customer.nameEn == QLatin1String("Sara Al-Qahtani")) container().notifier(selectedPosCustomerProvider).setState(customer);
  }
  // The sheet says 5 and the customer has 10, and the line must end at 10, not 5 or 15. The second
  // product goes in without the sheet, so both ways into the cart are covered.
  dialogs_->addonAnswers = {sheetAnswer(1, 5)};
  tap(QStringLiteral("Chicken Shawarma"));
  tap(QStringLiteral("Hummus"));
  ASSERT_EQ(cartState().lines.size(), 2);
  for (const CartLine& line : cartState().lines) {
    EXPECT_EQ(line.discountPercent, 10.0) << line.product.name.toStdString();
    EXPECT_TRUE(line.fromCustomerDiscount);
  }
}

TEST_F(ProductEntryTest, ScannedCodesInTheOrderOfTheLookupPasses) {
  const auto H = QStringLiteral("Hummus");
  struct Case {
    const char* name;
    QString code;
    std::vector<Entry> lines;
  };
  // Each code fits a different lookup pass. The carton's code picks packaging 126 by itself, where
  // a tap on the same product would ask. The code 21 is tried as an id after no barcode or number
  // has matched it.
  const Case cases[] = {
      {"a product barcode takes the base packaging", QStringLiteral("6281000000212"), {{H, 1, 121}}},
      {"blanks around the code", QStringLiteral("  6281000000212 "), {{H, 1, 121}}},
      {"a carton's barcode adds the carton without asking", QStringLiteral("6282000000257"),
       {{QStringLiteral("Bottled Water"), 1, 126}}},
      {"one of three packagings", QStringLiteral("6283000000308"), {{QStringLiteral("Laban"), 1, 146}}},
      {"a product number in another case", QStringLiteral("p-1021"), {{H, 1, 121}}},
      {"a product id", QStringLiteral("21"), {{H, 1, 121}}},
      {"a product with add-on groups never opens the sheet", QStringLiteral("6281000000021"),
       {{QStringLiteral("Chicken Shawarma"), 1, 102}}},
  };
  // No dialog answers are prepared, because a scan must finish without any dialog, even for a
  // product with several packagings or with add-on groups.
  for (const Case& c : cases) {
    resetSale();
    EXPECT_TRUE(scan(c.code)) << c.name;
    EXPECT_EQ(entries(), c.lines) << c.name;
    EXPECT_TRUE(dialogs_->packagingCalls.empty()) << c.name;
    EXPECT_TRUE(dialogs_->addonCalls.empty()) << c.name;
    EXPECT_TRUE(view_->toasts.empty()) << c.name;
  }
  // Nothing of the catalogue needed the back end.
  EXPECT_TRUE(requestsTo(branchPath("products")).empty());
}

TEST_F(ProductEntryTest, ACodeTheCatalogueLacksIsAskedOfTheBackEnd) {
  addProductOnTheBackEndOnly();
  // The scanned code belongs to the carton, so the line holds one carton, packaging 151, and not
  // twelve pieces.
  EXPECT_TRUE(scan(QStringLiteral("6282000000417")));
  EXPECT_EQ(entries(), (std::vector<Entry>{{QStringLiteral("Sparkling Water"), 1, 151}}));
  const auto asked = requestsTo(branchPath("products"));
  // A single request must be enough, and it has to ask by packaging barcode, since the product's
  // own barcode is a different one.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].rawQuery.contains("packaging_barcode=6282000000417")) << asked[0].rawQuery.toStdString();
  EXPECT_TRUE(view_->toasts.empty());

  struct Case {
    const char* name;
    std::function<void(backend::LocalBackend&)> arrange;
  };
  const Case misses[] = {
      {"found nowhere", [](backend::LocalBackend&) {}},
      {"the lookup fails",
       [](backend::LocalBackend& b) { b.failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products"), 500); }},
  };
  for (const Case& c : misses) {
    resetSale();
    // A failed lookup ends like an unknown code: false, no line and the same error message. The
    // failure must not escape from the scan as an exception.
    c.arrange(backend());
    EXPECT_FALSE(scan(QStringLiteral("0000123"))) << c.name;
    EXPECT_TRUE(cartState().lines.isEmpty()) << c.name;
    EXPECT_EQ(view_->messages(), QStringList{QStringLiteral("No product found for barcode 0000123")}) << c.name;
    EXPECT_EQ(view_->toasts.at(0).kind, PosNotificationKind::error) << c.name;
  }
  resetSale();
  // A blank code is dropped without a message. It also returns false, so the return value alone
  // does not tell it from a miss.
  EXPECT_FALSE(scan(QStringLiteral("   ")));
  EXPECT_TRUE(view_->toasts.empty());
}

TEST_F(ProductEntryTest, AScanWhileTheCatalogueFirstLoadsIsToldToWait) {
  // The restart discards the catalogue loaded in SetUp, and signIn does not wait for a new one. A
  // barcode the demo catalogue does contain must then be answered with a request to wait, not
  // reported as unknown.
  restart();
  signIn();
  EXPECT_FALSE(scan(QStringLiteral("6281000000212")));
  EXPECT_EQ(view_->messages(), QStringList{QStringLiteral("The product list is still loading. Scan again in a moment.")});
  EXPECT_EQ(view_->toasts.at(0).kind, PosNotificationKind::neutral);
  EXPECT_TRUE(cartState().lines.isEmpty());
}

TEST_F(ProductEntryTest, AViewGoneDuringTheLookupHearsNothing) {
  addProductOnTheBackEndOnly();
  // The task runs at once up to its first wait, so the flag is cleared in the middle of the scan.
  // Clearing it before this line would test a view that was gone from the start.
  QCoro::Task<bool> scanning = handlePosBarcodeScan(view_, container(), QStringLiteral("6282000000417"));
  view_->mounted = false;  // the lookup is on its way to the back end
  // The back end does have this product, so false here means the late answer was dropped because
  // of the view.
  EXPECT_FALSE(runTask(std::move(scanning)));
  EXPECT_TRUE(cartState().lines.isEmpty());
  EXPECT_TRUE(view_->toasts.empty());
}

TEST_F(ProductEntryTest, ScansArrivingDuringALookupAreAddedInTheirOrder) {
  addProductOnTheBackEndOnly();
  // The delay gives the second code, which needs no request, every chance to overtake the first.
  // Without it the order could come out right by luck.
  backend().setDelay("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products"), 300);
  PosBarcodeScanQueue queue(view_, container());
  // The spy is attached before the first submit, so that no finished scan can be missed.
  QSignalSpy finished(&queue, &PosBarcodeScanQueue::scanFinished);
  queue.submit(QStringLiteral("6282000000417"));  // asked of the back end, which answers late
  queue.submit(QStringLiteral("6281000000212"));  // in the loaded catalogue
  queue.submit(QStringLiteral("  "));
  queue.submit(QStringLiteral("0000123"));  // found nowhere: told
  EXPECT_TRUE(queue.isBusy());
  ORVO_WAIT_TRUE(!queue.isBusy());
  // Four codes were submitted but three scans finish: the blank one never enters the queue. Each
  // signal carries the code first and then whether a product was added.
  ASSERT_EQ(finished.size(), 3);
  EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("6282000000417"));
  EXPECT_EQ(finished.at(1).at(0).toString(), QStringLiteral("6281000000212"));
  EXPECT_FALSE(finished.at(2).at(1).toBool());
  // Newest first: the late one went in first.
  EXPECT_EQ(entries(), (std::vector<Entry>{{QStringLiteral("Hummus"), 1, 121}, {QStringLiteral("Sparkling Water"), 1, 151}}));
  EXPECT_EQ(view_->messages(), QStringList{QStringLiteral("No product found for barcode 0000123")});
}

TEST(ScannedProductLookup, PassesBeatListOrder) {
  // A null number leaves the product number unset, while an empty barcode is stored as an empty
  // text. The name repeats the id because the lookup cases do not depend on it.
  const auto item = [](const char* id, const char* barcode, const char* number,
                       std::vector<ProductPackaging> packagings = {}) {
    Product p;
    p.id = QString::fromLatin1(id);
    p.name = p.id;
    p.barcode = QString::fromLatin1(barcode);
    if (number) p.productNo = QString::fromLatin1(number);
    p.packagings = std::move(packagings);
    return p;
  };
  // The blanks are part of the stored barcode, so finding the box by BOX-1 shows that stored
  // packaging codes are trimmed before they are compared.
  const ProductPackaging box{.id = 7, .unitName = QStringLiteral("Box"), .barcode = QStringLiteral(" BOX-1 ")};
  // In list order: an id that equals another's barcode, a lower-case barcode, a packaging barcode, a number.
  const std::vector<Product> products = {
      item("111", "", nullptr),
      item("A", "abc", nullptr),
      item("B", "222", nullptr, {box}),
      item("C", "", "N-9"),
      item("D", "111", nullptr),
      item("E", "box-1", nullptr),
  };
  struct Case {
    const char* name;
    QString code;
    std::optional<QString> found;
    std::optional<qint64> matchedPackaging;
  };
  // The whole list is searched by one kind of code before the next kind is tried: barcode,
  // packaging barcode, product number, then id. For 111, the barcode of D therefore wins although
  // the first item has that id.
  const Case cases[] = {
      {"a barcode beats an id earlier in the list", QStringLiteral("111"), QStringLiteral("D"), {}},
      {"a barcode in another case", QStringLiteral("ABC"), QStringLiteral("A"), {}},
      {"a barcode in another case beats a packaging barcode", QStringLiteral("BOX-1"), QStringLiteral("E"), {}},
      {"a product number in another case", QStringLiteral("n-9"), QStringLiteral("C"), {}},
      {"an id", QStringLiteral("c"), QStringLiteral("C"), {}},
      {"nothing", QStringLiteral("zzz"), std::nullopt, {}},
      {"a blank code", QStringLiteral("  "), std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const std::optional<Product> found = findExactScannedProduct(products, c.code);
    EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.found) << c.name;
  }
  // Without the lower-case barcode, the box is found as B's packaging.
  std::vector<Product> withoutE(products.begin(), products.end() - 1);
  const std::optional<Product> boxed = findExactScannedProduct(withoutE, QStringLiteral("BOX-1"));
  ASSERT_TRUE(boxed);
  EXPECT_EQ(boxed->id, QStringLiteral("B"));
  // The match hands back the packaging as it was stored, blanks in the barcode included, so that
  // the entry knows which packaging was scanned.
  EXPECT_EQ(boxed->matchedPackaging, box);
}

}  // namespace
}  // namespace orvo::test
