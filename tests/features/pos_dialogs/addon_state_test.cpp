#include "features/pos/dialogs/pos_product_addon_state.h"

#include <gtest/gtest.h>

#include "dialog_fixtures.h"
#include "printers.h"

namespace orvo {
namespace {

using test::box;
using test::burger;
using test::extrasGroup;
using test::sizeGroup;

PosProductAddonState sheet(std::optional<ProductPackaging> packaging = box(), double price = 115,
                           std::optional<ProductAddonSelection> initial = std::nullopt, Product product = burger()) {
  return PosProductAddonState(std::move(product), std::move(packaging), price, std::move(initial), QStringLiteral("en"));
}

void choose(PosProductAddonState& state, const AddonGroup& group, int index) {
  state.toggle(group, group.options[static_cast<size_t>(index)], index);
}

TEST(AddonSheetState, TheTotalOfTheDoneExample) {
  // The box at 115.00, a size, the extra at 2.00 + 15 % and 10 % off: (115 + 2.30) × 0.9.
  PosProductAddonState state = sheet();
  choose(state, sizeGroup(), 1);
  choose(state, extrasGroup(), 0);
  state.setDiscountText(QStringLiteral("10"));
  EXPECT_NEAR(state.addonsTotal(), 2.3, 1e-9);
  EXPECT_NEAR(state.discountedLineTotal(), 105.57, 1e-9);
  EXPECT_FALSE(state.validate().has_value());
  const ProductAddonSelection selection = state.buildSelection();
  EXPECT_EQ(selection.quantity, 1);
  EXPECT_NEAR(*selection.editedUnitPriceExclVat, 100, 1e-9);
  EXPECT_NEAR(*selection.editedUnitPriceInclVat, 115, 1e-9);
  EXPECT_EQ(selection.vatRate, 15);
  EXPECT_EQ(selection.discountPercent, 10.0);
  EXPECT_EQ(selection.discountAmount, std::nullopt);
  ASSERT_EQ(selection.foodOptions.addons.size(), 2U);
  EXPECT_EQ(selection.foodOptions.addons[0].id, 10);
  EXPECT_EQ(selection.foodOptions.addons[0].options[0].name, QStringLiteral("Large"));
  EXPECT_EQ(selection.foodOptions.addons[1].options[0].name, QStringLiteral("Extra cheese"));
  EXPECT_EQ(selection.foodOptions.addons[1].options[0].price, 2.0);  // without VAT
  ASSERT_EQ(selection.foodOptions.flatAddons.size(), 2U);
  EXPECT_EQ(selection.foodOptions.flatAddons[1].name, QStringLiteral("Extra cheese"));
}

TEST(AddonSheetState, ConfirmChecksInOrder) {
  struct Case {
    const char* name;
    std::function<void(PosProductAddonState&)> edit;
    std::optional<ProductAddonSelection> initial;
    std::optional<AddonSheetProblem> problem;
  };
  const auto withSize = [](PosProductAddonState& s) { choose(s, sizeGroup(), 0); };
  ProductAddonSelection fractional;
  fractional.quantity = 2.5;
  fractional.vatRate = 15;
  fractional.foodOptions.addons = {InvoiceAddonGroup{10, {InvoiceAddonOption{QStringLiteral("Small"), 0}}}};
  const QVariantMap limits{{QStringLiteral("min"), QStringLiteral("90.00")}, {QStringLiteral("max"), QStringLiteral("0.00")}};
  const Case cases[] = {
      {"no size", [](PosProductAddonState&) {}, std::nullopt,
       AddonSheetProblem{QStringLiteral("pos.addons.required_group"), {{QStringLiteral("group"), QStringLiteral("Size")}}, false}},
      {"the chosen size tapped again", [](PosProductAddonState& s) {
         choose(s, sizeGroup(), 0);
         choose(s, sizeGroup(), 0);
       }, std::nullopt,
       AddonSheetProblem{QStringLiteral("pos.addons.required_group"), {{QStringLiteral("group"), QStringLiteral("Size")}}, false}},
      {"a price below the minimum (100 with VAT is 86.96 without)", [&](PosProductAddonState& s) {
         withSize(s);
         s.setPriceText(QStringLiteral("100"));
       }, std::nullopt, AddonSheetProblem{QStringLiteral("pos.packaging.price_below_min"), limits, true}},
      {"the price erased", [&](PosProductAddonState& s) {
         withSize(s);
         s.setPriceText(QString());
       }, std::nullopt, AddonSheetProblem{QStringLiteral("pos.packaging.price_below_min"), limits, true}},
      {"90 without VAT is the minimum", [&](PosProductAddonState& s) {
         withSize(s);
         s.setPriceText(QStringLiteral("90"));
         s.pressIncludeVat();
       }, std::nullopt, std::nullopt},
      {"a fractional quantity restored on a whole-unit box", [](PosProductAddonState&) {}, fractional,
       AddonSheetProblem{QStringLiteral("pos.packaging.qty_whole_only"), {}, true}},
  };
  for (const Case& c : cases) {
    PosProductAddonState state = sheet(box(), 115, c.initial);
    c.edit(state);
    EXPECT_EQ(state.validate(), c.problem) << c.name;
  }
}

TEST(AddonSheetState, ThePriceReadsWithItsVatMode) {
  struct Case {
    const char* name;
    void (PosProductAddonState::*press)();
    double net, vat, gross;
  };
  const Case cases[] = {
      {"unset: the price includes VAT", nullptr, 100, 15, 115},
      {"exclude-VAT: the same", &PosProductAddonState::pressExcludeVat, 100, 15, 115},
      {"include-VAT: VAT is added", &PosProductAddonState::pressIncludeVat, 115, 17.25, 132.25},
  };
  for (const Case& c : cases) {
    PosProductAddonState state = sheet(std::nullopt, 50);
    state.setPriceText(QStringLiteral("115"));
    if (c.press) (state.*c.press)();
    const AddonResolvedPrice price = state.resolvedPrice();
    EXPECT_NEAR(price.net, c.net, 1e-9) << c.name;
    EXPECT_NEAR(price.vat, c.vat, 1e-9) << c.name;
    EXPECT_NEAR(price.gross, c.gross, 1e-9) << c.name;
  }
  // Pressing the mode in force again leaves it; at a rate of 0 the buttons do nothing.
  PosProductAddonState state = sheet(std::nullopt, 50);
  state.pressIncludeVat();
  state.pressIncludeVat();
  EXPECT_EQ(state.vatMode(), AddonPriceVatMode::unset);
  Product untaxed = burger();
  untaxed.vatRate = 0;
  PosProductAddonState free = sheet(std::nullopt, 50, std::nullopt, untaxed);
  EXPECT_FALSE(free.vatButtonsEnabled());
  free.pressIncludeVat();
  EXPECT_EQ(free.vatMode(), AddonPriceVatMode::unset);
  EXPECT_DOUBLE_EQ(free.resolvedPrice().net, free.resolvedPrice().gross);
}

TEST(AddonSheetState, AnUntouchedStartingPriceKeepsItsDecimals) {
  PosProductAddonState state = sheet(std::nullopt, 12.3456);
  EXPECT_EQ(state.priceText(), QStringLiteral("12.35"));
  EXPECT_DOUBLE_EQ(state.enteredPrice(), 12.3456);
  state.setPriceText(QStringLiteral("12.35"));  // the same text still counts as untouched
  EXPECT_DOUBLE_EQ(state.enteredPrice(), 12.3456);
  state.setPriceText(QStringLiteral("12.3"));
  EXPECT_DOUBLE_EQ(state.enteredPrice(), 12.3);
}

TEST(AddonSheetState, AnErasedPriceLeavesTheLineAtItsCataloguePrice) {
  // Without a packaging limit nothing refuses it: the totals use the product's price, and the line the
  // cart gets must too (an edited price of 0 would sell it for nothing).
  PosProductAddonState state = sheet(std::nullopt, 11.5);
  choose(state, sizeGroup(), 0);
  state.setPriceText(QString());
  EXPECT_DOUBLE_EQ(state.discountedLineTotal(), 11.5);
  ASSERT_FALSE(state.validate().has_value());
  const ProductAddonSelection selection = state.buildSelection();
  EXPECT_EQ(selection.editedUnitPriceExclVat, std::nullopt);
  EXPECT_EQ(selection.editedUnitPriceInclVat, std::nullopt);
}

TEST(AddonSheetState, Quantity) {
  // A whole-unit box rounds a typed 2.5 to 3 and keeps the text; plus then gives 4.
  PosProductAddonState whole = sheet(box());
  whole.onQtyTyped(QStringLiteral("2.5"));
  EXPECT_EQ(whole.quantity(), 3);
  EXPECT_EQ(whole.qtyText(), QStringLiteral("2.5"));
  whole.stepQty(1);
  EXPECT_EQ(whole.quantity(), 4);
  EXPECT_EQ(whole.qtyText(), QStringLiteral("4"));

  // Minus: disabled at 1 and below; from 1.5 to 0.5 with fractions, never below 0.
  PosProductAddonState fractions = sheet(std::nullopt, 11.5);
  EXPECT_FALSE(fractions.canDecrease());
  fractions.onQtyTyped(QStringLiteral("1.5"));
  EXPECT_TRUE(fractions.canDecrease());
  fractions.stepQty(-1);
  EXPECT_EQ(fractions.qtyText(), QStringLiteral("0.5"));
  fractions.stepQty(-1);
  EXPECT_EQ(fractions.quantity(), 0);

  // A quantity erased gives totals of 0 and a selection of 1.
  choose(fractions, sizeGroup(), 0);
  fractions.onQtyTyped(QString());
  EXPECT_EQ(fractions.discountedLineTotal(), 0);
  EXPECT_EQ(fractions.buildSelection().quantity, 1);

  for (const auto& [quantity, text] : {std::pair{2.0, "2"}, {2.5, "2.5"}, {0.125, "0.125"}, {1.0 / 3, "0.333333"}}) {
    EXPECT_EQ(PosProductAddonState::quantityText(quantity), QString::fromLatin1(text));
  }
}

TEST(AddonSheetState, Discount) {
  PosProductAddonState state = sheet(std::nullopt, 20);
  choose(state, sizeGroup(), 0);
  // 150 % counts as 100 %: the line is free, never negative, and 100 goes back.
  state.setDiscountText(QStringLiteral("150"));
  EXPECT_EQ(state.discountedLineTotal(), 0);
  EXPECT_EQ(state.buildSelection().discountPercent, 100.0);
  // 50 typed as a percent becomes the line total of 20 in amount mode.
  state.setDiscountText(QStringLiteral("50"));
  EXPECT_TRUE(state.switchDiscountMode(false));
  EXPECT_EQ(state.discountText(), QStringLiteral("20"));
  EXPECT_FALSE(state.switchDiscountMode(false));  // the mode in force: nothing
  state.setDiscountText(QStringLiteral("500"));
  EXPECT_EQ(state.discountedLineTotal(), 0);
  EXPECT_EQ(state.buildSelection().discountAmount, 20.0);
  EXPECT_EQ(state.buildSelection().discountPercent, std::nullopt);

  // A quantity erased to 0 is sold as 1: an amount is held to that line, not passed on unlimited.
  state.onQtyTyped(QStringLiteral("0"));
  EXPECT_EQ(state.buildSelection().discountAmount, 20.0);

  for (const auto& [value, text] : {std::pair{0.0, ""}, {-1.0, ""}, {10.0, "10"}, {12.5, "12.50"}}) {
    EXPECT_EQ(PosProductAddonState::discountValueText(value), QString::fromLatin1(text));
  }
}

// An edited line's discount shows with two decimals; confirmed untouched it keeps its exact value (a
// fixed customer discount turned into a percent of the unit price has many).
TEST(AddonSheetState, AnUntouchedDiscountKeepsItsDecimals) {
  struct Case {
    const char* name;
    std::optional<double> percent;
    std::optional<double> amount;
    std::optional<QString> typed;
    std::optional<double> wantPercent;
    std::optional<double> wantAmount;
  };
  const Case cases[] = {
      {"a percent", 33.333333, std::nullopt, std::nullopt, 33.333333, std::nullopt},
      {"an amount", std::nullopt, 12.345, std::nullopt, std::nullopt, 12.345},
      {"typed over", 33.333333, std::nullopt, QStringLiteral("20"), 20.0, std::nullopt},
      {"erased", 33.333333, std::nullopt, QString(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductAddonSelection initial;
    initial.quantity = 10;
    initial.vatRate = 15;
    initial.discountPercent = c.percent;
    initial.discountAmount = c.amount;
    PosProductAddonState state = sheet(std::nullopt, 115, initial);
    EXPECT_EQ(state.discountText(), PosProductAddonState::discountValueText(c.percent ? *c.percent : *c.amount));
    if (c.typed) state.setDiscountText(*c.typed);
    const ProductAddonSelection out = state.buildSelection();
    EXPECT_EQ(out.discountPercent, c.wantPercent);
    EXPECT_EQ(out.discountAmount, c.wantAmount);
    const double total = 1150;
    const double want = c.wantPercent ? total - *c.wantPercent / 100 * total : total - c.wantAmount.value_or(0);
    EXPECT_NEAR(state.discountedLineTotal(), want, 1e-9);
  }
  // Switched to the other mode the shown value is the one limited and written for that mode.
  ProductAddonSelection initial;
  initial.quantity = 1;
  initial.vatRate = 15;
  initial.discountPercent = 12.345;
  PosProductAddonState state = sheet(std::nullopt, 115, initial);
  state.switchDiscountMode(false);
  EXPECT_EQ(state.discountText(), QStringLiteral("12.35"));
  EXPECT_EQ(state.buildSelection().discountAmount, 12.35);
}

TEST(AddonSheetState, ChoosingOptions) {
  PosProductAddonState state = sheet();
  const AddonGroup extras = extrasGroup();
  choose(state, extras, 0);
  choose(state, extras, 1);  // a multiple-choice group takes every option
  EXPECT_TRUE(state.isChosen(20, extras.options[0], 0));
  EXPECT_TRUE(state.isChosen(20, extras.options[1], 1));
  const AddonGroup size = sizeGroup();
  choose(state, size, 0);
  choose(state, size, 1);  // a single choice is replaced
  EXPECT_FALSE(state.isChosen(10, size.options[0], 0));
  EXPECT_TRUE(state.isChosen(10, size.options[1], 1));
  // Options without an id are told apart by index, name and price.
  EXPECT_NE(PosProductAddonState::optionKey(test::option(0, "a", 1), 0), PosProductAddonState::optionKey(test::option(0, "a", 1), 1));
  EXPECT_EQ(PosProductAddonState::optionKey(test::option(5, "a", 1), 0), QStringLiteral("id:5"));
}

TEST(AddonSheetState, RestoringAnEditedLine) {
  Product product = burger();
  // A group with two options of one name: the stored price picks between them.
  AddonGroup sauces;
  sauces.id = 30;
  sauces.name = QStringLiteral("Sauces");
  sauces.selectionType = QStringLiteral("multiple");
  sauces.options = {test::option(301, "Dip", 1), test::option(302, "Dip", 2), test::option(303, "Mayo", 0)};
  product.addonGroups.push_back(sauces);

  ProductAddonSelection initial;
  initial.quantity = 2;
  initial.vatRate = 15;
  initial.discountAmount = 3;
  initial.foodOptions.note = QStringLiteral("no onions");
  initial.foodOptions.addons = {
      InvoiceAddonGroup{10, {InvoiceAddonOption{QStringLiteral(" كبير "), 0}}},  // by its (Arabic) name, trimmed
      InvoiceAddonGroup{30, {InvoiceAddonOption{QStringLiteral("Dip"), 2}, InvoiceAddonOption{QStringLiteral("Dip"), 5},
                             InvoiceAddonOption{QStringLiteral("Ketchup"), 0}}},
      InvoiceAddonGroup{99, {InvoiceAddonOption{QStringLiteral("Gone"), 0}}},  // a group the product no longer has
  };
  PosProductAddonState state(product, std::nullopt, 11.5, initial, QStringLiteral("en"));
  EXPECT_EQ(state.quantity(), 2);
  EXPECT_EQ(state.note(), QStringLiteral("no onions"));
  EXPECT_FALSE(state.discountIsPercent());
  EXPECT_EQ(state.discountText(), QStringLiteral("3"));
  EXPECT_TRUE(state.isChosen(10, product.addonGroups[0].options[1], 1));
  // "Dip" at 2 takes the second Dip; the next "Dip" (price 5) takes the first one not yet taken;
  // "Ketchup" matches nothing and is dropped.
  EXPECT_TRUE(state.isChosen(30, sauces.options[1], 1));
  EXPECT_TRUE(state.isChosen(30, sauces.options[0], 0));
  EXPECT_FALSE(state.isChosen(30, sauces.options[2], 2));
  const ProductAddonSelection selection = state.buildSelection();
  ASSERT_EQ(selection.foodOptions.addons.size(), 2U);
  EXPECT_EQ(selection.foodOptions.addons[1].id, 30);
  EXPECT_EQ(selection.foodOptions.note, QStringLiteral("no onions"));
}

TEST(AddonSheetState, TheDefaultTaxCode) {
  const auto rate = [](const char* code, double vat) { return MgmtTaxRate{QString::fromLatin1(code), {}, {}, vat}; };
  struct Case {
    const char* name;
    QString productCode;
    double productRate;
    QList<MgmtTaxRate> rates;
    QString chosen;
  };
  const Case cases[] = {
      {"the product's own code", QStringLiteral(" Z "), 15, {rate("S", 15), rate("Z", 0)}, QStringLiteral("Z")},
      {"the product's rate", {}, 0, {rate("S", 15), rate("Z", 0)}, QStringLiteral("Z")},
      {"a rate of 5 among 0 and 15 takes 15", {}, 5, {rate("Z", 0), rate("S", 15)}, QStringLiteral("S")},
      {"a rate of 5 among 5.5 and 10 takes the first", {}, 5, {rate("A", 5.5), rate("B", 10)}, QStringLiteral("A")},
  };
  for (const Case& c : cases) {
    Product product = burger();
    product.taxCode = c.productCode;
    product.vatRate = c.productRate;
    PosProductAddonState state(product, std::nullopt, 10, std::nullopt, QStringLiteral("en"));
    state.setTaxRates(c.rates);
    EXPECT_EQ(state.selectedTaxCode(), c.chosen) << c.name;
  }
  // A chosen rate gives the effective VAT rate, and the option prices follow it.
  PosProductAddonState state = sheet(std::nullopt, 10);
  state.setTaxRates({rate("S", 15), rate("Z", 0)});
  state.chooseTaxRate(QStringLiteral("Z"));
  EXPECT_EQ(state.effectiveVatRate(), 0);
  EXPECT_EQ(state.optionPriceInclVat(2), 2);
  EXPECT_EQ(state.buildSelection().taxCode, QStringLiteral("Z"));
}

}  // namespace
}  // namespace orvo
