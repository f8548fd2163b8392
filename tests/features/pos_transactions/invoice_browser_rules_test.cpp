// The rules of the invoice browser that need no screen: the returned quantity of a line, the send
// dialog's country and number, which actions an invoice offers, the filter texts and the dialog sizes.
#include <gtest/gtest.h>

#include <QDate>

#include "core/utils/json.h"
#include "features/pos/transactions/pos_invoice_custom_fields_filter.h"
#include "features/pos/transactions/pos_invoice_expand_lines.h"
#include "features/pos/transactions/pos_issued_transactions_filters_bar.h"
#include "features/pos/transactions/pos_transactions_controller.h"
#include "features/pos/transactions/pos_transactions_panel.h"
#include "features/pos/transactions/pos_transactions_types.h"
#include "features/pos/transactions/return_line_qty_form.h"
#include "features/pos/transactions/send_invoice_share_form.h"
#include "support/program_setup.h"

namespace orvo {
namespace {

// The sold quantity is fixed at 10, above the returnable quantities used in these tests, so a
// limit of 3 or 2.5 can come from returnableQuantity alone. A default-constructed QString is null,
// so leaving out the argument leaves the line's unit as it was, while an empty but non-null string
// would still be set.
InvoiceReturnLine returnable(double quantity, QString unit = {}) {
  InvoiceReturnLine line;
  line.lineId = 7;
  line.name = QStringLiteral("Tea");
  line.quantity = 10;
  line.returnableQuantity = quantity;
  if (!unit.isNull()) line.unit = unit;
  return line;
}

TEST(ReturnLineQtyFormTest, WholeQuantitiesStepBetweenOneAndTheMaximum) {
  ReturnLineQtyForm form(returnable(3));
  ASSERT_TRUE(form.wholeQty());
  EXPECT_EQ(form.qty(), 1);
  EXPECT_FALSE(form.canDecrement());
  form.increment();
  form.increment();
  EXPECT_EQ(form.qty(), 3);
  EXPECT_FALSE(form.canIncrement());
  form.increment();
  // A step past the maximum does nothing: the quantity stays 3, with no wrap back to 1 and no
  // overshoot.
  EXPECT_EQ(form.qty(), 3);
  // Typing keeps the value in range and tells the field what to show instead.
  EXPECT_EQ(form.takeFieldText(QStringLiteral("0")), QStringLiteral("1"));
  // The correction reaches the form as well as the field: after "0" the stored quantity is 1, not
  // just the text to show.
  EXPECT_EQ(form.qty(), 1);
  EXPECT_EQ(form.takeFieldText(QStringLiteral("9")), QStringLiteral("3"));
  // An answer of nullopt means the field may keep its text, here because 2 lies between 1 and 3.
  EXPECT_EQ(form.takeFieldText(QStringLiteral("2")), std::nullopt);
  EXPECT_EQ(form.takeFieldText(QString()), std::nullopt);  // a cleared field keeps the last quantity
  // The empty text does not cancel a whole-number return. The answer is the stored quantity, the 2
  // typed last, which also survived the cleared field above.
  EXPECT_EQ(form.submit(QString()), (ReturnLineQtyResult{2, QStringLiteral("restock")}));
}

TEST(ReturnLineQtyFormTest, TheReturnableQuantityDecidesHowTheQuantityIsChosen) {
  struct Case {
    double returnable;
    bool whole;
    int maxInt;
    const char* maxLabel;
  };
  // A quantity within a tiny distance of an integer counts as whole, so 4.0000004 and 3.9999996
  // both become 4 instead of asking for a fraction. For real fractions maxInt is rounded down but
  // never below 1: 2.5 gives 2, and 0.5 gives 1 although its floor is 0. Their label carries two
  // decimals, while a whole maximum shows none.
  const Case cases[] = {
      {3, true, 3, "3"},         {1, true, 1, "1"},       {2.5, false, 2, "2.50"},
      {0.5, false, 1, "0.50"},   {4.0000004, true, 4, "4"}, {3.9999996, true, 4, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.returnable);
    ReturnLineQtyForm form(returnable(c.returnable));
    EXPECT_EQ(form.wholeQty(), c.whole);
    EXPECT_EQ(form.maxInt(), c.maxInt);
    EXPECT_EQ(form.maxLabel(), QString::fromLatin1(c.maxLabel));
  }
  // With one unit returnable the range is 1 to 1, so both step buttons are off from the start, and
  // a typed 5 cannot raise the submitted quantity.
  ReturnLineQtyForm single(returnable(1));
  EXPECT_FALSE(single.canDecrement());
  EXPECT_FALSE(single.canIncrement());
  EXPECT_EQ(single.submit(QStringLiteral("5"))->quantity, 1);
}

TEST(ReturnLineQtyFormTest, AFractionalEntryMustLieAboveZeroAndWithinTheReturnableQuantity) {
  struct Case {
    double returnable;
    const char* typed;
    std::optional<double> answer;
  };
  // A comma works as the decimal separator and outer spaces are dropped. Zero is excluded and the
  // maximum itself is allowed. Values out of range are refused, not clamped as whole quantities
  // are: 2.6 of 2.5 gives no answer, and neither does 1 of 0.5, even though maxInt is 1 there.
  const Case cases[] = {
      {2.5, "2,5", 2.5}, {2.5, " 2.5 ", 2.5}, {2.5, "1", 1},          {2.5, "2.6", std::nullopt},
      {2.5, "0", std::nullopt}, {2.5, "-1", std::nullopt}, {2.5, "abc", std::nullopt}, {2.5, "", std::nullopt},
      {0.5, "0.5", 0.5}, {0.5, "1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " of " + std::to_string(c.returnable));
    const std::optional<ReturnLineQtyResult> answer = ReturnLineQtyForm(returnable(c.returnable)).submit(QString::fromLatin1(c.typed));
    // This has to be an assertion that ends the test, because the check below dereferences
    // c.answer after testing just the form's answer. Once the two agree, one being set means the
    // other is too.
    ASSERT_EQ(answer.has_value(), c.answer.has_value());
    if (answer) {
      EXPECT_DOUBLE_EQ(answer->quantity, *c.answer);
    }
  }
}

// An empty choice leaves "damaged" in place and does not fall back to the default "restock". The
// list of treatments is compared with its order, so rearranging the options fails here as well.
TEST(ReturnLineQtyFormTest, TheTreatmentStartsAsRestockAndIgnoresAnEmptyChoice) {
  ReturnLineQtyForm form(returnable(3));
  EXPECT_EQ(form.treatment(), QStringLiteral("restock"));
  form.setTreatment(QStringLiteral("damaged"));
  form.setTreatment(QString());
  EXPECT_EQ(form.submit(QStringLiteral("1"))->inventoryTreatment, QStringLiteral("damaged"));
  EXPECT_EQ(ReturnLineQtyForm::treatments(),
            (QStringList{QStringLiteral("restock"), QStringLiteral("damaged"), QStringLiteral("none")}));
}

TEST(SendInvoiceShareFormTest, TheCountryAndPhoneTheDialogStartsWith) {
  struct Case {
    InvoiceShareChannel channel;
    std::optional<QString> country;
    std::optional<QString> phone;
    const char* startCountry;
    // This is the country whose dialling rules apply. It differs from the country kept by the form
    // when the SMS list lacks that one, as for IN, which resolves to SA.
    const char* resolved;
    const char* shownPhone;
    bool prefix;
  };
  // The shown number depends on the prefix box. With the box, the part it already covers is
  // removed: 0501234567 loses its leading 0, and +966 55 123 4567 becomes 551234567. Without the
  // box the dialling code has to stay in the text, so +971 50-123 becomes 97150123.
  const Case cases[] = {
      // WhatsApp always starts with Saudi Arabia.
      {InvoiceShareChannel::whatsapp, QStringLiteral("AE"), QStringLiteral("0501234567"), "SA", "SA", "501234567", true},
      // SMS takes a known country, trimmed and upper-cased; the number as digits, without a prefix box.
      {InvoiceShareChannel::sms, QStringLiteral(" ae "), QStringLiteral("+971 50-123"), "AE", "AE", "97150123", false},
      // A country the table knows but the SMS list lacks is kept and resolves to Saudi Arabia.
      {InvoiceShareChannel::sms, QStringLiteral("IN"), QStringLiteral("98765"), "IN", "SA", "98765", true},
      {InvoiceShareChannel::sms, QStringLiteral("ZZ"), QStringLiteral("+966 55 123 4567"), "SA", "SA", "551234567", true},
      {InvoiceShareChannel::sms, std::nullopt, std::nullopt, "SA", "SA", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country.value_or(QStringLiteral("<none>")).toStdString());
    const SendInvoiceShareForm form(c.channel, c.country, c.phone);
    EXPECT_EQ(form.country(), QString::fromLatin1(c.startCountry));
    EXPECT_EQ(form.resolvedCountry(), QString::fromLatin1(c.resolved));
    EXPECT_EQ(form.phoneText(), QString::fromLatin1(c.shownPhone));
    EXPECT_EQ(form.usesDialPrefix(), c.prefix);
  }
}

TEST(SendInvoiceShareFormTest, TheNumberSentAndWhatTheFieldAdmits) {
  SendInvoiceShareForm sms(InvoiceShareChannel::sms, QStringLiteral("SA"), std::nullopt);
  // The bare nine digits, the form with a leading 0 and the form with 966 all lead to one local
  // number, so the way a cashier types it does not change where the message goes.
  for (const char* typed : {"512345678", "0512345678", "966512345678"}) {
    sms.setPhoneText(QString::fromLatin1(typed));
    EXPECT_EQ(sms.normalizedPhone(), QStringLiteral("0512345678")) << typed;
  }
  EXPECT_EQ(sms.dialPrefix(), QStringLiteral("+966"));
  // The nine digits are those after the +966 prefix. The normalised number is ten long because the
  // leading 0 is put back.
  EXPECT_EQ(sms.maxPhoneLength(), 9);
  EXPECT_EQ(sms.phonePattern(), QStringLiteral("\\d{0,9}"));

  SendInvoiceShareForm whatsapp(InvoiceShareChannel::whatsapp, std::nullopt, std::nullopt);
  whatsapp.setCountry(QStringLiteral("US"));
  // These are 15 digits, exactly the limit for this country. They come back unchanged: neither a 0
  // nor the dialling code 1 is put in front, unlike the Saudi number above, which gains its 0.
  whatsapp.setPhoneText(QStringLiteral("202555012345678"));
  EXPECT_EQ(whatsapp.resolvedCountry(), QStringLiteral("US"));
  EXPECT_EQ(whatsapp.dialPrefix(), QStringLiteral("+1"));
  EXPECT_EQ(whatsapp.maxPhoneLength(), 15);
  EXPECT_EQ(whatsapp.normalizedPhone(), QStringLiteral("202555012345678"));
  EXPECT_TRUE(whatsapp.attachPdf());

  SendInvoiceShareForm egypt(InvoiceShareChannel::sms, QStringLiteral("EG"), std::nullopt);
  egypt.setPhoneText(QStringLiteral(" +20 100-123 "));
  EXPECT_FALSE(egypt.usesDialPrefix());
  // Without a prefix box there is no length limit at all, which nullopt says. Normalising just
  // strips what is not a digit, so " +20 100-123 " becomes 20100123.
  EXPECT_EQ(egypt.maxPhoneLength(), std::nullopt);
  EXPECT_EQ(egypt.normalizedPhone(), QStringLiteral("20100123"));
  // Blank text yields an empty number, not a lone 0 or a bare dialling code, so callers can test
  // for emptiness.
  egypt.setPhoneText(QStringLiteral("  "));
  EXPECT_TRUE(egypt.normalizedPhone().isEmpty());
}

// The draft flag follows the status, so the two cannot disagree in a case. The std::string is
// needed because == on two char pointers would compare addresses, not text.
Json invoiceRaw(const char* paymentStatus, const char* status = "issued") {
  return Json{{"payment_status", paymentStatus}, {"status", status}, {"draft", std::string(status) == "draft"}};
}

TEST(InvoiceRowActionsTest, WhatAnInvoiceOffersOnEachTab) {
  using A = InvoiceRowAction;
  // After the tab, the first flag is the receipt job, which print depends on. Clearing the last
  // two removes the WhatsApp and SMS buttons, as in the case without send buttons.
  const InvoiceRowActionContext issuedAll{PosTransactionsListTab::issued, true, true, true};
  const InvoiceRowActionContext draftsAll{PosTransactionsListTab::drafts, true, true, true};
  struct Case {
    const char* name;
    Json raw;
    InvoiceRowActionContext context;
    QList<A> expected;
  };
  // Pay needs an open payment status, and a cancelled invoice loses sending, cancelling and
  // paying. The cancelled draft has its draft flag false, since invoiceRaw derives it from the
  // status, yet it still offers deleteDraft on the drafts tab; it can no longer be opened. The
  // lists are compared in order, so the position of each button is part of the rule.
  const Case cases[] = {
      {"open issued", invoiceRaw("open"), issuedAll, {A::whatsapp, A::sms, A::preview, A::print, A::cancel, A::pay}},
      {"settled issued", invoiceRaw("close"), issuedAll, {A::whatsapp, A::sms, A::preview, A::print, A::cancel}},
      {"cancelled issued", invoiceRaw("close", "cancelled"), issuedAll, {A::preview, A::print}},
      {"receipt job off", invoiceRaw("close", "cancelled"), {PosTransactionsListTab::issued, false, true, true}, {A::preview}},
      {"draft", invoiceRaw("open", "draft"), draftsAll, {A::whatsapp, A::sms, A::openDraft, A::preview, A::deleteDraft}},
      {"cancelled draft", invoiceRaw("open", "cancelled"), draftsAll, {A::preview, A::deleteDraft}},
      {"no send buttons", invoiceRaw("open"), {PosTransactionsListTab::issued, true, false, false},
       {A::preview, A::print, A::cancel, A::pay}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(invoiceRowActions(c.raw, c.context), c.expected);
  }
  // The phone card's order.
  EXPECT_EQ(invoiceRowActions(invoiceRaw("open"), issuedAll, true),
            (QList<A>{A::preview, A::print, A::sms, A::whatsapp, A::cancel, A::pay}));
}

TEST(InvoiceBrowserTextsTest, CustomRangeChipAndPickableDates) {
  // The expected labels are English, so the translations have to be loaded before the first label
  // is built.
  test::useShippedTranslations(QStringLiteral("en"));
  EXPECT_EQ(customRangeChipLabel(std::nullopt), QStringLiteral("Custom range"));
  const QDateTime march3(QDate(2025, 3, 3), QTime(0, 0));
  EXPECT_EQ(customRangeChipLabel(PosInvoiceDateRange{march3, march3}), QStringLiteral("3 Mar"));
  // Both ends of a range are named, and a range that starts and ends on one day collapses to a
  // single date, as above.
  EXPECT_EQ(customRangeChipLabel(PosInvoiceDateRange{march3, march3.addDays(2)}), QStringLiteral("3 Mar – 5 Mar"));
  EXPECT_EQ(firstPickableDate(QDate(2025, 6, 15)), QDate(2020, 1, 1));
  EXPECT_EQ(lastPickableDate(QDate(2025, 12, 31)), QDate(2026, 1, 1));
}

// Trailing zeros and a bare decimal point are dropped, so 2.50 reads 2.5. An amount too small for
// the shown decimals reads 0, as 0.001 does. The long text is the exact value of the double
// nearest to 1e30, which is why its last digits are not zeros.
TEST(InvoiceBrowserTextsTest, LineQuantities) {
  struct Case {
    double quantity;
    const char* text;
  };
  // A quantity past what a 64-bit count holds is written out, not wrapped to a negative number.
  for (const Case& c : {Case{3, "3"}, Case{1.5, "1.5"}, Case{0.25, "0.25"}, Case{0.001, "0"}, Case{2.50, "2.5"},
                        Case{1e30, "1000000000000000019884624838656"}}) {
    EXPECT_EQ(formatInvoiceLineQty(c.quantity), QString::fromLatin1(c.text)) << c.quantity;
  }
}

// Moving the second argument from 0 to 1 raises the opacity by 0.35. With a first argument of 2
// both ends lie 0.12 lower, 0.23 and 0.58, so the pulse keeps its strength while the card is
// fainter.
TEST(InvoiceBrowserTextsTest, TheSkeletonPulse) {
  EXPECT_DOUBLE_EQ(PosInvoiceLinesSkeleton::cardOpacity(0, 0), 0.35);
  EXPECT_DOUBLE_EQ(PosInvoiceLinesSkeleton::cardOpacity(0, 1), 0.7);
  EXPECT_DOUBLE_EQ(PosInvoiceLinesSkeleton::cardOpacity(2, 0), 0.23);
  EXPECT_DOUBLE_EQ(PosInvoiceLinesSkeleton::cardOpacity(2, 1), 0.58);
}

TEST(CustomFieldFilterValuesTest, SettingAndClearingValues) {
  CustomFieldValueList values{{1, QStringLiteral("Dine in")}, {2, QStringLiteral("  ")}};
  EXPECT_EQ(activeCustomFieldFilterCount(values), 1);  // blanks are not counted
  // The value is trimmed before it is stored, and a field without an entry is added at the end.
  values = withCustomFieldFilterValue(values, 3, QStringLiteral("  VIP "));
  EXPECT_EQ(values.back(), (std::pair<qint64, QString>{3, QStringLiteral("VIP")}));
  values = withCustomFieldFilterValue(values, 1, QStringLiteral("   "));  // blanks remove the field's value
  // Just the named field is touched: the blank entry of field 2 stays, although it is not counted
  // as active. Passing nullopt, as below, removes an entry just as blank text does.
  EXPECT_EQ(values, (CustomFieldValueList{{2, QStringLiteral("  ")}, {3, QStringLiteral("VIP")}}));
  values = withCustomFieldFilterValue(values, 3, std::nullopt);
  EXPECT_EQ(values, (CustomFieldValueList{{2, QStringLiteral("  ")}}));
}

// A width of 599 is still compact and 600 is not, which changes the size from 560 by 760 to 600 by
// 620. In the classic form the last flag widens the dialog from 860 to 1180 at the same height. A
// window too small for that bounds it: 1000 by 600 leaves 952 by 536, which is 48 and 64 less.
TEST(TransactionsDialogSizeTest, TheModernDialogTurnsCompactBelow600) {
  EXPECT_EQ(posTransactionsDialogSize({599, 800}, true, false), QSize(560, 760));
  EXPECT_EQ(posTransactionsDialogSize({400, 300}, true, true), QSize(384, 280));
  EXPECT_EQ(posTransactionsDialogSize({600, 800}, true, false), QSize(600, 620));
  EXPECT_EQ(posTransactionsDialogSize({1400, 900}, true, true), QSize(1180, 620));
  EXPECT_EQ(posTransactionsDialogSize({1400, 900}, false, false), QSize(860, 640));
  EXPECT_EQ(posTransactionsDialogSize({1400, 900}, false, true), QSize(1180, 640));
  EXPECT_EQ(posTransactionsDialogSize({1000, 600}, false, true), QSize(952, 536));
}

}  // namespace
}  // namespace orvo
