/*
 * Checks the functions that pull totals, texts, states, customer details and times out of raw
 * invoice JSON whose keys and value types vary. Most tests are tables pairing a JSON text with the
 * expected answer, and the interesting part is which key wins when several are present or one is
 * blank. A separate test covers the function that writes a checkout payment into a copy of the
 * invoice. The time tests cover two different readings, one as local time and one as a Saudi wall
 * clock, and then the ISO text parser itself.
 */
#include <gtest/gtest.h>

#include "core/utils/invoice_readers.h"
#include "core/utils/invoice_wall_clock.h"
#include "core/utils/iso_date_time.h"
#include "platform/async/fake_clock.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

Json parseReader(const char* json) { return Json::parse(json); }

TEST(InvoiceTotal, FromEveryShapeTheBackEndSends) {
  // Direct totals come first, and values that are zero, negative or unreadable are passed over;
  // "SAR 1,150.50" is read despite its currency and comma. Failing that, the total is net plus
  // VAT, or gross less discount plus VAT: 120 - 20 + 15 = 115. The result has two decimals, so
  // 115.006 gives 115.01, and does not go below zero: 10 - 30 gives 0. Input that is not an object
  // also gives 0.
  const struct {
    const char* json;
    double total;
  } cases[] = {
      {R"({"total_incl_vat": 0, "total": "SAR 1,150.50"})", 1150.5},
      {R"({"total": -5, "amount": 7})", 7},
      {R"({"payable_amount": "abc", "grand_total": 10.004})", 10},
      {R"({"total_incl_vat": 115.006})", 115.01},
      {R"({"net_amount": 100, "total_vat": 15})", 115},
      {R"({"gross_amount": 120, "total_discount": 20, "total_vat": 15})", 115},
      {R"({"net_amount": 100, "gross_amount": 500, "total_vat": 15})", 115},  // net wins over gross
      {R"({"gross_amount": 10, "total_discount": 30})", 0},
      {R"({"total_vat": 4.5})", 4.5},
      {R"({"subtotal": 50})", 50},
      {R"({})", 0},
      {R"([1, 2])", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(resolveInvoiceTotalInclVat(parseReader(c.json)), c.total) << c.json;
}

TEST(InvoiceTexts, ReferenceIrnAndPaymentStatus) {
  // A blank "ref" does not stop the search, so "reference" is used, and its number comes back as
  // text.
  const Json blankRef = parseReader(R"({"ref": "  ", "reference": 88, "irn": " 15 "})");
  EXPECT_EQ(resolveInvoiceRef(blankRef), "88");
  EXPECT_EQ(resolveInvoiceIrn(blankRef), "15");
  EXPECT_EQ(resolveInvoiceRef(parseReader(R"({"number": 1})")), std::nullopt);

  // The blank top-level status gives way to the one nested in "payment". The text keeps its
  // capital letter, while the settled test ignores case.
  const Json nested = parseReader(R"({"payment_status": "  ", "payment": {"status": "Paid"}})");
  EXPECT_EQ(pickInvoicePaymentStatus(nested), "Paid");
  EXPECT_TRUE(isInvoicePaymentSettled(nested));
  // A "payment" that is plain text has no status to read, so the answer is empty text, not an
  // unset value.
  EXPECT_EQ(pickInvoicePaymentStatus(parseReader(R"({"payment": "paid"})")), "");
  EXPECT_FALSE(isInvoicePaymentSettled(parseReader(R"({"pay_status": "partial"})")));
  // "close" counts as settled just as "paid" does, after trimming and without regard to case;
  // "partial" does not.
  EXPECT_TRUE(isInvoicePaymentSettled(parseReader(R"({"status_payment": " CLOSE "})")));
}

TEST(InvoiceState, DraftIssuedAndCancelled) {
  // A draft flag that can be read beats the status, so "false" beside status "draft" is not a
  // draft. Cancellation is looked up in the status and the payment status, accepts one or two l's,
  // and is independent of the draft state: the last row is both.
  const struct {
    const char* json;
    bool draft;
    bool cancelled;
  } cases[] = {
      {R"({"draft": "false", "status": "draft"})", false, false},
      {R"({"status": "  Draft "})", true, false},
      {R"({"draft": "TRUE", "status": "issued"})", false, false},  // unknown spelling: the status decides
      {R"({"draft": "TRUE", "status": "draft"})", true, false},
      {R"({"draft": 1.0})", true, false},
      {R"({"draft": 0, "status": "draft"})", false, false},
      {R"({"draft": true})", true, false},
      {R"({})", false, false},
      {R"({"status": "Canceled"})", false, true},
      {R"({"status": "issued", "payment_status": "cancelled"})", false, true},
      {R"({"status": "CANCELLED", "draft": 1})", true, true},
  };
  for (const auto& c : cases) {
    const Json invoice = parseReader(c.json);
    EXPECT_EQ(isInvoiceDraft(invoice), c.draft) << c.json;
    // Issued is the exact opposite of draft, so an empty invoice and a cancelled non-draft both
    // count as issued.
    EXPECT_EQ(isInvoiceIssued(invoice), !c.draft) << c.json;
    EXPECT_EQ(isInvoiceCancelled(invoice), c.cancelled) << c.json;
  }
}

TEST(InvoiceCustomer, NamePhoneAndCountryChains) {
  EXPECT_EQ(displayInvoiceCustomerName(parseReader(R"({})")), "Walk in Customer");
  EXPECT_EQ(displayInvoiceCustomerName(parseReader(R"({"customer": {"name_en": " ", "name": "Sara"}})")), "Sara");
  // A customer given as plain text is not taken as the name; the search moves on to "buyer_name"
  // and trims it.
  EXPECT_EQ(resolveInvoiceCustomerName(parseReader(R"({"customer": "Sara", "buyer_name": " Ali "})")), "Ali");
  // The key is spelled with a single t before "ed". Correcting the spelling here or in the reader
  // would lose this number.
  EXPECT_EQ(resolveInvoiceCustomerPhone(parseReader(R"({"customer": {"phone_formated": "0501234567"}})")), "0501234567");
  EXPECT_EQ(resolveInvoiceCustomerPhone(parseReader(R"({"customer": {"phone": ""}, "buyer_phone": 555})")), "555");
  EXPECT_EQ(resolveInvoiceCustomerPhone(parseReader(R"({"phone": null})")), std::nullopt);

  // Blank values act differently by level. A blank country inside the customer object is passed
  // over for "customer_country", but a blank "customer_country" ends the search, so "country" is
  // not tried and the default SA is used.
  const struct {
    const char* json;
    QString country;
  } countries[] = {
      {R"({})", "SA"},
      {R"({"customer_country": " ", "country": "AE"})", "SA"},
      {R"({"country": "AE"})", "AE"},
      {R"({"customer": {"country": "EG"}, "customer_country": "AE"})", "EG"},
      {R"({"customer": {"country": " "}, "customer_country": "AE"})", "AE"},
  };
  for (const auto& c : countries) EXPECT_EQ(resolveInvoiceCustomerCountry(parseReader(c.json)), c.country) << c.json;

  // A reference passed in by the caller wins over the invoice's own once trimmed; a blank one does
  // not count. Without either, the result is empty text.
  EXPECT_EQ(resolveDraftTempRef(QStringLiteral("  T-1 "), parseReader(R"({"ref": "R"})")), "T-1");
  EXPECT_EQ(resolveDraftTempRef(QStringLiteral(" "), parseReader(R"({"ref": "R"})")), "R");
  EXPECT_EQ(resolveDraftTempRef(QString()), "");
}

TEST(CheckoutPaymentMerge, SetsStatusesMethodCashAndDues) {
  const Json original = parseReader(R"({"id": 4, "amount_due": 30, "payment": {"reference": "x"}})");
  const Json closed = applyCheckoutPaymentToInvoiceRaw(original, 50.0, QStringLiteral(" cash "), QStringLiteral(" close "));
  // The trimmed status and method are written both at the top level and into "payment", whose
  // existing reference is kept. A closing status also sets all four due amounts to 0, adding the
  // three that were not there.
  EXPECT_EQ(closed, parseReader(R"({"id": 4, "amount_due": 0,
      "payment": {"reference": "x", "status": "close", "payment_status": "close", "payment_method": "cash",
                  "cash_paid": 50.0},
      "payment_status": "close", "paymentStatus": "close", "payment_method": "cash", "cash_paid": 50.0,
      "balance_due": 0, "due_amount": 0, "remaining_amount": 0})"));
  // The merge works on a copy; the caller's invoice must still show 30 due and no status.
  EXPECT_EQ(original, parseReader(R"({"id": 4, "amount_due": 30, "payment": {"reference": "x"}})"));

  // Missing cash and an empty method add no keys, so an earlier value would not be replaced by a
  // null. A partial payment leaves the 30 due as it was.
  const Json open = applyCheckoutPaymentToInvoiceRaw(original, std::nullopt, QString(), QStringLiteral("partial"));
  EXPECT_EQ(open["amount_due"], 30);
  EXPECT_FALSE(open.contains("payment_method"));
  EXPECT_FALSE(open.contains("cash_paid"));
  EXPECT_FALSE(open["payment"].contains("payment_method"));
  EXPECT_EQ(open["payment"]["status"], "partial");
}

TEST(InvoiceDateTime, FirstParsableKeyInLocalTime) {
  const std::optional<QDateTime> zoned = resolveInvoiceDateTime(parseReader(R"({"date_utc": "soon", "created_at": "2024-03-01T09:15:30Z"})"));
  ASSERT_TRUE(zoned.has_value());
  // Comparing two QDateTime values compares instants, so a UTC value and its local equivalent are
  // equal. The separate check on the time spec is what proves the conversion to local time.
  EXPECT_EQ(*zoned, QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30), Qt::UTC));
  EXPECT_EQ(zoned->timeSpec(), Qt::LocalTime);
  // Text without a zone is taken as local time, so its clock reading stays 12:15:30 wherever the
  // test runs.
  const std::optional<QDateTime> plain = resolveInvoiceDateTime(parseReader(R"({"date": "2024-03-01 12:15:30"})"));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->time(), QTime(12, 15, 30));
  // Not trimmed here.
  EXPECT_EQ(resolveInvoiceDateTime(parseReader(R"({"date": " 2024-03-01 12:15:30"})")), std::nullopt);
}

