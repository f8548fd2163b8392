/*
 * Checks customer discounts and the customer record that owns them: tolerant reading from JSON,
 * the validity window, conversion to an invoice percentage, the two written forms, and the
 * customer's round trip through its local form. Discounts are tested first on their own and then
 * through MgmtCustomer, whose usableDiscounts applies the same validity rule to its list. The
 * current time comes from a FakeClock passed into the calls, so the results do not depend on the
 * day of the run. The customer tests share sampleCustomer, and compare whole records for equality.
 */
#include <gtest/gtest.h>

#include "core/models/customer_discount.h"
#include "core/models/mgmt_customer.h"
#include "core/models/record_format_error.h"
#include "platform/async/fake_clock.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

CustomerDiscount discount(const char* json) { return CustomerDiscount::fromJson(Json::parse(json)); }

TEST(CustomerDiscount, ReadsEveryMemberTolerantly) {
  struct Case {
    const char* json;
    double amount;
    bool isFixed;
    std::optional<qint64> uses;
  };
  // Amounts may be padded text, and unreadable ones become 0. A fractional use count is cut toward
  // zero, so 2.9 gives 2 and -1.5 gives -1, while unreadable text means no count at all, which
  // differs from 0. For the flag "TRUE" counts as true but "yes" does not.
  const Case cases[] = {
      {R"({"amount": 5, "is_fixed": 1, "uses": 2.9})", 5, true, 2},
      {R"({"amount": " 7.5 ", "is_fixed": "1", "uses": "3"})", 7.5, true, 3},
      {R"({"amount": "abc", "is_fixed": "TRUE", "uses": "many"})", 0, true, std::nullopt},
      {R"({"is_fixed": true, "uses": null})", 0, true, std::nullopt},
      {R"({"amount": 1, "is_fixed": 0})", 1, false, std::nullopt},
      {R"({"amount": 1, "is_fixed": "0", "uses": -1.5})", 1, false, -1},
      {R"({"amount": 1, "is_fixed": "yes"})", 1, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const CustomerDiscount d = discount(c.json);
    EXPECT_EQ(d.amount, c.amount) << c.json;
    EXPECT_EQ(d.isFixed, c.isFixed) << c.json;
    EXPECT_EQ(d.uses, c.uses) << c.json;
  }

  // A bare date is read as the start of that day in local time, whereas text ending in Z names an
  // exact UTC instant. Blank text for the code counts as absent.
  const CustomerDiscount d = discount(R"({"id": "4", "code": "  ", "starts_at": "2025-03-01",
                                          "expires_at": "2025-03-31T23:00:00Z"})");
  EXPECT_EQ(d.id, 4);
  EXPECT_EQ(d.code, std::nullopt);
  EXPECT_EQ(d.startsAt, QDate(2025, 3, 1).startOfDay());
  EXPECT_EQ(d.expiresAt, QDateTime(QDate(2025, 3, 31), QTime(23, 0), Qt::UTC));
  // As an id, the text "4" is accepted above but the floating-point number 4.0 is not. Unreadable
  // and empty dates leave the member unset instead of failing the whole record.
  EXPECT_EQ(discount(R"({"id": 4.0, "code": " X ", "starts_at": "soon", "expires_at": ""})").id, std::nullopt);
  EXPECT_EQ(discount(R"({"code": " X ", "starts_at": "soon"})").code, QStringLiteral("X"));
  EXPECT_EQ(discount(R"({"starts_at": "soon"})").startsAt, std::nullopt);
}

TEST(CustomerDiscount, ListKeepsObjectsWithAPositiveAmount) {
  // Input that is not an array gives an empty list, even when it is an object that would be a good
  // discount by itself.
  EXPECT_TRUE(CustomerDiscount::listFromJson(Json::parse(R"({"amount": 5})")).isEmpty());
  EXPECT_TRUE(CustomerDiscount::listFromJson(Json()).isEmpty());
  EXPECT_TRUE(CustomerDiscount::listFromJson(Json("5")).isEmpty());
  const QList<CustomerDiscount> list =
      CustomerDiscount::listFromJson(Json::parse(R"([{"amount": 5}, 3, "x", {"amount": 0}, {"amount": -2},
                                                     {"amount": "2.5", "code": "B"}])"));
  // Of six entries two survive: the number and the string are not objects, and the amounts 0 and
  // -2 are not positive. The text "2.5" passes, since the amount is converted before it is tested.
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].amount, 5);
  EXPECT_EQ(list[1].code, QStringLiteral("B"));
}

