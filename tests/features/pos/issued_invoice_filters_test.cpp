// The issued-invoice filters: the dates and searches sent with the list request, and the type and status
// tested on each loaded invoice; and the one parser of the selling layout's stored name.
#include <gtest/gtest.h>

#include "core/models/pos_issued_invoice_filters.h"
#include "core/settings/models/pos_screen_layout.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/scoped_time_zone.h"

namespace orvo {
namespace {

// The local date and the UTC date differ at the chosen moment, so a preset computed in UTC would
// give 28 February as today and fail.
TEST(PosIssuedInvoiceFiltersTest, DatePresetsByTheLocalCalendar) {
  const test::ScopedTimeZone riyadh("Asia/Riyadh");
  FakeClock clock(QDateTime::fromString(QStringLiteral("2025-02-28T22:30:00Z"), Qt::ISODate));  // 1 March, 01:30
  // Declared after the clock it points the program to, so it is destroyed first and the override
  // never outlives the clock.
  const ScopedClockOverride useClock(clock);
  // The last seven days include today: 23 February to 1 March is seven dates, across the end of a
  // 28-day month. A custom preset without a range sends no dates, and one with a range sends just
  // the dates, dropping the times of day.
  const struct {
    PosInvoiceDatePreset preset;
    std::optional<PosInvoiceDateRange> custom;
    std::optional<QString> from;
    std::optional<QString> to;
  } cases[] = {
      {PosInvoiceDatePreset::all, std::nullopt, std::nullopt, std::nullopt},
      {PosInvoiceDatePreset::today, std::nullopt, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-01")},
      {PosInvoiceDatePreset::yesterday, std::nullopt, QStringLiteral("2025-02-28"), QStringLiteral("2025-02-28")},
      {PosInvoiceDatePreset::last7, std::nullopt, QStringLiteral("2025-02-23"), QStringLiteral("2025-03-01")},
      {PosInvoiceDatePreset::custom, std::nullopt, std::nullopt, std::nullopt},
      {PosInvoiceDatePreset::custom,
       PosInvoiceDateRange{QDateTime(QDate(2024, 12, 30), QTime(18, 45)), QDateTime(QDate(2025, 1, 2), QTime(9, 0))},
       QStringLiteral("2024-12-30"), QStringLiteral("2025-01-02")},
  };
  for (const auto& c : cases) {
    PosIssuedInvoiceFilters filters;
    filters = filters.copyWith({.datePreset = c.preset, .customRange = c.custom});
    EXPECT_EQ(filters.apiFromDate(), c.from) << static_cast<int>(c.preset);
    EXPECT_EQ(filters.apiToDate(), c.to) << static_cast<int>(c.preset);
    // No search text is set in these rows, so the dates alone decide whether the back end has to
    // be asked.
    EXPECT_EQ(filters.usesApiQuery(), c.from.has_value());
  }
  // Clearing wins over a range given in the same call.
  const PosIssuedInvoiceFilters cleared =
      PosIssuedInvoiceFilters{}.copyWith({.datePreset = PosInvoiceDatePreset::custom,
                                          .customRange = PosInvoiceDateRange{clock.now(), clock.now()},
                                          .clearCustomRange = true});
  EXPECT_EQ(cleared.customRange, std::nullopt);
}

// Next to a daylight-saving change a day is not 86,400 seconds long: yesterday and the last seven days
// are counted in calendar days.
TEST(PosIssuedInvoiceFiltersTest, DatePresetsCountCalendarDaysAcrossDaylightSaving) {
  // The zone must be one with daylight saving; in Riyadh, used above, each of these days has 24
  // hours and the test would prove nothing.
  const test::ScopedTimeZone berlin("Europe/Berlin");
  // Taking 86,400 seconds from midnight of 31 March lands on 23:00 of 29 March, since 30 March had
  // only 23 hours; the expected yesterday is 30 March. The week starts six calendar days before
  // today, so 31 March gives 25 March.
  const struct {
    const char* now;  // UTC
    const char* yesterday;
    const char* weekStart;
    const char* today;
  } cases[] = {
      // Monday 31 March 2025, 10:00: the clocks went forward on Sunday.
      {"2025-03-31T08:00:00Z", "2025-03-30", "2025-03-25", "2025-03-31"},
      // Monday 27 October 2025, 00:30: the clocks went back on Sunday.
      {"2025-10-26T23:30:00Z", "2025-10-26", "2025-10-21", "2025-10-27"},
      // A week after the spring change: the seven days reach back across it.
      {"2025-04-05T10:00:00Z", "2025-04-04", "2025-03-30", "2025-04-05"},
  };
  for (const auto& c : cases) {
    FakeClock clock(QDateTime::fromString(QString::fromLatin1(c.now), Qt::ISODate));
    // The override ends with each pass, before the clock of that pass goes away, so no row sees
    // the time of another.
    const ScopedClockOverride useClock(clock);
    const PosIssuedInvoiceFilters yesterday = PosIssuedInvoiceFilters{}.copyWith({.datePreset = PosInvoiceDatePreset::yesterday});
    EXPECT_EQ(yesterday.apiFromDate(), QString::fromLatin1(c.yesterday)) << c.now;
    EXPECT_EQ(yesterday.apiToDate(), QString::fromLatin1(c.yesterday)) << c.now;
    // The end of the week is checked against today, not yesterday: the current day belongs to the
    // range.
    const PosIssuedInvoiceFilters week = PosIssuedInvoiceFilters{}.copyWith({.datePreset = PosInvoiceDatePreset::last7});
    EXPECT_EQ(week.apiFromDate(), QString::fromLatin1(c.weekStart)) << c.now;
    EXPECT_EQ(week.apiToDate(), QString::fromLatin1(c.today)) << c.now;
  }
}

// A search counts only when it holds something besides spaces, and one search is enough to make
// the filters use the back end, even without dates.
TEST(PosIssuedInvoiceFiltersTest, SearchesSentToTheBackEnd) {
  const PosIssuedInvoiceFilters none;
  EXPECT_FALSE(none.hasApiSearch());
  EXPECT_FALSE(none.usesApiQuery());
  EXPECT_FALSE(none.copyWith({.customerName = QStringLiteral("   ")}).hasApiSearch());
  EXPECT_FALSE(none.copyWith({.customFieldValues = CustomFieldValueList{{2, QStringLiteral("  ")}}}).hasApiSearch());
  EXPECT_TRUE(none.copyWith({.irn = QStringLiteral("1002")}).usesApiQuery());
  // The field with id 0 is dropped although it has a text. The other keeps its spaces: trimming
  // serves to tell whether a value is blank and does not change what is sent.
  const PosIssuedInvoiceFilters fields =
      none.copyWith({.customFieldValues = CustomFieldValueList{{2, QStringLiteral(" North ")}, {0, QStringLiteral("x")}}});
  EXPECT_TRUE(fields.hasApiSearch());
  EXPECT_EQ(fields.apiCustomFields(), (QList<InvoiceCustomFieldFilter>{{2, QStringLiteral(" North ")}}));
}

// Type and status are tested apart, each with the other left at "all", so a wrong answer points to
// one of the two.
TEST(PosIssuedInvoiceFiltersTest, TypeAndStatusOfEachInvoice) {
  // The records share one id because the cases differ only in their raw JSON.
  const auto invoice = [](Json raw) { return InvoiceRecord{QStringLiteral("1"), std::move(raw)}; };
  // "close" here and "paid" below both count as paid, and "B2C" counts as simplified. The type may
  // stand under "type" or "invoice_type", with other case and outer spaces, as the next record
  // shows.
  const InvoiceRecord b2c = invoice({{"type", "B2C"}, {"payment_status", "close"}});
  const InvoiceRecord standard = invoice({{"invoice_type", " Standard Tax Invoice "}, {"payment_status", "open"}});
  const InvoiceRecord simplifiedTax = invoice({{"type", "simplified-tax-invoice"}, {"payment_status", "paid"}});
  const InvoiceRecord creditNote = invoice({{"type", "credit-note"}, {"payment_status", "open"}});
  // Cancellation overrides payment: this invoice is closed, yet it appears under cancelled and not
  // under paid.
  const InvoiceRecord cancelledPaid = invoice({{"type", "tax-invoice"}, {"payment_status", "close"}, {"status", "cancelled"}});
  // The credit note is neither simplified nor tax, so it shows up only when the type is "all"; its
  // open payment still makes it unpaid.
  const struct {
    PosInvoiceTypeFilter type;
    PosInvoiceStatusFilter status;
    std::vector<bool> matches;  // b2c, standard, simplifiedTax, creditNote, cancelledPaid
  } cases[] = {
      {PosInvoiceTypeFilter::all, PosInvoiceStatusFilter::all, {true, true, true, true, true}},
      {PosInvoiceTypeFilter::simplified, PosInvoiceStatusFilter::all, {true, false, true, false, false}},
      {PosInvoiceTypeFilter::tax, PosInvoiceStatusFilter::all, {false, true, false, false, true}},
      {PosInvoiceTypeFilter::all, PosInvoiceStatusFilter::paid, {true, false, true, false, false}},
      {PosInvoiceTypeFilter::all, PosInvoiceStatusFilter::unpaid, {false, true, false, true, false}},
      {PosInvoiceTypeFilter::all, PosInvoiceStatusFilter::cancelled, {false, false, false, false, true}},
  };
  for (const auto& c : cases) {
    const PosIssuedInvoiceFilters filters = PosIssuedInvoiceFilters{}.copyWith({.type = c.type, .status = c.status});
    // The order must stay that of the expected flags in the table, since the two lists are
    // compared position by position.
    const std::vector<bool> got = {filters.matches(b2c), filters.matches(standard), filters.matches(simplifiedTax),
                                   filters.matches(creditNote), filters.matches(cancelledPaid)};
    EXPECT_EQ(got, c.matches) << static_cast<int>(c.type) << "/" << static_cast<int>(c.status);
  }
  // Dates and searches are the back end's: an invoice of another customer still matches here.
  EXPECT_TRUE(PosIssuedInvoiceFilters{}.copyWith({.customerName = QStringLiteral("Sara")}).matches(standard));
}

TEST(PosScreenLayoutTest, OneParserForEveryStoredName) {
  // Case, outer spaces and the separator do not matter for the gas station layout. An unknown name
  // such as "list" falls back to visual, as do an empty and a missing one, so a bad setting still
  // yields a usable layout.
  const struct {
    std::optional<QString> text;
    PosScreenLayout layout;
    const char* stored;
  } cases[] = {
      {QStringLiteral(" Gas-Station "), PosScreenLayout::gasStation, "gas_station"},
      {QStringLiteral("GASSTATION"), PosScreenLayout::gasStation, "gas_station"},
      {QStringLiteral("Mobile"), PosScreenLayout::mobile, "mobile"},
      {QStringLiteral("modern"), PosScreenLayout::modern, "modern"},
      {QStringLiteral("list"), PosScreenLayout::visual, "visual"},
      {QString(), PosScreenLayout::visual, "visual"},
      {std::nullopt, PosScreenLayout::visual, "visual"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parsePosScreenLayout(c.text), c.layout);
    // Normalizing gives one spelling per layout: " Gas-Station " and "GASSTATION" both end as
    // "gas_station".
    EXPECT_EQ(normalizePosScreenLayout(c.text), QLatin1String(c.stored));
  }
}

}  // namespace
}  // namespace orvo