TEST(InvoiceWallClock, SaudiClockWhateverTheZone) {
  // Text with a zone is moved to UTC+3: 10:15:30+01:00 is 09:15:30 UTC and so 12:15:30. Text
  // without one is already taken as the Saudi clock. The shift can cross a day or a year, as 22:30
  // UTC becomes 01:30 the next day. Unlike the local-time reading above, padded text is accepted
  // here, and fractions of a second are dropped.
  const struct {
    const char* json;
    QString label;
  } cases[] = {
      {R"({"issued_at": "2024-03-01T09:15:30Z"})", "01/03/2024 12:15:30"},
      {R"({"issued_at": "2024-03-01T12:15:30+03:00"})", "01/03/2024 12:15:30"},
      {R"({"issued_at": "2024-03-01T10:15:30+01:00"})", "01/03/2024 12:15:30"},
      {R"({"issued_at": "2024-03-01T10:15:30.987+0100"})", "01/03/2024 12:15:30"},
      {R"({"issued_at": "2024-03-01 12:15:30"})", "01/03/2024 12:15:30"},
      {R"({"issued_at": "not a date", "created_at": " 2024-03-01T22:30:00z "})", "02/03/2024 01:30:00"},
      {R"({"date_utc": "2023-12-31T21:00:00Z"})", "01/01/2024 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(invoiceTimeLabel(parseReader(c.json)), c.label) << c.json;
  EXPECT_EQ(invoiceTimeLabel(parseReader(R"({"issued_at": "  "})")), std::nullopt);
}

TEST(InvoiceWallClock, NowIsUtcPlusThreeHours) {
  FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(22, 59, 59, 800), Qt::UTC));
  // 22:59:59.800 plus three hours falls on the next date. The milliseconds are cut, not rounded,
  // or the time would read 02:00:00.
  EXPECT_EQ(saudiNow(clock), (SaudiWallClock{QDate(2024, 3, 2), QTime(1, 59, 59)}));
}