TEST(CustomerDiscount, ValidOnBothEndsOfItsWindow) {
  // 10:00 on 15 June 2025 in local time.
  FakeClock clock(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
  const auto day = [](int d) -> std::optional<QDateTime> { return QDate(2025, 6, d).startOfDay(); };
  // Builds a discount with just the members that matter to validity; the amount defaults to 5
  // because a discount of 0 is never valid.
  const auto limited = [](std::optional<QDateTime> starts, std::optional<QDateTime> expires,
                          std::optional<qint64> uses, double amount = 5) {
    CustomerDiscount d;
    d.amount = amount;
    d.startsAt = starts;
    d.expiresAt = expires;
    d.uses = uses;
    return d;
  };
  struct Case {
    const char* name;
    CustomerDiscount discount;
    bool valid;
  };
  // The window is compared by calendar date, not by instant. At 10:00 on the 15th an expiry at
  // 00:00 that day has passed and a start at 23:59 has not come, yet both rows are valid. An unset
  // use count means no limit, while 0 means used up.
  const Case cases[] = {
      {"no limits", limited(std::nullopt, std::nullopt, std::nullopt), true},
      {"expires today (at midnight)", limited(day(1), QDateTime(QDate(2025, 6, 15), QTime(0, 0)), std::nullopt), true},
      {"starts today (late in the day)", limited(QDateTime(QDate(2025, 6, 15), QTime(23, 59)), std::nullopt, std::nullopt),
       true},
      {"starts tomorrow", limited(day(16), std::nullopt, std::nullopt), false},
      {"expired yesterday", limited(std::nullopt, day(14), std::nullopt), false},
      {"no uses left", limited(std::nullopt, std::nullopt, 0), false},
      {"uses left", limited(std::nullopt, std::nullopt, 1), true},
      {"zero amount", limited(std::nullopt, std::nullopt, std::nullopt, 0), false},
  };
  QList<CustomerDiscount> all;
  for (const Case& c : cases) {
    EXPECT_EQ(c.discount.isCurrentlyValid(clock), c.valid) << c.name;
    all.append(c.discount);
  }
  MgmtCustomer customer;
  customer.discounts = all;
  const QList<CustomerDiscount> usable = customer.usableDiscounts(clock);
  // The four valid rows are those with no limits, expiring today, starting today and having uses
  // left. The last one carries a count of 1, so finding it at index 3 shows that the list's order
  // is kept. The size must be asserted first, because the next line indexes into the list.
  ASSERT_EQ(usable.size(), 4);
  EXPECT_EQ(usable[3].uses, 1);
  EXPECT_TRUE(customer.hasUsableDiscounts(clock));
  // Row 3 is the discount that starts tomorrow, so the customer has a discount but no usable one.
  customer.discounts = {cases[3].discount};
  EXPECT_FALSE(customer.hasUsableDiscounts(clock));
}

TEST(CustomerDiscount, PercentAndLabel) {
  struct Case {
    double amount;
    bool isFixed;
    double subtotal;
    double percent;
    QString label;
  };
  // A fixed amount becomes its share of the subtotal: 30 on 200 is 15 percent, and 30 on 20 would
  // be 150 but is capped at 100. A zero or negative subtotal gives 0, which avoids the division. A
  // percentage ignores the subtotal and has the same cap, but its label still shows the stored
  // 150%. Labels print whole percentages without decimals and others with two.
  const Case cases[] = {
      {30, true, 200, 15, "30.00 / unit"},
      {30, true, 20, 100, "30.00 / unit"},
      {30, true, 0, 0, "30.00 / unit"},
      {5, true, -10, 0, "5.00 / unit"},
      {150, false, 10, 100, "150%"},
      {10, false, 0, 10, "10%"},
      {12.5, false, 0, 12.5, "12.50%"},
  };
  for (const Case& c : cases) {
    CustomerDiscount d;
    d.amount = c.amount;
    d.isFixed = c.isFixed;
    EXPECT_DOUBLE_EQ(d.toInvoicePercent(c.subtotal), c.percent) << c.amount << " on " << c.subtotal;
    EXPECT_EQ(d.label(), c.label);
  }
}

TEST(CustomerDiscount, LocalAndCreateForms) {
  CustomerDiscount d;
  d.amount = 12.5;
  d.code = QStringLiteral(" SUMMER ");
  d.uses = 3;
  d.startsAt = QDateTime(QDate(2025, 3, 1), QTime(14, 30));
  // The local form writes unset members as null and leaves the code untrimmed, but has no id key
  // while the id is unset. The create form trims the code and omits what is unset. Both cut the
  // 14:30 start down to its date.
  EXPECT_EQ(d.toJson().dump(),
            R"({"amount":12.5,"is_fixed":false,"code":" SUMMER ","uses":3,"starts_at":"2025-03-01","expires_at":null})");
  EXPECT_EQ(d.toCreateJson().dump(), R"({"amount":12.5,"is_fixed":false,"code":"SUMMER","uses":3,"starts_at":"2025-03-01"})");

  // With an id set, the local form puts it first, while the create form still leaves it out. The
  // blank code now vanishes from the create form but stays as it is in the local one.
  d.id = 9;
  d.isFixed = true;
  d.code = QStringLiteral("  ");
  d.uses.reset();
  EXPECT_EQ(d.toJson().dump(),
            R"({"id":9,"amount":12.5,"is_fixed":true,"code":"  ","uses":null,"starts_at":"2025-03-01","expires_at":null})");
  EXPECT_EQ(d.toCreateJson().dump(), R"({"amount":12.5,"is_fixed":true,"starts_at":"2025-03-01"})");
}

// The type, the tax exemption and the inactive state differ from what fromJson fills in for
// missing keys, so losing one of them shows up in the round trip. The expiry is the start of a day
// because the local form stores just the date; a later time would not come back equal.
MgmtCustomer sampleCustomer() {
  MgmtCustomer c;
  c.id = QStringLiteral("17");
  c.code = QStringLiteral("CUST-17");
  c.name = QStringLiteral("Palm Catering");
  c.nameAr = QStringLiteral("النخيل");
  c.customerType = QStringLiteral("b");
  c.city = QStringLiteral("Riyadh");
  c.country = QStringLiteral("SA");
  c.phone = QStringLiteral("0551234567");
  c.taxExempt = true;
  c.active = false;
  CustomerDiscount d;
  d.id = 2;
  d.amount = 10;
  d.expiresAt = QDate(2025, 3, 1).startOfDay();
  c.discounts = {d};
  return c;
}

TEST(MgmtCustomer, LocalFormRoundTrip) {
  const MgmtCustomer c = sampleCustomer();
  const Json json = c.toJson();
  std::vector<std::string> keys;
  // Keys are collected in the order the object holds them, so the comparison below fails on a
  // moved key as well as on a missing or added one.
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  const std::vector<std::string> expected{
      "id",         "code",         "name",           "nameEn",           "nameAr",       "customerType",
      "taxNumber",  "crNo",         "unifiedNumber",  "streetName",       "buildingNumber", "additionalStreet",
      "plotIdentification", "district", "postalCode", "city",             "stateProvince", "shortAddress",
      "additionalIdType", "additionalId", "address",  "country",          "phone",        "email",
      "loyaltyCard", "active",      "isCustomer",     "taxExempt",        "discounts"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(MgmtCustomer::fromJson(json), c);

  // Discount dates keep their calendar date only; discounts without a positive amount are dropped.
  MgmtCustomer timed = c;
  // The 18:45 is lost on writing, and reading gives the start of 1 March again. The result
  // therefore equals c and not timed.
  timed.discounts[0].expiresAt = QDateTime(QDate(2025, 3, 1), QTime(18, 45));
  CustomerDiscount zero;
  timed.discounts.append(zero);
  EXPECT_EQ(MgmtCustomer::fromJson(timed.toJson()), c);
}

TEST(MgmtCustomer, LocalFormDefaultsAndStrictFlags) {
  // Numbers in text members are turned into text, and a null customer type gives "c". Missing
  // flags default to active, a customer, and not tax exempt.
  const MgmtCustomer empty = MgmtCustomer::fromJson(Json::parse(R"({"customerType": null, "phone": 555, "id": 4})"));
  EXPECT_EQ(empty.customerType, QStringLiteral("c"));
  EXPECT_EQ(empty.phone, QStringLiteral("555"));
  EXPECT_EQ(empty.id, QStringLiteral("4"));
  EXPECT_TRUE(empty.active);
  EXPECT_TRUE(empty.isCustomer);
  EXPECT_FALSE(empty.taxExempt);
  EXPECT_EQ(MgmtCustomer::fromJson(Json::parse(R"({"customerType": " b "})")).customerType, QStringLiteral(" b "));

  // Customer flags must be real JSON booleans. Text or a number throws RecordFormatError, unlike
  // the discount's "is_fixed", which is converted; callers of fromJson have to expect the
  // exception.
  for (const char* json : {R"({"active": "true"})", R"({"isCustomer": 1})", R"({"taxExempt": "false"})"}) {
    EXPECT_THROW(MgmtCustomer::fromJson(Json::parse(json)), RecordFormatError) << json;
  }
}

TEST(MgmtCustomer, DisplayAddress) {
  MgmtCustomer c;
  c.address = QStringLiteral("   ");
  c.city = QStringLiteral("Riyadh");
  // The single address member wins as soon as it is not empty, even when it holds nothing but
  // spaces, and is returned as stored. It must be cleared before the separate parts are used.
  EXPECT_EQ(c.displayAddress(), QStringLiteral("   "));
  c.address.clear();
  c.district = QStringLiteral("Al Olaya");
  c.streetName = QStringLiteral(" ");
  EXPECT_EQ(c.displayAddress(), QStringLiteral("Al Olaya, Riyadh"));
  c.buildingNumber = QStringLiteral(" 12 ");
  // Parts are joined as building number, street, district and city. Blank ones are skipped, so no
  // stray comma appears, but the others keep their own spaces, as around 12.
  EXPECT_EQ(c.displayAddress(), QStringLiteral(" 12 , Al Olaya, Riyadh"));
  EXPECT_EQ(MgmtCustomer().displayAddress(), QString());
}

}  // namespace
}  // namespace orvo
