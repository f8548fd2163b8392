// The session block of the small headers and its running time on the clock, and the session info card:
// which cells it shows, its opening time and its columns.
#include <gtest/gtest.h>

#include <QTextLayout>

#include <QLabel>
#include <QPushButton>

#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/session_ui/pos_session_info_details_card.h"
#include "features/pos/session_ui/pos_session_nav_section.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/tappable_frame.h"
#include "support/program_setup.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;

const QDateTime kStart = QDateTime::fromString(QStringLiteral("2025-03-07T09:00:00Z"), Qt::ISODate);

PosSessionInfo openInfo(std::optional<QDateTime> openedAt = kStart) {
  PosSessionInfo info;
  info.hasTerminal = true;
  info.isOpen = true;
  info.openedAt = openedAt;
  info.registerName = QStringLiteral("Front Counter");
  info.cashier = QStringLiteral("Amal");
  info.shift = QStringLiteral("Morning");
  info.terminalId = 1;
  info.cashierSessionId = 8;
  return info;
}

TEST(PosSessionNavSection, TheRunningTimeFollowsTheClockWhileASessionIsOpen) {
  test::useShippedTranslations();
  FakeClock clock(kStart.addSecs(3 * 3600 + 7 * 60));
  const ScopedClockOverride useClock(clock);
  int summaries = 0;
  int opens = 0;
  PosSessionNavSection block(false, [&] { ++summaries; }, [&] { ++opens; });

  PosSessionInfo closed;
  closed.hasTerminal = true;
  block.setState(closed, false);
  EXPECT_FALSE(block.hasDurationTimer());
  EXPECT_EQ(clock.nextTimerIn(), std::nullopt);

  block.setState(openInfo(), false);
  EXPECT_EQ(block.durationText(), QStringLiteral("3h 7m"));
  EXPECT_EQ(clock.nextTimerIn(), 30s);
  clock.advance(20s);
  // The same open flag and opening time keep the timer as it runs; a new cashier changes nothing else.
  PosSessionInfo sameTiming = openInfo();
  sameTiming.cashier = QStringLiteral("Noura");
  block.setState(sameTiming, false);
  EXPECT_EQ(clock.nextTimerIn(), 10s);
  clock.advance(10s + 60s);
  EXPECT_EQ(block.durationText(), QStringLiteral("3h 8m"));
  // Another opening time starts it afresh.
  block.setState(openInfo(kStart.addSecs(60)), false);
  EXPECT_EQ(clock.nextTimerIn(), 30s);

  block.setState(closed, false);
  EXPECT_FALSE(block.hasDurationTimer());
  EXPECT_EQ(clock.nextTimerIn(), std::nullopt);

  // Without an opening time: "—" and no timer; an opening time ahead: "0h 0m".
  block.setState(openInfo(std::nullopt), false);
  EXPECT_EQ(block.durationText(), QStringLiteral("—"));
  EXPECT_FALSE(block.hasDurationTimer());
  block.setState(openInfo(clock.now().addSecs(600)), false);
  EXPECT_EQ(block.durationText(), QStringLiteral("0h 0m"));
  // In Arabic the units are Arabic too.
  TranslationLoader::instance().setLanguage(QStringLiteral("ar"));
  block.setState(openInfo(), false);
  EXPECT_EQ(block.durationText(), QStringLiteral("3 س 8 د"));
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  block.setState(openInfo(clock.now().addSecs(600)), false);

  // What a tap runs.
  block.findChild<QWidget*>(QStringLiteral("sessionNavInfo"))->show();
  Q_EMIT static_cast<TappableFrame*>(block.findChild<QWidget*>(QStringLiteral("sessionNavInfo")))->tapped();
  block.setState(closed, false);
  block.findChild<QPushButton*>(QStringLiteral("sessionNavOpen"))->click();
  EXPECT_EQ(summaries, 1);
  EXPECT_EQ(opens, 1);
}

TEST(PosSessionNavSection, TheOpenButtonsLabel) {
  EXPECT_EQ(PosSessionNavSection::openButtonLabel(QString(28, u'x')), QString(28, u'x'));
  EXPECT_EQ(PosSessionNavSection::openButtonLabel(QString(29, u'x')), tr(QStringLiteral("pos.session.open_action")));
  PosSessionNavSection block(true, nullptr, nullptr);
  PosSessionInfo noTerminal;
  block.setState(noTerminal, false);
  EXPECT_EQ(block.findChild<QPushButton*>(QStringLiteral("sessionNavOpen"))->text(),
            PosSessionNavSection::openButtonLabel(tr(QStringLiteral("pos.session.no_terminal_hint"))));
}

TEST(PosSessionInfoDetailsCard, TheCellsOfASession) {
  const struct {
    const char* name;
    PosSessionInfo info;
    QStringList keys;
  } cases[] = {
      {"closed", PosSessionInfo{.hasTerminal = true},
       {"pos.session.reg", "pos.session.cashier", "pos.session.info_status"}},
      {"open", openInfo(),
       {"pos.session.reg", "pos.session.cashier", "pos.session.info_status", "pos.session.shift",
        "pos.session.info_opened_at", "pos.session.info_duration"}},
      {"open with the shift unknown", [] {
         PosSessionInfo info = openInfo();
         info.shift = QStringLiteral(" — ");
         return info;
       }(),
       {"pos.session.reg", "pos.session.cashier", "pos.session.info_status", "pos.session.info_opened_at",
        "pos.session.info_duration"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PosSessionInfoDetailsCard card(c.info, false);
    EXPECT_EQ(card.cellKeys(), c.keys);
  }
  PosSessionInfoDetailsCard checking(openInfo(), true);
  EXPECT_EQ(checking.valueOf(QStringLiteral("pos.session.info_status")), tr(QStringLiteral("pos.session.checking")));
  PosSessionInfoDetailsCard withoutTime(openInfo(std::nullopt), false);
  EXPECT_EQ(withoutTime.valueOf(QStringLiteral("pos.session.info_opened_at")), QStringLiteral("—"));
  EXPECT_EQ(posSessionOpenedAtLabel(std::nullopt), QStringLiteral("—"));
  EXPECT_TRUE(posSessionOpenedAtLabel(kStart).contains(QStringLiteral(" · ")));
}

// The opening time reads from its day to its minute in either screen: in the Arabic screen the day's number
// must not be moved to the far end of the line.
TEST(PosSessionInfoDetailsCard, TheOpeningTimeReadsInItsOwnOrder) {
  const QString text = posSessionOpenedAtLabel(kStart);
  const QString day = QString::number(kStart.toLocalTime().date().day());
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    const int first = static_cast<int>(text.indexOf(day));
    const int last = static_cast<int>(text.size());
    ASSERT_GE(first, 0);
    // The day is drawn left of the time's last figure, as in "16 Dec 2026 · 16:06".
    EXPECT_LT(line.cursorToX(first), line.cursorToX(last - 1));
  }
}

TEST(PosSessionInfoDetailsCard, TwoOrThreeCellsARow) {
  PosSessionInfoDetailsCard card(openInfo(), false);
  card.show();
  for (const auto& [width, columns] : {std::pair{519, 2}, std::pair{520, 3}, std::pair{300, 2}, std::pair{900, 3}}) {
    card.resize(width, 200);
    EXPECT_EQ(card.columns(), columns) << width;
  }
}

}  // namespace
}  // namespace orvo::test
