/*
 * Checks the conversions between back-end customer JSON, MgmtCustomer values and the blocks sent
 * with invoices and with create or update requests. A customer whose id is a positive whole number
 * counts as registered and is sent with that id; without one, a guest block is built around the
 * phone number. Payloads are mostly compared as dumped text, so key order and left-out keys are
 * part of what is checked. A FakeClock fixes the time from which customer numbers are generated.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "core/mappers/pos_customer_mapper.h"
#include "platform/async/fake_clock.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

MgmtCustomer customerFromApi(const char* json) { return PosCustomerMapper::fromApi(Json::parse(json)); }

TEST(PosCustomerMapper, ReadsTheBackEndsCustomer) {
  // The input mixes key spellings, padded texts and numbers on purpose. The customer_no beats
  // code, the null phone falls through to phone_formatted, and the type is trimmed and lowercased.
  // The number 700 must arrive as the text "700".
  const MgmtCustomer c = customerFromApi(R"({
    "id": 17, "customer_no": " C-17 ", "code": "ignored", "customer_name": " النخيل ", "name_en": "Palm",
    "customer_type": " B ", "vat_no": "310122393500003", "customer_cr_no": "1010", "un": 700,
    "street_address": "King Fahd Road", "buildingNumber": "7421", "secondary_no": "3344",
    "district_name": "Al Olaya", "postal_code": "12211", "city": "Riyadh", "short_address": "RAKA1234",
    "additional_id_type": "CRN", "additional_id": "55", "address": "", "phone": null,
    "phone_formatted": "+966 55 123 4567", "email": "a@b.test", "status": "Active",
    "plot_identification": "P1", "discounts": [{"id": 1, "amount": 10}, {"amount": 0}]
  })");
  EXPECT_EQ(c.id, QStringLiteral("17"));
  EXPECT_EQ(c.code, QStringLiteral("C-17"));
  EXPECT_EQ(c.nameEn, QStringLiteral("Palm"));
  EXPECT_EQ(c.nameAr, QStringLiteral("النخيل"));
  // The English name is preferred for display, even though the Arabic one came in customer_name.
  EXPECT_EQ(c.name, QStringLiteral("Palm"));
  EXPECT_EQ(c.customerType, QStringLiteral("b"));
  EXPECT_EQ(c.taxNumber, QStringLiteral("310122393500003"));
  EXPECT_EQ(c.crNo, QStringLiteral("1010"));
  EXPECT_EQ(c.unifiedNumber, QStringLiteral("700"));
  EXPECT_EQ(c.streetName, QStringLiteral("King Fahd Road"));
  EXPECT_EQ(c.buildingNumber, QStringLiteral("7421"));
  EXPECT_EQ(c.additionalStreet, QStringLiteral("3344"));
  // The record does send plot_identification, yet the field is expected to stay empty.
  EXPECT_EQ(c.plotIdentification, QString());
  EXPECT_EQ(c.district, QStringLiteral("Al Olaya"));
  EXPECT_EQ(c.postalCode, QStringLiteral("12211"));
  EXPECT_EQ(c.shortAddress, QStringLiteral("RAKA1234"));
  EXPECT_EQ(c.additionalIdType, QStringLiteral("CRN"));
  EXPECT_EQ(c.additionalId, QStringLiteral("55"));
  // The record has no country, so the default applies.
  EXPECT_EQ(c.country, QStringLiteral("SA"));
  EXPECT_EQ(c.phone, QStringLiteral("+966 55 123 4567"));
  EXPECT_TRUE(c.active);
  EXPECT_TRUE(c.isCustomer);
  EXPECT_FALSE(c.taxExempt);
  // The discount with amount 0 is dropped. The assertion stops the test here if the list is empty,
  // since the next line reads its first entry.
  ASSERT_EQ(c.discounts.size(), 1);
  EXPECT_EQ(c.discounts[0].id, 1);
}

TEST(PosCustomerMapper, NamesPhoneStatusAndCountry) {
  struct Case {
    const char* json;
    QString name, nameEn, nameAr, phone, country, type;
    bool active;
  };
  // Presence and emptiness differ here. A missing country becomes SA but an empty one stays empty;
  // a null phone lets phone_number through but an empty one does not; a blank customer_name_en
  // hides name_en. A name goes to the Arabic or English field by its script, and a nameless record
  // shows "Customer" while both language fields stay empty. Of these statuses "INACTIVE" alone
  // switches the customer off; "disabled" does not.
  const Case cases[] = {
      {R"({"customer_name": "سارة"})", "سارة", "", "سارة", "", "SA", "c", true},
      {R"({})", "Customer", "", "", "", "SA", "c", true},
      {R"({"name": "Walk", "phone": null, "phone_number": "0551", "status": "INACTIVE"})", "Walk", "Walk", "", "0551",
       "SA", "c", false},
      {R"({"phone": "", "phone_number": "0551", "status": "disabled", "country": ""})", "Customer", "", "", "", "",
       "c", true},
      {R"({"customer_name_en": " ", "name_en": "B", "country": " ae ", "customer_type": "x"})", "Customer", "", "", "",
       "ae", "c", true},
  };
  for (const Case& c : cases) {
    const MgmtCustomer m = customerFromApi(c.json);
    EXPECT_EQ(m.name, c.name) << c.json;
    EXPECT_EQ(m.nameEn, c.nameEn) << c.json;
    EXPECT_EQ(m.nameAr, c.nameAr) << c.json;
    EXPECT_EQ(m.phone, c.phone) << c.json;
    EXPECT_EQ(m.country, c.country) << c.json;
    EXPECT_EQ(m.customerType, c.type) << c.json;
    EXPECT_EQ(m.active, c.active) << c.json;
  }
}

TEST(PosCustomerMapper, InvoiceCustomerBlockNamesARegisteredCustomerOnly) {
  // The first id found decides, even when it is unusable: "abc" gives no customer although
  // customer_id is 5. In a JSON:API resource the outer id 9 wins over the 1 inside its attributes.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {R"({})", std::nullopt},
      {R"({"id": "0", "name": "A"})", std::nullopt},
      {R"({"id": "abc", "customer_id": 5})", std::nullopt},
      {R"({"name": "Guest", "phone": "0551"})", std::nullopt},
      {R"({"customer_id": 17, "customer_name": "سارة"})", QStringLiteral("17")},
      {R"({"id": " 8 "})", QStringLiteral("8")},
      {R"({"type": "customers", "id": 9, "attributes": {"id": 1, "name_en": "Flat"}})", QStringLiteral("9")},
  };
  for (const auto& [json, id] : cases) {
    const std::optional<MgmtCustomer> c = PosCustomerMapper::fromInvoiceCustomer(Json::parse(json));
    EXPECT_EQ(c ? std::optional<QString>(c->id) : std::nullopt, id) << json;
  }
  // A value that is not an object gives no customer instead of throwing.
  EXPECT_FALSE(PosCustomerMapper::fromInvoiceCustomer(Json("x")));
}

TEST(PosCustomerMapper, RegisteredOrGuest) {
  // The check does not trim, so " 17" is a guest. Code that fills in an id has to trim it first,
  // as fromInvoiceCustomer does when it turns " 8 " into "8".
  const std::pair<QString, bool> cases[] = {{"17", true}, {"0", false}, {"-3", false}, {" 17", false},
                                            {"", false},  {"x", false}};
  for (const auto& [id, registered] : cases) {
    MgmtCustomer c;
    c.id = id;
    EXPECT_EQ(PosCustomerMapper::hasRegisteredId(c), registered) << id.toStdString();
  }
  EXPECT_FALSE(PosCustomerMapper::hasRegisteredId(std::nullopt));
}

// Leaves the id unset, which is what sends invoiceCustomerPayload down the guest path.
MgmtCustomer guest(QString name, QString phone, QString country = QString()) {
  MgmtCustomer c;
  c.name = std::move(name);
  c.phone = std::move(phone);
  c.country = std::move(country);
  return c;
}

TEST(PosCustomerMapper, GuestBlocks) {
  struct Case {
    const char* label;
    MgmtCustomer customer;
    bool sendSms;
    // Unset means that no block at all is expected.
    std::optional<std::string> block;
  };
  // Nine digits starting with 5 gain a leading zero, giving 0551234567. The trimmed Arabic name
  // becomes the block's name, and the English one goes to name_en.
  MgmtCustomer named = guest(QStringLiteral("  Ali "), QStringLiteral("551234567"));
  named.nameEn = QStringLiteral("Ali Hassan");
  named.nameAr = QStringLiteral(" علي ");
  named.customerType = QStringLiteral("b");
  // A number with another country's prefix keeps its digits and loses just the spaces. Both names
  // are placeholders, so the block has an empty name and no name_en.
  MgmtCustomer arabic = guest(QStringLiteral("Cash Customer"), QStringLiteral("00971 50 123 4567"), QStringLiteral("AE"));
  arabic.nameAr = QStringLiteral(" عميل نقدي ");
  // The prefix +966 is replaced by 0, so "+966 55 123 4567" becomes 0551234567. An empty or blank
  // country becomes SA. A phone without digits yields no block, however good the name is.
  const Case cases[] = {
      {"placeholder name, +966 typed in groups", guest("Cash Customer", "+966 55 123 4567"), false,
       R"({"type":"c","name":"","phone":"0551234567","country":"SA","send_sms":false})"},
      {"placeholder in other spellings", guest("walk_in-CUSTOMER", "0551234567", " "), true,
       R"({"type":"c","name":"","phone":"0551234567","country":"SA","send_sms":true})"},
      {"named business guest", named, true,
       R"({"type":"b","name":"علي","name_en":"Ali Hassan","phone":"0551234567","country":"SA","send_sms":true})"},
      {"Arabic placeholder abroad", arabic, false,
       R"({"type":"c","name":"","phone":"00971501234567","country":"AE","send_sms":false})"},
      {"no phone digits", guest("Ali", "--"), false, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Json> block = PosCustomerMapper::invoiceCustomerPayload(c.customer, c.sendSms);
    // Leaves the loop step before the block is dereferenced; reading an empty optional is
    // undefined behaviour.
    if (!c.block) {
      EXPECT_FALSE(block) << c.label;
      continue;
    }
    ASSERT_TRUE(block) << c.label;
    EXPECT_EQ(block->dump(), *c.block) << c.label;
  }
  EXPECT_FALSE(PosCustomerMapper::invoiceCustomerPayload(std::nullopt, true));
}

TEST(PosCustomerMapper, RegisteredBlocks) {
  MgmtCustomer full;
  full.id = QStringLiteral("17");
  full.code = QStringLiteral("C-17");
  full.name = QStringLiteral("Palm");
  full.nameEn = QStringLiteral("Palm");
  full.nameAr = QStringLiteral("النخيل");
  full.customerType = QStringLiteral("b");
  // For a registered customer the phone is trimmed but not rewritten, so "+966 55" goes out as
  // typed, unlike a guest's number.
  full.phone = QStringLiteral(" +966 55 ");
  full.country = QStringLiteral(" SA ");
  // A blank address must count as missing, so that the short address takes its place.
  full.address = QStringLiteral("  ");
  full.shortAddress = QStringLiteral(" RAKA1234 ");
  full.taxNumber = QStringLiteral("310");
  full.crNo = QStringLiteral("1010");
  EXPECT_EQ(PosCustomerMapper::invoiceCustomerPayload(full, true)->dump(),
            R"({"id":17,"type":"b","name":"النخيل","name_en":"Palm","phone":"+966 55","country":"SA",)"
            R"("customer_no":"C-17","address":"RAKA1234","vat_no":"310","cr_no":"1010","send_sms":true})");

  // Shows the fallbacks for a nearly empty record. The type " b" is not trimmed and so ends up as
  // "c", the plain name also fills name_en, the address is put together from its parts, and the
  // empty country and customer number are left out.
  MgmtCustomer sparse;
  sparse.id = QStringLiteral("5");
  sparse.customerType = QStringLiteral(" b");
  sparse.name = QStringLiteral("Sara");
  sparse.buildingNumber = QStringLiteral("12");
  sparse.city = QStringLiteral("Riyadh");
  EXPECT_EQ(PosCustomerMapper::invoiceCustomerPayload(sparse, false)->dump(),
            R"({"id":5,"type":"c","name":"Sara","name_en":"Sara","phone":"","address":"Building 12, Riyadh","send_sms":false})");

  struct AddressCase {
    MgmtCustomer customer;
    QString address;
  };
  MgmtCustomer everything = sparse;
  everything.streetName = QStringLiteral("King Fahd Road");
  everything.additionalStreet = QStringLiteral("3344");
  everything.district = QStringLiteral("Al Olaya");
  everything.country = QStringLiteral("SA");
  everything.postalCode = QStringLiteral("12211");
  MgmtCustomer nameless;
  nameless.id = QStringLiteral("5");
  // Parts are joined from the street down to the postal code, with "Building" and "Secondary" put
  // before their numbers. With no parts and no name, a fixed text is sent so that the address is
  // not empty.
  const AddressCase addresses[] = {
      {everything, "King Fahd Road, Building 12, Secondary 3344, Al Olaya, Riyadh, SA, 12211"},
      {nameless, "Address not provided"},
  };
  for (const AddressCase& c : addresses) {
    EXPECT_EQ(PosCustomerMapper::invoiceCustomerPayload(c.customer, false)->value("address", ""),
              c.address.toStdString());
  }
  // A name stands in for a missing address before the fixed text does.
  nameless.name = QStringLiteral("Sara");
  EXPECT_EQ(PosCustomerMapper::invoiceCustomerPayload(nameless, false)->value("address", ""), "Sara");
  // With no name to copy, name_en is left out of the block, not sent empty.
  nameless.name.clear();
  EXPECT_FALSE(PosCustomerMapper::invoiceCustomerPayload(nameless, false)->contains("name_en"));
}

TEST(PosCustomerMapper, PlaceholderGuestNames) {
  // Case, outer spaces and any spaces, hyphens or underscores between the words are ignored, but a
  // dot is not. The whole name has to match: "Cash Customers" and "Walk Customer" are real names.
  const std::pair<QString, bool> cases[] = {
      {"", true},
      {"   ", true},
      {"Cash Customer", true},
      {" cash_customer ", true},
      {"CASH-CUSTOMER", true},
      {"cashcustomer", true},
      {"Walk In Customer", true},
      {"walk-in_customer", true},
      {"walkincustomer", true},
      {"عميل نقدي", true},
      {" عميل بدون حجز ", true},
      {"زبون بدون حجز", true},
      {"Cash Customers", false},
      {"cash . customer", false},
      {"Walk Customer", false},
      {"Sara", false},
  };
  for (const auto& [name, placeholder] : cases) {
    EXPECT_EQ(PosCustomerMapper::isPlaceholderGuestName(name), placeholder) << name.toStdString();
    // A real name is returned trimmed. Qt treats a null and an empty string as equal, so either
    // one passes for a placeholder.
    EXPECT_EQ(PosCustomerMapper::guestDisplayNameForInvoiceApi(name), placeholder ? QString() : name.trimmed());
  }
}

TEST(PosCustomerMapper, GuestFromPhone) {
  const MgmtCustomer g = PosCustomerMapper::guestFromPhone(QStringLiteral("+966 55 123 4567"));
  MgmtCustomer expected;
  expected.name = QStringLiteral("Cash Customer");
  expected.nameEn = QStringLiteral("Cash Customer");
  expected.country = QStringLiteral("SA");
  expected.phone = QStringLiteral("0551234567");
  // Comparing the whole value also shows that fields not set above, such as the id and the Arabic
  // name, stay at their defaults.
  EXPECT_EQ(g, expected);
  EXPECT_FALSE(PosCustomerMapper::hasRegisteredId(g));
}

TEST(PosCustomerMapper, CreatePayload) {
  FakeClock clock;
  // A fixed time makes the generated customer number predictable.
  clock.setMs(1717171717171);
  CustomerFormValues consumer;
  consumer.customerType = QStringLiteral("c");
  consumer.nameAr = QStringLiteral("  ");
  consumer.nameEn = QStringLiteral(" Sara ");
  consumer.city = QStringLiteral("Riyadh");
  // The VAT number and the city are filled in but must not reach a consumer's payload, while the
  // CR and secondary numbers do.
  consumer.vatNumber = QStringLiteral("310");
  consumer.phone = QStringLiteral(" 0551234567 ");
  consumer.country = QStringLiteral(" ");
  consumer.crNumber = QStringLiteral(" 1010 ");
  consumer.secondaryNumber = QStringLiteral("3344");
  CustomerDiscount ten;
  ten.amount = 10;
  CustomerDiscount none;
  // The discount with its default amount is dropped and the one of 10 is kept. The blank Arabic
  // name lets the trimmed English one serve as customer_name.
  EXPECT_EQ(PosCustomerMapper::toCreatePayload(consumer, {none, ten}, false, clock).dump(),
            R"({"customer_type":"c","customer_name":"Sara","customer_name_en":"Sara","customer_no":"CUST-1717171717171",)"
            R"("phone":"0551234567","country":"SA","cr_no":"1010","secondary_no":"3344",)"
            R"("discounts":[{"amount":10.0,"is_fixed":false}]})");

  CustomerFormValues business;
  business.customerType = QStringLiteral("b");
  business.nameAr = QStringLiteral("النخيل");
  // A typed number is trimmed and used as it is, so the clock is not needed.
  business.customerNo = QStringLiteral(" C-9 ");
  business.email = QStringLiteral("a@b.test");
  business.country = QStringLiteral("AE");
  business.vatNumber = QStringLiteral("310122393500003");
  business.buildingNumber = QStringLiteral("7421");
  business.street = QStringLiteral("King Fahd Road");
  business.district = QStringLiteral("Al Olaya");
  business.city = QStringLiteral("Riyadh");
  business.zipCode = QStringLiteral("12211");
  business.unifiedNumber = QStringLiteral("700");
  business.additionalIdType = QStringLiteral("CRN");
  business.additionalId = QStringLiteral("55");
  business.shortAddress = QStringLiteral("RAKA1234");
  // A missing English name is sent as empty text, and AE does not appear in the payload. When
  // creating, a discount list left empty by the filter is omitted; the update below has to send
  // it.
  EXPECT_EQ(PosCustomerMapper::toCreatePayload(business, {none}, false, clock).dump(),
            R"({"customer_type":"b","customer_name":"النخيل","customer_name_en":"","customer_no":"C-9",)"
            R"("email":"a@b.test","customer_vat_no":"310122393500003","building_no":"7421",)"
            R"("street_address":"King Fahd Road","district_name":"Al Olaya","city":"Riyadh","zip_code":"12211",)"
            R"("un":"700","additional_id_type":"CRN","additional_id":"55","short_address":"RAKA1234"})");

  // An update sends the emptied list, so removed discounts are removed.
  EXPECT_EQ(PosCustomerMapper::toCreatePayload(business, {none}, true, clock).value("discounts", Json()), Json::array());
  // While the clock stands still this gives the same number as the payload above, so distinct
  // numbers depend on time passing between calls.
  EXPECT_EQ(PosCustomerMapper::generateCustomerNo(clock), QStringLiteral("CUST-1717171717171"));
}

}  // namespace
}  // namespace orvo