TEST(KitchenOrderRef, IrnRefOrFallback) {
  // The IRN is used when asked for and when it is a whole positive number, which rules out "15A",
  // 0 and "-3". Next comes the trimmed "ref", and last the caller's fallback, 77. The "reference"
  // key is not consulted, unlike in resolveInvoiceRef.
  const struct {
    const char* json;
    bool useIrn;
    QString ref;
  } cases[] = {
      {R"({"irn": 15, "ref": "R-1"})", true, "15"},
      {R"({"irn": 15, "ref": "R-1"})", false, "R-1"},
      {R"({"irn": "15A", "ref": " R-1 "})", true, "R-1"},
      {R"({"irn": 0, "reference": "not read"})", true, "77"},
      {R"({"irn": "-3"})", true, "77"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kotOrderRefForInvoice(QStringLiteral("77"), parseReader(c.json), c.useIrn), c.ref) << c.json;
  }
}

TEST(IsoDateTimeText, FormsThatParseAndFormsThatDoNot) {
  // This is the compact form without separators. The fraction ",5" is half a second, hence 500 ms,
  // and the offset is -(3600 + 1800) = -5400 seconds.
  const auto parsed = parseIsoDateTime(QStringLiteral("20240301T101530,5-0130"));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->date, QDate(2024, 3, 1));
  EXPECT_EQ(parsed->time, QTime(10, 15, 30, 500));
  EXPECT_EQ(parsed->utcOffsetSeconds, -5400);
  EXPECT_EQ(parseIsoDateTime(QStringLiteral("2024-03-01"))->time, QTime(0, 0));
  // February 2024 ends on the 29th, hour 25 and an offset of 24 hours are out of range, and months
  // and days need two digits. Leading characters are not skipped either.
  for (const char* bad : {"2024-02-30", "2024-03-01T25:00", "2024-3-1", "", "2024-03-01T10:00+24:00", "x2024-03-01"}) {
    EXPECT_EQ(parseIsoDateTime(QString::fromUtf8(bad)), std::nullopt) << bad;
  }
}

