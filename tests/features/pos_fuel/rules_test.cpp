// The filling-station screen's arithmetic and the customer pages' rules, without widgets.
#include <gtest/gtest.h>

#include "core/utils/json.h"
#include "features/pos/customers/customer_selection_rules.h"
#include "features/pos/fuel/fuel_sale_rules.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {
namespace {

// The number is read from the filter's output, not from the typed text, so a case fails if either
// step goes wrong. A third decimal is cut off: "12.345" keeps "12.34". Reading stops at the first
// character that doesn't fit, so "7a8" gives 7 and not 78, and "1.2.3" gives 1.2. A lone "." stays
// in the text, since a decimal may follow, but counts as 0.
TEST(FuelAmountInput, KeepsTheLeadingAmountWithTwoDecimalsAtMost) {
  const struct {
    const char* typed;
    const char* kept;
    double value;
  } cases[] = {
      {"12.345", "12.34", 12.34}, {"abc", "", 0},       {".", ".", 0},         {"100", "100", 100},
      {"1.2.3", "1.2", 1.2},      {"7a8", "7", 7},      {"0.05", "0.05", 0.05}, {"", "", 0},
  };
  for (const auto& c : cases) {
    const QString kept = filterFuelAmountInput(QString::fromLatin1(c.typed));
    EXPECT_EQ(kept, QString::fromLatin1(c.kept)) << c.typed;
    EXPECT_DOUBLE_EQ(fuelAmountValue(kept), c.value) << c.typed;
  }
}

TEST(FuelQuickChips, ChosenWithinOneCent) {
  EXPECT_TRUE(fuelQuickChipChosen(150.0, 150));
  // An amount a whole cent away already leaves the chip unchosen, so 149.99 must not light up the
  // 150 chip.
  EXPECT_FALSE(fuelQuickChipChosen(149.99, 150));
  EXPECT_EQ(fuelAmountText(150), QStringLiteral("150.00"));
}

// The field takes any run of digits: an amount far past what whole cents can count chooses no chip
// (and is read without overflowing).
TEST(FuelQuickChips, AHugeAmountChoosesNone) {
  // Thirty nines read as about 1e30. The check against 1e29 below shows that the filter has not
  // shortened the digits, so the loop really gets a huge amount.
  const QString typed(30, QLatin1Char('9'));
  const double huge = fuelAmountValue(filterFuelAmountInput(typed));
  ASSERT_GT(huge, 1e29);
  // 9.3e16 is the close case: times 100 it is 9.3e18 cents, just above the largest signed 64-bit
  // number, about 9.22e18. The value -1e300 covers the negative end.
  for (const double amount : {huge, 1e300, -1e300, 9.3e16}) {
    for (const int chip : kFuelQuickAmounts) EXPECT_FALSE(fuelQuickChipChosen(amount, chip)) << amount << " " << chip;
  }
}

TEST(FuelPayLabel, FollowsTheProductAndTheAmount) {
  // The language is set on the shared loader before any label is built. The expected labels go
  // through the same lookup, so the test pins which key is chosen and not its wording.
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  // A missing product is reported even though the amount is filled in. The amount is asked for
  // once a product is chosen.
  EXPECT_EQ(fuelPayLabel(false, 100), orvo::tr(QStringLiteral("pos.gas_station.pay_select_product")));
  EXPECT_EQ(fuelPayLabel(true, 0), orvo::tr(QStringLiteral("pos.gas_station.pay_enter_amount")));
  // The amount goes into the label with two decimals, so 100 must appear as "100.00".
  EXPECT_EQ(fuelPayLabel(true, 100),
            orvo::tr(QStringLiteral("pos.gas_station.pay"), {{QStringLiteral("amount"), QStringLiteral("100.00")}}));
}

// The fourth column starts at a width of exactly 520. A fixed height comes back when the fuels fit
// in two rows, and no value means that the grid has to scroll.
TEST(FuelGrid, ColumnsAndTheTwoRowHeight) {
  EXPECT_EQ(fuelGridColumns(519), 3);
  EXPECT_EQ(fuelGridColumns(520), 4);
  // 7 fuels in 4 columns: two rows, no scrolling; 9 need a third row and scroll.
  const std::optional<int> seven = fuelGridFixedHeight(520, 7);
  ASSERT_TRUE(seven.has_value());
  // At 520 wide, taking off 16 and three gaps of 4 leaves 492, so a tile is 123 wide and 123 /
  // 1.05, about 117.1, high. Two rows and the gap between them make about 238.3. The function
  // returns whole numbers, hence the tolerance of 1.
  const double tile = (520 - 16 - 3 * 4) / 4.0 / 1.05;
  EXPECT_NEAR(*seven, 2 * tile + 4, 1.0);
  EXPECT_FALSE(fuelGridFixedHeight(520, 9).has_value());
  // One fuel: one row.
  EXPECT_NEAR(*fuelGridFixedHeight(519, 1), (519 - 16 - 2 * 4) / 3.0 / 1.05, 1.0);
}

// The date is put into the raw JSON alone, so that is where the tests supply it to newestInvoice.
// With a null issuedAt the key is left out entirely, which stands for a row without a date.
InvoiceRecord invoiceAt(const char* id, const char* issuedAt) {
  InvoiceRecord record;
  record.id = QString::fromLatin1(id);
  record.raw = Json{{"id", id}};
  if (issuedAt) record.raw["created_at"] = issuedAt;
  return record;
}

// A later row wins when its date is strictly later. Equal dates, or no dates at all, therefore
// leave the earlier row in place, and a dated row beats an undated one wherever it stands.
TEST(NewestInvoice, ByDateNotByPlaceInTheList) {
  const struct {
    const char* name;
    QList<InvoiceRecord> list;
    const char* newest;
  } cases[] = {
      {"newest first", {invoiceAt("3", "2024-05-03T10:00:00Z"), invoiceAt("2", "2024-05-02T10:00:00Z")}, "3"},
      {"an older row first (a filtered or re-sorted list)",
       {invoiceAt("1", "2024-05-01T10:00:00Z"), invoiceAt("7", "2024-05-07T09:00:00Z"), invoiceAt("5", "2024-05-05T10:00:00Z")},
       "7"},
      {"a row without a date loses to a dated one", {invoiceAt("9", nullptr), invoiceAt("4", "2024-05-04T10:00:00Z")}, "4"},
      {"same time: the earlier row", {invoiceAt("8", "2024-05-08T10:00:00Z"), invoiceAt("6", "2024-05-08T10:00:00Z")}, "8"},
      {"no dates: the first row", {invoiceAt("2", nullptr), invoiceAt("1", nullptr)}, "2"},
  };
  for (const auto& c : cases) {
    const std::optional<InvoiceRecord> newest = newestInvoice(c.list);
    // The assertion ends the test here if there is no result, because the next line dereferences
    // it.
    ASSERT_TRUE(newest.has_value()) << c.name;
    EXPECT_EQ(newest->id, QString::fromLatin1(c.newest)) << c.name;
  }
  // An empty list gives no invoice rather than a default record.
  EXPECT_FALSE(newestInvoice({}).has_value());
}

MgmtCustomer customer(const char* id, const char* name, const char* phone, const char* tax = "", const char* email = "",
                      const char* loyalty = "", const char* code = "") {
  MgmtCustomer c;
  c.id = QString::fromLatin1(id);
  c.name = QString::fromUtf8(name);
  c.phone = QString::fromLatin1(phone);
  c.taxNumber = QString::fromLatin1(tax);
  c.email = QString::fromLatin1(email);
  c.loyaltyCard = QString::fromLatin1(loyalty);
  c.code = QString::fromLatin1(code);
  return c;
}

// The ids keep the order of the list, so comparing them also checks that filtering doesn't reorder
// the customers.
QStringList idsOf(const QList<MgmtCustomer>& list) {
  QStringList ids;
  for (const MgmtCustomer& c : list) ids << c.id;
  return ids;
}

// A filled field matches on part of the value, and the filled fields are joined with "and". For
// "sa" with tax number "31", the name fits both Sara and Omar Saleh, but 300000000000003 does not
// contain "31", so customer 2 alone remains.
TEST(CustomerFilter, EveryFilledFieldMustMatch) {
  const QList<MgmtCustomer> all = {
      customer("1", "Sara Al-Qahtani", "0551234567", "300000000000003", "sara@example.test", "L-1", "CUST-1001"),
      customer("2", "Omar Saleh", "0559876543", "310000000000003", "omar@example.test", "", "CUST-1002"),
      customer("3", "Huda", "", "", "", "L-3", "CUST-2001"),
  };
  const struct {
    const char* name;
    // Fields a case doesn't name stay blank, and a blank field does not narrow the list.
    CustomerSearchFields fields;
    QStringList ids;
  } cases[] = {
      {"blank fields list everyone", {}, {"1", "2", "3"}},
      {"name in any case", {.name = QStringLiteral(" SARA ")}, {"1"}},
      {"name field reaches the code", {.name = QStringLiteral("cust-200")}, {"3"}},
      {"name field reaches the phone", {.name = QStringLiteral("98765")}, {"2"}},
      {"a text with a blank", {.name = QStringLiteral("sara al")}, {"1"}},
      {"name and tax number together", {.name = QStringLiteral("sa"), .taxNumber = QStringLiteral("31")}, {"2"}},
      {"e-mail", {.email = QStringLiteral("OMAR@")}, {"2"}},
      {"phone field alone", {.phone = QStringLiteral("0551")}, {"1"}},
      {"loyalty card", {.loyaltyCard = QStringLiteral("l-3")}, {"3"}},
      {"nothing matches", {.name = QStringLiteral("zz")}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(idsOf(filterCustomersByFields(all, c.fields)), c.ids) << c.name;
}

TEST(CustomerFilter, ChosenByIdElseByName) {
  const MgmtCustomer guest = customer("", "Cash Customer", "0512345678");
  // Neither side has an id, so the equal names decide, and the differing phone does not matter.
  EXPECT_TRUE(isChosenCustomer(guest, customer("", "Cash Customer", "")));
  EXPECT_FALSE(isChosenCustomer(guest, customer("4", "Someone", "")));
  // Once both have ids, the names no longer count: the same id matches under two names, and
  // different ids stay apart under one name.
  EXPECT_TRUE(isChosenCustomer(customer("4", "A", ""), customer("4", "B", "")));
  EXPECT_FALSE(isChosenCustomer(customer("4", "A", ""), customer("5", "A", "")));
  EXPECT_FALSE(isChosenCustomer(std::nullopt, guest));
}

// This form passes every rule, so a case can break one thing and know which rule answered. The CR
// and unified numbers are left blank, which a business may do.
NewCustomerForm business() {
  NewCustomerForm form;
  form.values.customerType = QStringLiteral("b");
  form.values.nameEn = QStringLiteral("Gulf Trading");
  form.values.vatNumber = QStringLiteral("300000000000003");
  form.values.buildingNumber = QStringLiteral("1234");
  form.values.street = QStringLiteral("King Fahd Road");
  form.values.district = QStringLiteral("Olaya");
  form.values.city = QStringLiteral("Riyadh");
  form.values.zipCode = QStringLiteral("12211");
  return form;
}

TEST(NewCustomerForm, TheFirstBrokenRuleGivesTheMessage) {
  using Change = std::function<void(NewCustomerForm&)>;
  // The dates stay unset and the uses are blank unless given. The cases below capture this helper
  // by reference, which holds because it lives until the test ends.
  const auto discount = [](const char* amount, bool fixed, const char* uses = "") {
    NewCustomerDiscountDraft d;
    d.amount = QString::fromLatin1(amount);
    d.fixed = fixed;
    d.uses = QString::fromLatin1(uses);
    return d;
  };
  const struct {
    const char* name;
    Change change;
    const char* error;  // nullptr: passes
  } cases[] = {
      {"a complete business passes", [](NewCustomerForm&) {}, nullptr},
      {"no English name", [](NewCustomerForm& f) { f.values.nameEn = QStringLiteral("  "); }, "pos.customer.name_en_required"},
      {"14-digit tax number", [](NewCustomerForm& f) { f.values.vatNumber.chop(1); }, "pos.customer.vat_required"},
      {"no city", [](NewCustomerForm& f) { f.values.city.clear(); }, "pos.customer.business_address_required"},
      {"4-digit postal code", [](NewCustomerForm& f) { f.values.zipCode = QStringLiteral("1221"); }, "pos.customer.zip_invalid"},
      {"9-digit CR", [](NewCustomerForm& f) { f.values.crNumber = QStringLiteral("123456789"); }, "pos.customer.cr_invalid"},
      {"10-digit CR passes", [](NewCustomerForm& f) { f.values.crNumber = QStringLiteral("1234567890"); }, nullptr},
      {"11-digit unified number", [](NewCustomerForm& f) { f.values.unifiedNumber = QStringLiteral("70000000001"); },
       "pos.customer.un_invalid"},
      {"consumer with a short CR and unified number left from the business fields",
       [](NewCustomerForm& f) {
         // The CR, unified and tax numbers here would each be refused for a business. Changing the
         // type to consumer must switch those checks off, since the values may remain from before
         // the change.
         f.values.customerType = QStringLiteral("c");
         f.values.crNumber = QStringLiteral("123");
         f.values.unifiedNumber = QStringLiteral("7");
         f.values.vatNumber = QStringLiteral("1");
       },
       nullptr},
      {"percent 100 passes", [&](NewCustomerForm& f) { f.discounts = {discount("100", false)}; }, nullptr},
      {"percent 100.5", [&](NewCustomerForm& f) { f.discounts = {discount("100.5", false)}; },
       "management.customers_view.discount_percent_max"},
      {"fixed 250 passes", [&](NewCustomerForm& f) { f.discounts = {discount("250", true)}; }, nullptr},
      {"decimal comma", [&](NewCustomerForm& f) { f.discounts = {discount("12,5", false)}; }, nullptr},
      {"empty amount", [&](NewCustomerForm& f) { f.discounts = {discount(" ", false)}; },
       "management.customers_view.discount_amount_required"},
      {"amount 0", [&](NewCustomerForm& f) { f.discounts = {discount("0", true)}; },
       "management.customers_view.discount_amount_invalid"},
      {"uses 0 pass", [&](NewCustomerForm& f) { f.discounts = {discount("5", false, "0")}; }, nullptr},
      {"negative uses", [&](NewCustomerForm& f) { f.discounts = {discount("5", false, "-1")}; },
       "management.customers_view.discount_uses_invalid"},
      {"expiry the same day passes",
       [&](NewCustomerForm& f) {
         // An expiry equal to the start is accepted; the next case shows that one day earlier is
         // refused.
         NewCustomerDiscountDraft d = discount("5", false);
         d.startsAt = QDate(2025, 3, 1);
         d.expiresAt = QDate(2025, 3, 1);
         f.discounts = {d};
       },
       nullptr},
      {"expiry the day before",
       [&](NewCustomerForm& f) {
         NewCustomerDiscountDraft d = discount("5", false);
         d.startsAt = QDate(2025, 3, 1);
         d.expiresAt = QDate(2025, 2, 28);
         f.discounts = {d};
       },
       "management.customers_view.discount_dates_invalid"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh form, so one case's change can't leak into the next.
    NewCustomerForm form = business();
    c.change(form);
    // The result is a translation key, not translated text, so no language has to be set here.
    const std::optional<QString> error = newCustomerFormError(form);
    if (c.error) {
      // The placeholder makes a failure readable when the form passes although an error was
      // expected.
      EXPECT_EQ(error.value_or(QStringLiteral("<passes>")), QString::fromLatin1(c.error)) << c.name;
    } else {
      EXPECT_FALSE(error.has_value()) << c.name << ": " << error.value_or(QString()).toStdString();
    }
  }
}

// Preparing the values trims the text and drops the numbers that don't belong to the customer
// type: CR and unified number for a consumer, additional id for a business.
TEST(NewCustomerForm, AConsumerSendsNoHiddenBusinessNumbers) {
  NewCustomerForm form = business();
  form.values.customerType = QStringLiteral("c");
  form.values.crNumber = QStringLiteral("123456789");
  form.values.unifiedNumber = QStringLiteral("7000000001");
  form.values.shortAddress = QStringLiteral(" RHOA1234 ");
  form.values.additionalIdType = QStringLiteral("Iqama");
  form.values.additionalId = QStringLiteral(" 2345 ");
  const CustomerFormValues sent = newCustomerValuesToSend(form);
  EXPECT_TRUE(sent.crNumber.isEmpty());
  EXPECT_TRUE(sent.unifiedNumber.isEmpty());
  EXPECT_EQ(sent.shortAddress, QStringLiteral("RHOA1234"));
  EXPECT_EQ(sent.additionalId, QStringLiteral("2345"));

  // The same form is used again, and its CR number is still there, so the first call cleared its
  // own result and not the form. The nine digits also go through, although newCustomerFormError
  // refuses them: this step doesn't validate.
  form.values.customerType = QStringLiteral("b");
  const CustomerFormValues business = newCustomerValuesToSend(form);
  EXPECT_EQ(business.crNumber, QStringLiteral("123456789"));
  EXPECT_TRUE(business.additionalIdType.isEmpty());
  EXPECT_TRUE(business.additionalId.isEmpty());
}

// A draft that breaks a rule is left out without an error. Here 101 percent is dropped, while the
// fixed 250 stays because the limit of 100 applies to percentages.
TEST(NewCustomerForm, DraftsGiveDiscountsOrNone) {
  NewCustomerForm form;
  NewCustomerDiscountDraft comma;
  comma.amount = QStringLiteral("12,5");
  NewCustomerDiscountDraft tooMuch;
  tooMuch.amount = QStringLiteral("101");
  NewCustomerDiscountDraft fixed;
  fixed.amount = QStringLiteral("250");
  fixed.fixed = true;
  fixed.uses = QStringLiteral("3");
  form.discounts = {comma, tooMuch, fixed};
  const QList<CustomerDiscount> discounts = newCustomerDiscounts(form);
  // The size is asserted first because the lines below index into the list. The remaining
  // discounts keep their draft order, so index 1 is the fixed one.
  ASSERT_EQ(discounts.size(), 2);
  EXPECT_DOUBLE_EQ(discounts[0].amount, 12.5);
  // Blank uses give no value at all, which is different from 0.
  EXPECT_FALSE(discounts[0].uses.has_value());
  EXPECT_TRUE(discounts[1].isFixed);
  EXPECT_EQ(discounts[1].uses, 3);
}

}  // namespace
}  // namespace orvo
