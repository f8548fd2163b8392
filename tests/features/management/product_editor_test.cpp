// The product editor against the local back end: the VAT-mode conversions, the stored picture in the
// preview, amounts beyond what money holds, clean names, and a price typed with VAT that reads back and
// sells at exactly what was typed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/utils/fixed_decimals.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/management/widgets/products/catalogue_input.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/new_group_panel.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/widgets/product_image_cache.h"
#include "products_page_fixture.h"

namespace orvo::test {
namespace {

// Each test gets a back end whose records can be edited directly through records(). A test that
// needs special products or tax codes changes them before it opens the page, so that the page and
// its editor load the changed data.
class ProductEditorTest : public ProductsPageFixture {
protected:
  void SetUp() override {
    ProductsPageFixture::SetUp();
    // The picture cache is one shared instance for the whole process, so pictures loaded by an
    // earlier test would otherwise still be there.
    ProductImageCache::instance().clear();
  }
  // Tax codes of the branch: 0 %, 5 % and 15 %.
  void addTaxCodes() {
    for (const auto& [code, rate] : {std::pair{"Z", 0}, std::pair{"R", 5}, std::pair{"S", 15}}) {
      records("tax_codes").push_back({{"code", code}, {"label", ""}, {"description", code}, {"vat_rate", rate}});
    }
  }
  // Whether the back end holds a record of `table` whose `field` is `value`.
  bool stored(const char* table, const char* field, const std::string& value) {
    // A record without the field reads as an empty string here instead of failing the search.
    for (const backend::Json& record : records(table)) {
      if (record.value(field, std::string()) == value) return true;
    }
    return false;
  }
};

TEST_F(ProductEditorTest, VatModeButtonsConvertThePriceAtTheChosenRate) {
  signInWithCatalogue();
  addTaxCodes();
  ManagementProductsView* page = openListedPage();
  using Mode = NewProductPanel::VatMode;
  // One row per conversion: the chosen tax code, the typed text and the modes pressed in order,
  // then what the input, the mode, the button and the draft must hold afterwards.
  struct Case {
    const char* what;
    QString code;
    QString typed;
    std::vector<Mode> presses;
    QString shown;  // the price input afterwards
    Mode mode;
    bool buttonsEnabled;
    double draftPrice;
    bool draftExcludes;
  };
  // At 15 %, 100 / 1.15 = 86.9565, shown as 86.96, and back again 86.96 * 1.15 = 100.004, shown as
  // 100.00. At 5 %, 21 / 1.05 is exactly 20, shown without decimals. A second press of the same
  // mode only clears the mode: 12 becomes 10.43 and stays there, and the draft no longer counts it
  // as excluding VAT.
  const std::vector<Case> cases = {
      {"to net at 15 %", "S", "100", {Mode::excluding}, "86.96", Mode::excluding, true, 86.96, true},
      {"net and back at 15 %", "S", "100", {Mode::excluding, Mode::including}, "100.00", Mode::including, true, 100.0,
       false},
      {"to net at 5 %", "R", "12", {Mode::excluding}, "11.43", Mode::excluding, true, 11.43, true},
      {"a whole result has no decimals", "R", "21", {Mode::excluding}, "20", Mode::excluding, true, 20, true},
      {"including first converts nothing", "S", "12", {Mode::including}, "12", Mode::including, true, 12, false},
      {"pressed twice clears the mode", "S", "12", {Mode::excluding, Mode::excluding}, "10.43", Mode::none, true,
       10.43, false},
      {"0 % converts nothing", "Z", "12", {Mode::excluding}, "12", Mode::excluding, false, 12, true},
      {"a smallest price", "S", "0.01", {Mode::excluding}, "0.01", Mode::excluding, true, 0.01, true},
      {"the largest price", "S", "999999999.99", {Mode::excluding}, "869565217.38", Mode::excluding, true,
       869565217.38, true},
  };
  for (const Case& c : cases) {
    NewProductPanel* panel = newProduct(page);
    ASSERT_NE(panel, nullptr) << c.what;
    panel->nameEdit()->setText(QStringLiteral("Tea"));
    // The code is chosen before any press because a press converts at the rate in force at that
    // moment.
    panel->chooseTaxCode(c.code);
    panel->priceEdit()->setText(c.typed);
    // The mode is set directly rather than by a click, so the 0 % case still reaches the excluding
    // mode although its button is disabled.
    for (Mode m : c.presses) panel->setVatMode(m);
    EXPECT_EQ(panel->priceEdit()->text(), c.shown) << c.what;
    EXPECT_EQ(panel->vatMode(), c.mode) << c.what;
    EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("excludeVat"))->isEnabled(), c.buttonsEnabled) << c.what;
    const NewProductDraft draft = panel->buildDraft();
    // The draft must carry the rounded amount that is shown, 86.96, and not the unrounded quotient
    // 86.9565...; this comparison tolerates only floating-point noise.
    EXPECT_DOUBLE_EQ(draft.salePrice, c.draftPrice) << c.what;
    EXPECT_EQ(draft.salePriceExcludesVat, c.draftExcludes) << c.what;
    EXPECT_EQ(draft.taxCode, c.code) << c.what;
  }
}