TEST(IsoDateTimeText, TheBackEndsOwnFormReadsAsEveryOtherForm) {
  struct Case {
    const char* text;
    std::optional<IsoDateTime> read;
  };
  const QDate day(2024, 3, 1);
  // An unset offset means the text named no zone, which callers must keep apart from 0 for Z.
  // Fraction digits count from the left, so .25 is 250 ms and ,123456 is 123 ms. A decimal point
  // without digits, or anything after the zone, rejects the whole text.
  const std::vector<Case> cases = {
      {"2024-03-01T10:15:30Z", IsoDateTime{day, QTime(10, 15, 30), 0}},
      {"2024-03-01t10:15:30z", IsoDateTime{day, QTime(10, 15, 30), 0}},
      {"2024-03-01 10:15:30", IsoDateTime{day, QTime(10, 15, 30), std::nullopt}},
      {"2024-03-01T10:15:30.25+03:00", IsoDateTime{day, QTime(10, 15, 30, 250), 10800}},
      {"2024-03-01T10:15:30,123456-01:30", IsoDateTime{day, QTime(10, 15, 30, 123), -5400}},
      {"2024-03-01T10:15:30.000000Z", IsoDateTime{day, QTime(10, 15, 30), 0}},
      {"2024-03-01", IsoDateTime{day, QTime(0, 0), std::nullopt}},
      // Close to the form but read by the general rule.
      {"2024-03-01T10:15:30 Z", IsoDateTime{day, QTime(10, 15, 30), 0}},
      {"2024-03-01T10:15:30+0300", IsoDateTime{day, QTime(10, 15, 30), 10800}},
      {"2024-03-01T10:15", IsoDateTime{day, QTime(10, 15), std::nullopt}},
      {"+2024-03-01T10:15:30Z", IsoDateTime{day, QTime(10, 15, 30), 0}},
      // Out of range or malformed.
      {"2024-02-30T10:15:30Z", std::nullopt},
      {"2024-03-01T24:00:00Z", std::nullopt},
      {"2024-03-01T10:60:00Z", std::nullopt},
      {"2024-03-01T10:15:30+24:00", std::nullopt},
      {"2024-03-01T10:15:30.Z", std::nullopt},
      {"2024-03-01T10:15:30Zx", std::nullopt},
      {"2024-03-01T10:15:3a", std::nullopt},
      {"2024-13-01", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseIsoDateTime(QString::fromUtf8(c.text)), c.read) << c.text;
}

}  // namespace
}  // namespace orvo
