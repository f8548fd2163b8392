// The period dialog's choices without a window: start and end keep their order, month moves roll over the
// year and leave the chosen days, presets count from today on the process clock, and the day grid starts
// on Sunday.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>

#include "features/history/widgets/sales_history_period_dialog.h"
#include "platform/async/fake_clock.h"
#include "platform/l10n/translation_loader.h"
#include "platform/async/scoped_clock_override.h"
#include "support/program_setup.h"
#include "support/scoped_time_zone.h"

namespace orvo {
namespace {

// These tests build the dialog from a date range, a null second argument and a width, call its
// methods directly and read the result back from chosen(), the two shown months and the child
// widgets. The window is never shown. The chosen days and the months on view are separate state:
// picking days or a preset changes the range, while moving a month changes only the view. Language
// and clock are shared by the process, so a test sets them before it builds its dialog.
TEST(PeriodDialogTest, ChoosingDaysKeepsStartBeforeEnd) {
  SalesHistoryPeriodDialog dialog({QDate(2024, 3, 5), QDate(2024, 3, 10)}, nullptr, 1280);
  // 20 March lies past the old end of 10 March, so the end is pulled along and the range becomes
  // that single day.
  dialog.selectStart(QDate(2024, 3, 20));
  EXPECT_EQ(dialog.chosen(), (HistoryDateRange{QDate(2024, 3, 20), QDate(2024, 3, 20)}));
  // The mirror case: an end of 2 March is before the start of 20 March, so the start moves back to
  // it.
  dialog.selectEnd(QDate(2024, 3, 2));
  EXPECT_EQ(dialog.chosen(), (HistoryDateRange{QDate(2024, 3, 2), QDate(2024, 3, 2)}));
  EXPECT_EQ(dialog.rangeLabel(), "02-03-2024 - 02-03-2024");
}

TEST(PeriodDialogTest, MonthMovesRollOverTheYearAndKeepTheDays) {
  SalesHistoryPeriodDialog dialog({QDate(2024, 1, 15), QDate(2024, 1, 20)}, nullptr, 1280);
  dialog.moveStartMonth(-1);
  // A shown month is held as its first day, so one step back from January 2024 gives 1 December
  // 2023, not the 15th.
  EXPECT_EQ(dialog.startMonth(), QDate(2023, 12, 1));
  EXPECT_EQ(dialog.startCalendar()->month(), QDate(2023, 12, 1));
  dialog.moveEndMonth(12);
  EXPECT_EQ(dialog.endMonth(), QDate(2025, 1, 1));
  EXPECT_EQ(dialog.chosen(), (HistoryDateRange{QDate(2024, 1, 15), QDate(2024, 1, 20)}));
}

// The calendars' month titles read in the screen's language.
TEST(PeriodDialogTest, MonthTitlesReadInTheScreensLanguage) {
  const struct {
    const char* language;
    const char* start;
    const char* end;
  } cases[] = {{"en", "March, 2024", "April, 2024"}, {"ar", "مارس، 2024", "أبريل، 2024"}};
  for (const auto& c : cases) {
    TranslationLoader::instance().setLanguage(QString::fromLatin1(c.language));
    // The range spans two months, so the calendars have different titles and swapped labels would
    // fail.
    SalesHistoryPeriodDialog dialog({QDate(2024, 3, 5), QDate(2024, 4, 10)}, nullptr, 1280);
    auto* start = dialog.findChild<QLabel*>(QStringLiteral("salesHistoryPeriodStartMonth"));
    auto* end = dialog.findChild<QLabel*>(QStringLiteral("salesHistoryPeriodEndMonth"));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(start->text(), QString::fromUtf8(c.start)) << c.language;
    EXPECT_EQ(end->text(), QString::fromUtf8(c.end)) << c.language;
  }
  // The loader is one shared instance, so English is put back for the tests that run afterwards.
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
}

// The weekday heads read in the screen's language; in Arabic no text the dialog shows has a Latin letter.
TEST(PeriodDialogTest, WeekdayHeadsAndEveryTextReadInTheScreensLanguage) {
  const struct {
    const char* language;
    const char* heads;
  } cases[] = {{"en", "Su Mo Tu We Th Fr Sa"}, {"ar", "ح ن ث ر خ ج س"}};
  // Digits and punctuation don't match, so dates and numbers may stay as they are in Arabic.
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  test::useShippedTranslations();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    TranslationLoader::instance().setLanguage(QString::fromLatin1(c.language));
    SalesHistoryPeriodDialog dialog({QDate(2024, 3, 5), QDate(2024, 4, 10)}, nullptr, 1280);
    QStringList heads;
    // Both calendars give their heads the same object name, so one search finds two runs of seven;
    // the first seven are compared as a line.
    for (const QLabel* head : dialog.findChildren<QLabel*>(QStringLiteral("salesHistoryWeekday"))) heads << head->text();
    EXPECT_EQ(heads.mid(0, 7).join(u' '), QString::fromUtf8(c.heads));
    EXPECT_EQ(heads.size(), 14);  // both calendars
    // The scan below is for Arabic alone, as English texts would fail it at once.
    if (QLatin1String(c.language) != QLatin1String("ar")) continue;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      EXPECT_FALSE(label->text().contains(latin)) << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
      EXPECT_FALSE(button->text().contains(latin)) << button->objectName().toStdString() << ": " << button->text().toStdString();
    }
  }
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
}

TEST(PeriodDialogTest, APresetMovesBothCalendarsToIt) {
  test::ScopedTimeZone zone("UTC");
  // Noon UTC on 1 March, with the zone fixed to UTC, makes today 1 March, so last month is
  // February of a leap year and ends on the 29th.
  FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
  ScopedClockOverride override(clock);
  SalesHistoryPeriodDialog dialog({QDate(2024, 3, 1), QDate(2024, 3, 1)}, nullptr, 1280);
  dialog.applyPredefined(HistoryPredefinedPeriod::lastMonth);
  EXPECT_EQ(dialog.chosen(), (HistoryDateRange{QDate(2024, 2, 1), QDate(2024, 2, 29)}));
  EXPECT_EQ(dialog.startMonth(), QDate(2024, 2, 1));
  // The end calendar moves too: it showed March before the preset and now shows February, where
  // the range ends.
  EXPECT_EQ(dialog.endMonth(), QDate(2024, 2, 1));
}

TEST(PeriodDialogTest, TheGridStartsOnSundayAndNarrowDialogsPutThePresetsBelow) {
  SalesHistoryPeriodDialog wide({QDate(2015, 2, 1), QDate(2015, 2, 1)}, nullptr, 1280);
  EXPECT_FALSE(wide.predefinedBelow());
  // February 2015 starts on a Sunday and has 28 days: no leading blank, exactly four lines.
  EXPECT_EQ(wide.startCalendar()->leadingBlanks(), 0);
  // 0 blanks and 28 days fill 28 cells, which is 4 lines of 7.
  EXPECT_EQ(wide.startCalendar()->lineCount(), 4);
  SalesHistoryPeriodDialog narrow({QDate(2024, 3, 1), QDate(2024, 3, 1)}, nullptr, 700);
  EXPECT_TRUE(narrow.predefinedBelow());
  // Counting from Sunday as 0, Friday is 5, so five cells stay empty before the 1st.
  EXPECT_EQ(narrow.startCalendar()->leadingBlanks(), 5);  // 1 March 2024 was a Friday
}

}  // namespace
}  // namespace orvo