TEST_F(ProductEditorTest, TheBreakdownShowsNetVatAndGross) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  NewProductPanel* panel = newProduct(page);
  ASSERT_NE(panel, nullptr);
  // A Qt widget counts as visible only while its ancestors are shown, so the tab is selected
  // before the visibility checks.
  panel->selectTab(1);
  // No tax codes: 15 %.
  panel->priceEdit()->setText(QStringLiteral("100"));
  ORVO_WAIT_TRUE(panel->breakdown()->isVisible());
  // The parts have to add up: 86.96 net plus 13.04 VAT gives the 100.00 typed.
  for (const char* amount : {"SAR 86.96", "SAR 13.04", "SAR 100.00", "15%"}) {
    EXPECT_TRUE(panel->breakdown()->text().contains(QLatin1String(amount))) << amount;
  }
  panel->priceEdit()->setText(QStringLiteral("abc"));
  EXPECT_FALSE(panel->breakdown()->isVisible());
}

TEST_F(ProductEditorTest, AStoredPictureShowsWhenEditedAndClearEmptiesIt) {
  for (backend::Json& p : records("products")) {
    if (p.value("product_name", std::string()) == "Fattoush") p["image"] = "products/gen-fattoush.png";
    if (p.value("product_name", std::string()) == "Tabbouleh") {
      // Both picture fields go, so that neither can supply a picture for this product.
      p.erase("image");
      p.erase("thumb_nail");
    }
  }
  signInWithCatalogue();
  ManagementProductsView* page = openPage();
  NewProductPanel* panel = editProduct(page, QStringLiteral("Fattoush"));
  ASSERT_NE(panel, nullptr);
  panel->selectTab(3);
  // The picture may arrive after the editor has finished loading, hence the wait before the clear
  // button is checked.
  ORVO_WAIT_TRUE(panel->showsImage());
  EXPECT_TRUE(panel->imageClearButton()->isEnabled());
  click(panel->imageClearButton());
  EXPECT_FALSE(panel->showsImage());
  EXPECT_FALSE(panel->imageClearButton()->isEnabled());
  EXPECT_FALSE(panel->buildDraft().imageBytes.has_value());
  saveWindowPicture(QStringLiteral("catalogue/product_editor_cleared_en_1280"));

  // A product without a picture: nothing to clear.
  page->closeEditor();
  panel = editProduct(page, QStringLiteral("Tabbouleh"));
  ASSERT_NE(panel, nullptr);
  panel->selectTab(3);
  EXPECT_FALSE(panel->showsImage());
  EXPECT_FALSE(panel->imageClearButton()->isEnabled());
}

