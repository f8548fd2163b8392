/*
 * Pins how prices, tax codes and VAT rates are read from loosely typed JSON records. Prices with
 * and without VAT are worked out from each other when one is absent, codes and rates are looked up
 * through a chain of keys that ends in a nested tax object, and rates read that way are held
 * between 0 and 15. The tax code record is tested apart, because it reads its own keys and follows
 * neither that chain nor that limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/models/mgmt_tax_rate.h"
#include "core/models/tax_code.h"
#include "core/utils/money.h"
#include "core/utils/vat_pricing.h"

namespace orvo {
namespace {

// A price counts only when it is above zero, so 0, null and -5 pass the turn on. The price with
// VAT is sought in price_incl_vat, then display_price_incl_vat, and is otherwise worked out from
// price; the price without VAT starts from price instead. When both are present neither is
// recomputed: 10 and 11.50 come back as they are.
TEST(ProductUnitPrices, FromWhicheverPriceTheRecordCarries) {
  const struct {
    const char* record;
    double rate;
    double inclVat;
    double exclVat;
  } cases[] = {
      {R"({"price": 100})", 15, 100 * 1.15, 100},
      {R"({"price_incl_vat": 115})", 15, 115, 115 / 1.15},
      {R"({"display_price_incl_vat": "57.50"})", 15, 57.5, 57.5 / 1.15},
      {R"({})", 15, 0, 0},
      {R"({"price_incl_vat": 20})", 0, 20, 20},
      {R"({"price": "SAR 10", "price_incl_vat": "11.50"})", 15, 11.5, 10},
      {R"({"price": 0, "price_incl_vat": 0, "display_price_incl_vat": "12"})", 15, 12, 12 / 1.15},
      {R"({"price": null, "price_incl_vat": -5})", 15, 0, 0},
      // A negative rate leaves "price" alone but gives no price derived from the VAT-inclusive one.
      {R"({"price_incl_vat": 20})", -1, 20, 0},
      {R"({"price": 8})", -1, 8 * (1 + -1.0 / 100), 8},
      {R"("not a record")", 15, 0, 0},
  };
  for (const auto& c : cases) {
    const Json record = Json::parse(c.record);
    EXPECT_EQ(productUnitPriceInclVat(record, c.rate), c.inclVat) << c.record;
    EXPECT_EQ(productUnitPriceExclVat(record, c.rate), c.exclVat) << c.record;
  }
  // The unrounded results print as whole riyal.
  const Json byPrice = Json::parse(R"({"price": 100})");
  EXPECT_EQ(productUnitPriceInclVat(byPrice, 15), 114.99999999999999);
  EXPECT_EQ(formatSar(productUnitPriceInclVat(byPrice, 15)), "SAR 115.00");
  const Json byInclVat = Json::parse(R"({"price_incl_vat": 115})");
  EXPECT_EQ(productUnitPriceExclVat(byInclVat, 15), 100.00000000000001);
  EXPECT_EQ(formatSar(productUnitPriceExclVat(byInclVat, 15)), "SAR 100.00");
  // A price that has to be derived with a NaN rate gives 0 rather than passing NaN on to later
  // sums.
  EXPECT_EQ(productUnitPriceExclVat(byInclVat, std::numeric_limits<double>::quiet_NaN()), 0);
}

// Null, blank text and the word "null" in whatever case count as absent at the top level, and the
// search goes on to the next key. The tax object is consulted after the flat keys, and a code that
// is found comes back trimmed.
TEST(TaxCodeFromRecord, KeysInOrderAndTheTaxObject) {
  const struct {
    const char* record;
    const char* expected;
  } cases[] = {
      {R"({"tax_code": "null", "taxCode": "S"})", "S"},
      {R"({"tax_code": " NULL ", "vat_tax_code": " Z "})", "Z"},
      {R"({"tax_code": "  ", "taxCode": null, "tax": {"code": "E"}})", "E"},
      // A present empty "code" hides "tax_code".
      {R"({"tax": {"code": "", "tax_code": "Z"}})", ""},
      {R"({"tax": {"code": null, "tax_code": "Z"}})", "Z"},
      {R"({"tax": {"tax_code": "Null"}})", ""},
      {R"({"tax": "S"})", ""},
      {R"({"tax_code": 7})", "7"},
      {R"({})", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(taxCodeFromRecord(Json::parse(c.record)), c.expected) << c.record;
  }
}

// Takes the first number in a text, so "rate 7.5% or 5%" reads as 7.5, and then limits it: 20
// becomes 15 and -2 becomes 0. A value without a readable number gives nothing rather than 0,
// which lets the caller tell "no rate" from "zero rate".
TEST(VatRates, CandidatesTextsAndClamping) {
  const std::optional<double> none;
  const struct {
    const char* value;
    std::optional<double> expected;
  } cases[] = {
      {R"("15 %")", 15},
      {R"("VAT 5%")", 5},
      {R"("20")", 15},
      {"-2", 0},
      {R"("0.15")", 0.15},
      {R"("1,5")", 15},          // commas are dropped, not read as a decimal point
      {R"("rate 7.5% or 5%")", 7.5},
      {R"("abc")", none},
      {R"("   ")", none},
      {R"("NaN")", none},
      {R"("Infinity")", none},
      {"null", none},
      {"100", 15},
      {"true", none},
  };
  for (const auto& c : cases) {
    const Json value = Json::parse(c.value);
    EXPECT_EQ(tryVatRateFromValues({&value}), c.expected) << c.value;
  }
  // A candidate that does not read passes the turn to the next one; none at all gives nothing.
  const Json noDigits("standard");
  const Json five("5");
  EXPECT_EQ(tryVatRateFromValues({nullptr, &noDigits, &five}), 5);
  EXPECT_EQ(tryVatRateFromValues({}), std::nullopt);
}

// Infinity becomes 0, not the upper limit of 15: a value that is not finite is treated as no rate
// before the limits apply.
TEST(VatRates, ClampVatRate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    double out;
  } cases[] = {{nan, 0}, {inf, 0}, {-inf, 0}, {-0.5, 0}, {15.5, 15}, {7.5, 7.5}, {0, 0}, {15, 15}};
  for (const auto& c : cases) EXPECT_EQ(clampVatRate(c.in), c.out) << c.in;
}

// Keys of the record itself come before those of the tax object, so 10 beats the nested 5. A text
// without a number, such as "none", does not end the search, and a record that yields no rate
// counts as 0.
TEST(VatRates, FromRecord) {
  const struct {
    const char* record;
    double expected;
  } cases[] = {
      {R"({"tax": {"percent": "5"}})", 5},
      {R"({"vat_rate": null, "tax": {"percent": "5"}})", 5},
      {R"({})", 0},
      {R"({"vat_rate": "none", "tax_rate": "15%"})", 15},
      {R"({"tax_percentage": 10, "tax": {"rate": 5}})", 10},
      {R"({"tax": {"rate": "x", "percentage": "x", "vat_rate": "x", "percent": "x", "tax_rate": 3}})", 3},
      {R"({"tax": 5})", 0},
      {R"({"vat_rate": 0.15})", 0.15},  // never a fraction
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vatRateFromRecord(Json::parse(c.record)), c.expected) << c.record;
  }
}

TEST(AddonOptionsTotal, SumsEveryOptionOfEveryGroup) {
  EXPECT_EQ(addonOptionsTotalExclVat({}), 0);
  const std::vector<InvoiceAddonGroup> groups = {
      {1, {{"Cheese", 2.5}, {"Onion", 0}}},
      {2, {}},
      {3, {{"Sauce", 1.25}}},
  };
  // Exact comparison holds here because 2.5 and 1.25 have exact binary forms; the empty group adds
  // nothing.
  EXPECT_EQ(addonOptionsTotalExclVat(groups), 3.75);
}

TEST(TaxCodeRecord, ReadsItsOwnKeysWithoutTheRateChain) {
  const TaxCode t = TaxCode::fromJson(Json::parse(R"({"code": "  S ", "vat_rate": "15"})"));
  EXPECT_EQ(t, (TaxCode{"S", "", "", 15}));
  // Unlike the rate chain above, which reads "15%" as 15, this reader accepts only a plain number
  // and falls back to 0.
  EXPECT_EQ(TaxCode::fromJson(Json::parse(R"({"vat_rate": "15%"})")).vatRate, 0);
  EXPECT_EQ(TaxCode::fromJson(Json::parse(R"({"vat_rate": 20})")).vatRate, 20);  // not clamped
  EXPECT_EQ(TaxCode::fromJson(Json::parse(R"({"label": " Standard ", "description": 5})")),
            (TaxCode{"", "Standard", "5", 0}));
  EXPECT_EQ(TaxCode::fromJson(Json::array()), TaxCode{});
}

// Whole rates are shown without a decimal point and fractions keep their own digits, so 15 gives
// "15%" and 12.345 is not shortened.
TEST(TaxCodeRecord, RateLabel) {
  const struct {
    double rate;
    const char* label;
  } cases[] = {{15, "15%"}, {7.5, "7.5%"}, {0, "0%"}, {0.1, "0.1%"}, {12.345, "12.345%"}};
  for (const auto& c : cases) {
    const MgmtTaxRate rate = MgmtTaxRate::fromTaxCode(TaxCode{"S", "Standard", "", c.rate});
    EXPECT_EQ(rate.rateLabel(), c.label) << c.rate;
    EXPECT_EQ(rate.code, "S");
  }
}

}  // namespace
}  // namespace orvo
