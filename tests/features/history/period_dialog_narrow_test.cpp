// The period dialog in a phone-wide window and two desktop ones: both calendars' month titles show whole
// and every day of the month lies inside its calendar, every month, in both languages.
#include <QLabel>
#include <tuple>
#include <QToolButton>

#include "features/history/widgets/sales_history_period_dialog.h"
#include "features/history/widgets/sales_history_toolbar.h"
#include "history_ui_fixture.h"

namespace orvo::test {
namespace {

// The parameter is language, window width and window height. The fixture is already a gtest test
// class, so only the parameter interface is added to it.
class PeriodDialogNarrowTest : public HistoryUiFixture,
                               public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

TEST_P(PeriodDialogNarrowTest, EveryMonthTitleAndEveryDayShowWhole) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  SalesHistoryScreen* history = openSalesHistory(language, size);
  // The first load has to finish before the click, so that its result doesn't change the page
  // under the open dialog.
  ORVO_WAIT_TRUE(!container().read(salesHistoryProvider).loadingInvoices);
  click(history->toolbar()->periodButton());
  ORVO_WAIT_TRUE(shown<SalesHistoryPeriodDialog>() != nullptr);
  SalesHistoryPeriodDialog* dialog = shown<SalesHistoryPeriodDialog>();
  // Everything below measures positions, which are only final once the window has stopped moving.
  ASSERT_TRUE(waitUntilStill(window_.get()));
  // From the month shown through a whole year, so every month's name is tried.
  for (int month = 0; month < 12; ++month) {
    for (const char* name : {"salesHistoryPeriodStart", "salesHistoryPeriodEnd"}) {
      auto* title = dialog->findChild<QLabel*>(QLatin1String(name) + QStringLiteral("Month"));
      auto* previous = dialog->findChild<QToolButton*>(QLatin1String(name) + QStringLiteral("Previous"));
      auto* next = dialog->findChild<QToolButton*>(QLatin1String(name) + QStringLiteral("Next"));
      // Ends the test if a name no longer matches, since all three pointers are used below.
      ASSERT_TRUE(title && previous && next) << name;
      settle();
      // Measures the title as the label draws it. Without the wrap flag a title on two lines would
      // be measured as one long line and seem too wide.
      const int flags = int(title->alignment()) | (title->wordWrap() ? int(Qt::TextWordWrap) : 0);
      const QRect text = title->fontMetrics().boundingRect(title->contentsRect(), flags, title->text());
      EXPECT_TRUE(title->contentsRect().contains(text))
          << name << ' ' << title->text().toStdString() << ": " << text.width() << "x" << text.height() << " in "
          << title->contentsRect().width() << "x" << title->contentsRect().height();
      // The arrows stay beside the title, inside the calendar's panel.
      const QRect panel = title->parentWidget()->rect();
      for (const QToolButton* arrow : {previous, next}) {
        // The arrow's corner is moved into the panel's coordinates first, as the two rectangles
        // can only be compared there.
        EXPECT_TRUE(panel.contains(QRect(arrow->mapTo(title->parentWidget(), QPoint(0, 0)), arrow->size()))) << name;
      }
    }
    for (const SalesHistoryMonthCalendar* calendar : {dialog->startCalendar(), dialog->endCalendar()}) {
      const QRect panel = calendar->parentWidget()->rect();
      const QDate first = calendar->month();
      for (int day = 1; day <= first.daysInMonth(); ++day) {
        // The month is given by its first day, so day 1 adds nothing and day 31 adds 30.
        const QRect cell = calendar->dayRect(first.addDays(day - 1));
        EXPECT_TRUE(calendar->rect().contains(cell)) << first.toString(Qt::ISODate).toStdString() << " day " << day;
        // Lying inside the calendar isn't enough: a calendar larger than its panel would still
        // have its outer days cut off.
        EXPECT_TRUE(panel.contains(QRect(calendar->mapTo(calendar->parentWidget(), cell.topLeft()), cell.size())))
            << first.toString(Qt::ISODate).toStdString() << " day " << day << " is cut by its panel";
      }
    }
    // One picture per language and width is enough, so only the first month is saved.
    if (month == 0) saveWindowPicture(QStringLiteral("history/period_%1_%2").arg(language).arg(size.width()));
    // Both calendars move on together, so each of them shows all twelve month names in the course
    // of the loop.
    dialog->moveStartMonth(1);
    dialog->moveEndMonth(1);
  }
  click(shown<QWidget>(QStringLiteral("salesHistoryPeriodCancel")));
  ORVO_WAIT_TRUE(shown<SalesHistoryPeriodDialog>() == nullptr);
}

// Each language runs in all three window sizes, six runs in all; Arabic tries the mirrored layout
// as well as other month names.
INSTANTIATE_TEST_SUITE_P(LanguagesAndWidths, PeriodDialogNarrowTest,
                         ::testing::Values(std::make_tuple("en", 420, 860), std::make_tuple("ar", 420, 860),
                                           std::make_tuple("en", 1024, 600), std::make_tuple("ar", 1024, 600),
                                           std::make_tuple("en", 1366, 768), std::make_tuple("ar", 1366, 768)));

}  // namespace
}  // namespace orvo::test