TEST_F(ProductEditorTest, AnAmountBeyondWhatMoneyHoldsIsRefusedWithAMessage) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  NewProductPanel* panel = newProduct(page);
  ASSERT_NE(panel, nullptr);
  panel->selectTab(1);
  panel->nameEdit()->setText(QStringLiteral("Gold tea"));
  // Counted once the editor has loaded, because any request counts, not just a save. The
  // comparison at the end then proves that no refused amount reached the back end.
  const std::size_t writes = backend().requests().size();
  struct Case {
    QString typed;
    bool saves;
    QString message;
  };
  // The limit lies between the last two plain numbers: 999999999.99 is accepted and 1000000000,
  // one hundredth more, is refused. A comma makes the text unreadable as a number; it is not taken
  // as a decimal point.
  const Case cases[] = {
      {QStringLiteral("99999999999999999999"), false, catalogueAmountMessage(CatalogueAmountProblem::tooLarge)},
      {QStringLiteral("1000000000"), false, catalogueAmountMessage(CatalogueAmountProblem::tooLarge)},
      {QStringLiteral("12,5"), false, catalogueAmountMessage(CatalogueAmountProblem::notANumber)},
      {QStringLiteral("999999999.99"), true, QString()},
  };
  for (const Case& c : cases) {
    // A message that still starts with this prefix is a bare text key. The comparison with the
    // panel below could not notice that, since both sides would show the same key.
    EXPECT_FALSE(c.message.startsWith(QStringLiteral("management."))) << c.message.toStdString();
    panel->priceEdit()->setText(c.typed);
    EXPECT_EQ(panel->canSave(), c.saves) << c.typed.toStdString();
    EXPECT_EQ(panel->priceError()->isVisible(), !c.saves) << c.typed.toStdString();
    EXPECT_EQ(panel->priceError()->text(), c.message) << c.typed.toStdString();
    if (!c.saves) {
      // The conversion buttons leave a refused amount as typed.
      panel->setVatMode(NewProductPanel::VatMode::excluding);
      EXPECT_EQ(panel->priceEdit()->text(), c.typed);
      // Pressing the same mode again is what clears it in the conversion cases, so the next amount
      // starts without a mode.
      panel->setVatMode(NewProductPanel::VatMode::excluding);
      // Called directly, past whatever the save button allows: the handler itself must refuse the
      // amount.
      panel->handleSave();
      EXPECT_FALSE(panel->isSaving());
    }
  }
  EXPECT_EQ(backend().requests().size(), writes);
}

TEST_F(ProductEditorTest, AStoredHugePriceReopensInFull) {
  for (backend::Json& p : records("products")) {
    if (p.value("product_name", std::string()) != "Fattoush") continue;
    // As the back end stores it: the base packaging carries the product's price.
    p["price"] = 1e20;
    for (backend::Json& packaging : p["packagings"]) {
      packaging["sale_price"] = 1e20;
      // Without the VAT-inclusive price of the packaging, no older amount is left beside the huge
      // one.
      packaging.erase("sale_price_incl_vat");
    }
  }
  signInWithCatalogue();
  ManagementProductsView* page = openPage();
  NewProductPanel* panel = editProduct(page, QStringLiteral("Fattoush"));
  ASSERT_NE(panel, nullptr);
  // Never a wrapped 64-bit count; and the form refuses to save it back.
  const QString shown = panel->priceEdit()->text();
  // 1e20 is beyond the largest signed 64-bit number, about 9.2e18, and a count that wrapped could
  // show up as a negative price.
  EXPECT_FALSE(shown.startsWith(QLatin1Char('-'))) << shown.toStdString();
  // 1e20 written out is a 1 and twenty zeros, 21 characters; a form with an exponent would be far
  // shorter.
  EXPECT_GE(shown.size(), 21) << shown.toStdString();
  EXPECT_EQ(readCatalogueAmount(shown).problem, CatalogueAmountProblem::tooLarge);
  panel->selectTab(1);
  EXPECT_FALSE(panel->canSave());
  EXPECT_TRUE(panel->priceError()->isVisible());
}

TEST_F(ProductEditorTest, NamesAreSavedWithoutControlCharactersAndCapped) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  NewProductPanel* panel = newProduct(page);
  ASSERT_NE(panel, nullptr);
  // Only the control characters go: the escape character is dropped while the printable "[2J"
  // after it stays. In these literals a \x escape runs on through every following hex digit, so a
  // letter from a to f must not come directly after one.
  panel->nameEdit()->setText(QStringLiteral("Mint\x1b[2J tea") + QChar(0) + QStringLiteral("\x7f"));
  // The tab is removed, not replaced by a space, which gives MT-1.
  panel->codeEdit()->setText(QStringLiteral("MT\t-1"));
  panel->priceEdit()->setText(QStringLiteral("9"));
  EXPECT_EQ(panel->buildDraft().name, QStringLiteral("Mint[2J tea"));
  EXPECT_EQ(panel->buildDraft().code, QStringLiteral("MT-1"));
  // A name of control characters only is no name.
  panel->nameEdit()->setText(QStringLiteral("\x01\x02"));
  EXPECT_FALSE(panel->canSave());
  panel->nameEdit()->setText(QString(400, QLatin1Char('x')));
  EXPECT_EQ(panel->buildDraft().name.size(), kMaxCatalogueNameLength);
  panel->nameEdit()->setText(QStringLiteral("Mint\x1b tea"));
  panel->handleSave();
  // The page lets go of the panel once the save is through, so the record is looked up only after
  // that, and the panel pointer must not be used any more.
  ORVO_WAIT_TRUE(page->productPanel() == nullptr);
  EXPECT_TRUE(stored("products", "product_name", "Mint tea"));
}

TEST_F(ProductEditorTest, AGroupNameIsSavedWithoutControlCharactersAndCapped) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  page->openNewGroup();
  NewGroupPanel* panel = page->groupPanel();
  ASSERT_NE(panel, nullptr);
  panel->nameEdit()->setText(QString(300, QLatin1Char('g')));
  // The 300 characters test the cap only while kMaxCatalogueNameLength is at most 300; a larger
  // limit needs a longer text here.
  EXPECT_EQ(panel->buildDraft().name.size(), kMaxCatalogueNameLength);
  panel->nameEdit()->setText(QStringLiteral("\x1b\x7f"));
  EXPECT_FALSE(panel->canSave());
  panel->nameEdit()->setText(QStringLiteral("Hot\x1b[1m drinks") + QChar(0));
  EXPECT_EQ(panel->buildDraft().name, QStringLiteral("Hot[1m drinks"));
  panel->handleSave();
  ORVO_WAIT_TRUE(page->groupPanel() == nullptr);
  // The page selects the new group under its cleaned name, the same name that is stored.
  EXPECT_EQ(page->selectedGroup(), QStringLiteral("Hot[1m drinks"));
  EXPECT_TRUE(stored("categories", "name", "Hot[1m drinks"));
}

// A price typed with VAT is stored as a net that gives it back: the back office reads the typed price, the
// selling grid shows it to two decimals and the cart to four.
TEST_F(ProductEditorTest, APriceTypedWithVatReadsBackAndSellsAtExactlyThatPrice) {
  signInWithCatalogue();
  struct Case {
    double typed;
    double rate;
  };
  std::vector<Case> cases;
  // Three rates times five prices make 15 cases, from the smallest amount to the largest the
  // editor accepts.
  for (double rate : {0.0, 5.0, 15.0}) {
    for (double typed : {0.01, 12.0, 99.99, 1234.56, 999999999.99}) cases.push_back({typed, rate});
  }
  int n = 0;
  for (const Case& c : cases) {
    // All cases save into the same back end and are found again by name, so each needs a name of
    // its own.
    const QString name = QStringLiteral("Typed %1").arg(++n);
    const QString what = QStringLiteral("%1 at %2 %").arg(formatFixed(c.typed, 2), formatFixed(c.rate, 0));
    NewProductDraft draft;
    draft.name = name;
    draft.salePrice = c.typed;
    draft.vatRate = c.rate;
    draft.salePriceExcludesVat = false;
    // The stored net needs more than two decimals: 12 / 1.15 rounded to 10.43 would give 10.43 *
    // 1.15 = 11.9945, read back as 11.99 instead of 12.00.
    const MgmtProduct saved = runTask(container().notifier(mgmtProductsProvider).saveProduct(draft, std::nullopt));
    EXPECT_EQ(catalogueAmountText(saved.salePrice), catalogueAmountText(c.typed)) << what.toStdString();
    bool found = false;
    // The product list is read as well, so the price is checked beyond the object that the save
    // returned.
    for (const MgmtProduct& p : runTask(container().future(mgmtProductsProvider))) {
      if (p.name != name) continue;
      found = true;
      EXPECT_EQ(formatFixed(p.salePrice, 2), formatFixed(c.typed, 2)) << what.toStdString();
      // Four decimals catch a drift that two hide: 11.9999 still rounds to 12.00.
      EXPECT_EQ(formatFixed(p.salePrice, 4), formatFixed(c.typed, 4)) << what.toStdString();
    }
    EXPECT_TRUE(found) << what.toStdString();
    std::optional<Product> selling;
    for (const Product& p : catalogue()) {
      if (p.name == name) selling = p;
    }
    ASSERT_TRUE(selling) << what.toStdString();
    EXPECT_EQ(formatFixed(selling->price, 2), formatFixed(c.typed, 2)) << what.toStdString();
    cart().addProduct(*selling);
    // Nothing empties the cart between cases, so this relies on the line just added coming first.
    const CartLine line = cartState().lines.first();
    EXPECT_EQ(formatFixed(line.unitPriceInclVat(), 4), formatFixed(c.typed, 4)) << what.toStdString();
    // One piece was added, so the line total equals the unit price.
    EXPECT_EQ(formatFixed(line.lineTotal(), 2), formatFixed(c.typed, 2)) << what.toStdString();
  }
}

}  // namespace
}  // namespace orvo::test
