/*
 * Drives the layout choice screen in a shown window and checks what it suggests for a width, what
 * a tap or the Space key selects, what the continue button stores, and how a card is drawn between
 * rest and chosen. The fixture starts a shell, and open() builds the screen on its container,
 * returning once the first suggestion has been made so that it cannot overwrite a later choice.
 * Stored results are read back through the settings provider, while a counter on the preference
 * store tells one save from two.
 */
#include "features/auth/screens/layout_selection_screen.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_toast.h"
#include "support/shell_container.h"
#include "support/program_setup.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

class LayoutSelectionScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::useShippedTranslations();
    shell_.start();
    // Counts change signals for the settings key alone, so writes to other preferences do not
    // disturb the count.
    QObject::connect(shell_.prefs().get(), &PreferenceStore::valueChanged, [this](const QString& key) {
      if (key == QLatin1String("app_settings_v1")) ++writes_;
    });
  }
  // The window goes before the shell stops, because the screen inside it was built on the shell's
  // container. The translations are loaded again without an argument because a test may have
  // switched the language, which outlives the fixture.
  void TearDown() override {
    PosToast::dismissCurrent();
    window_.reset();
    shell_.stop();
    test::useShippedTranslations();
  }

  // Replaces any earlier window, which deletes the screen and cards in it; pointers from a
  // previous call must not be used afterwards. The returned screen belongs to the window.
  LayoutSelectionScreen* open(int width) {
    window_ = std::make_unique<QWidget>();
    window_->setLayoutDirection(TranslationLoader::instance().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    window_->resize(width, 800);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new LayoutSelectionScreen(shell_.container(), window_.get());
    layout->addWidget(screen);
    new OverlayHost(window_.get());
    // The screen picks its suggestion on the turn after its first frame; a call this one queues on that
    // turn runs after it.
    const auto suggested = std::make_shared<bool>(false);
    // The flag is shared and captured by value because these callbacks can still be pending if the
    // wait below times out and open() returns.
    afterFirstFrame(screen, [screen, suggested] { postToEventLoop(screen, [suggested] { *suggested = true; }); });
    window_->show();
    // EXPECT is used here because the ASSERT macros return without a value and so do not compile
    // in a function that returns a pointer.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_TRUE(QTest::qWaitFor([&suggested] { return *suggested; }, 15000)) << "the first frame's selection";
    return screen;
  }
  QList<LayoutOptionCard*> cards(LayoutSelectionScreen* screen) { return screen->findChildren<LayoutOptionCard*>(); }
  // Finds the card by the layout it offers, not by position, and gives null when no card offers
  // it.
  LayoutOptionCard* card(LayoutSelectionScreen* screen, PosScreenLayout layout) {
    for (LayoutOptionCard* c : cards(screen)) {
      if (c->option().layout == layout) return c;
    }
    return nullptr;
  }
  // Reads the provider afresh on every call, so a copy taken before a save does not hide the
  // change.
  AppSettings settings() { return shell_.container().read(appSettingsProvider); }

  test::ShellContainer shell_;
  std::unique_ptr<QWidget> window_;
  int writes_ = 0;
};

TEST_F(LayoutSelectionScreenTest, TheSuggestionAndTheArrangementFollowTheWindowWidth) {
  struct Case {
    int width;
    PosScreenLayout suggested;
    bool stacked;
  };
  // One width for each arrangement. The second pass opens a new window, so its suggestion comes
  // from a new screen and not from the first one's selection.
  for (const Case& c : {Case{700, PosScreenLayout::mobile, true}, Case{1280, PosScreenLayout::modern, false}}) {
    LayoutSelectionScreen* screen = open(c.width);
    EXPECT_EQ(screen->selected(), c.suggested) << c.width;
    EXPECT_TRUE(card(screen, c.suggested)->isSelected()) << c.width;
    const auto all = cards(screen);
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(all.size(), 4);
    // Positions are mapped to the screen because a card's own x and y are relative to its direct
    // parent. The first two cards found are taken as neighbours on the page.
    const QPoint first = all[0]->mapTo(screen, QPoint(0, 0));
    const QPoint second = all[1]->mapTo(screen, QPoint(0, 0));
    if (c.stacked) {
      EXPECT_EQ(first.x(), second.x()) << c.width;
      EXPECT_GT(second.y(), first.y()) << c.width;
    } else {
      EXPECT_EQ(first.y(), second.y()) << c.width;
      EXPECT_EQ(all[0]->width(), 228) << c.width;
      // The distance between left edges is the card width plus the gap: 228 + 12 = 240.
      EXPECT_EQ(second.x() - first.x(), 240) << c.width;
    }
  }
}

TEST_F(LayoutSelectionScreenTest, TappingACardSelectsAndTheButtonStoresOnce) {
  LayoutSelectionScreen* screen = open(1280);
  QTest::mouseClick(card(screen, PosScreenLayout::gasStation), Qt::LeftButton);
  EXPECT_EQ(screen->selected(), PosScreenLayout::gasStation);
  EXPECT_FALSE(settings().layoutSelected);  // nothing stored before the button

  auto* button = screen->findChild<QPushButton*>(QStringLiteral("layoutContinue"));
  // Both calls are made without returning to the event loop in between, so the second arrives
  // while the first save is still running. If it were not ignored, writes_ would reach 2.
  screen->continueWithSelection();
  screen->continueWithSelection();  // a second press while saving does nothing
  ORVO_WAIT_TRUE(!screen->isSaving());
  EXPECT_EQ(writes_, 1);
  // The store holds a text name, not the enum value, so this pins the spelling that a later start
  // has to read back.
  EXPECT_EQ(settings().layout, QStringLiteral("gas_station"));
  EXPECT_TRUE(settings().layoutSelected);
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(LayoutSelectionScreenTest, AFailedSaveShowsTheToastAndKeepsTheChoice) {
  LayoutSelectionScreen* screen = open(1280);
  screen->select(PosScreenLayout::visual);
  // Writes fail only from the press until the save has ended. The selection above is made earlier,
  // and the store works again before the results are read.
  shell_.switchablePrefs().failWrites(true);
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("layoutContinue")), Qt::LeftButton);
  ORVO_WAIT_TRUE(!screen->isSaving());
  shell_.switchablePrefs().failWrites(false);
  ASSERT_NE(PosToast::current(), nullptr);
  EXPECT_EQ(PosToast::current()->message(), tr(QStringLiteral("pos.onboarding.layout.save_failed")));
  EXPECT_EQ(PosToast::current()->background(), QColor(0xD9, 0x53, 0x4F));
  // A failed save must leave the stored flag unset, while the screen keeps the choice and enables
  // the button so that the user can press again.
  EXPECT_FALSE(settings().layoutSelected);
  EXPECT_EQ(screen->selected(), PosScreenLayout::visual);
  EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("layoutContinue"))->isEnabled());
}

// A tapped card becomes chosen over 180 ms (border, icon tile and shadow), while the card it replaces
// goes back to rest.
TEST_F(LayoutSelectionScreenTest, TheChoiceChangesOverTime) {
  LayoutSelectionScreen* screen = open(1280);
  LayoutOptionCard* modern = card(screen, PosScreenLayout::modern);
  LayoutOptionCard* visual = card(screen, PosScreenLayout::visual);
  // The suggested card animates to chosen as well, so the resting values are read only after its
  // share has reached 1.
  ORVO_WAIT_EQ(modern->chosenShare(), 1.0);
  const ColorTokens colours = tokensOf(modern).colors;
  const QColor accent(QStringLiteral("#00A1E4"));
  EXPECT_EQ(modern->borderWidth(), 2.0);
  EXPECT_EQ(modern->borderColour(), accent);
  EXPECT_EQ(modern->iconTile()->fill(), colours.choiceAccentSubtle);
  EXPECT_EQ(visual->borderWidth(), 1.0);
  EXPECT_EQ(visual->borderColour(), colours.border);
  EXPECT_EQ(visual->glowColour().alpha(), 0);

  QTest::mouseClick(visual, Qt::LeftButton);
  ASSERT_TRUE(visual->isSelected());
  // Not there at once: the change runs.
  EXPECT_LT(visual->chosenShare(), 1.0);
  EXPECT_LT(visual->borderWidth(), 2.0);
  // The replaced card fades out over the same period instead of dropping to rest at once.
  EXPECT_GT(modern->chosenShare(), 0.0);
  // The change held halfway, however slowly the machine got there, and read there.
  QVariantAnimation* change = visual->selectionChange();
  // Pausing works only on a running animation; had it already ended, the halfway readings below
  // would mean nothing.
  ASSERT_EQ(change->state(), QAbstractAnimation::Running);
  change->pause();
  // Setting the time updates the animated value at once, so no event loop turn is needed before
  // reading it.
  change->setCurrentTime(change->duration() / 2);
  // The range is wide because an easing curve need not give exactly 0.5 at half the time.
  EXPECT_GT(visual->chosenShare(), 0.2);
  EXPECT_LT(visual->chosenShare(), 0.8);
  EXPECT_GT(visual->borderWidth(), 1.0);
  EXPECT_LT(visual->borderWidth(), 2.0);
  EXPECT_NE(visual->borderColour(), accent);
  EXPECT_NE(visual->iconTile()->fill(), colours.choiceAccentSubtle);
  // Started before resume(), so the measured time cannot come out shorter than the animation's own
  // remainder.
  QElapsedTimer clock;
  clock.start();
  change->resume();
  ORVO_WAIT_TRUE_FOR(visual->chosenShare() == 1.0 && modern->chosenShare() == 0.0, 60000);
  // An animation never ends early: the half left takes its time.
  EXPECT_GE(clock.elapsed(), (change->duration() - change->duration() / 2) - 15);
  EXPECT_EQ(visual->borderColour(), accent);
  EXPECT_EQ(visual->iconTile()->iconColour(), accent);
  EXPECT_GT(visual->glowColour().alpha(), 0);
  EXPECT_EQ(modern->borderWidth(), 1.0);
  EXPECT_EQ(modern->borderColour(), colours.border);
  // A tapped card is chosen and shows that: no focus ring for the pointer.
  EXPECT_FALSE(visual->showsFocusRing());
}

struct FocusPlace {
  const char* language;
  int width;
};

// GoogleTest prints a parameter through this operator, so a failing case names its language and
// width instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const FocusPlace& p) { return out << p.language << ' ' << p.width; }

class LayoutCardFocus : public LayoutSelectionScreenTest, public ::testing::WithParamInterface<FocusPlace> {};

// A card reached with the keyboard shows a focus ring of its own inside its edge and keeps the border of
// a card at rest, so only the chosen card looks chosen; Space then chooses it.
TEST_P(LayoutCardFocus, AFocusedCardWearsItsOwnRingAndDoesNotLookChosen) {
  const FocusPlace& p = GetParam();
  const QString language = QString::fromLatin1(p.language);
  // The language must be set before open(), which takes the window's direction from the
  // translation loader.
  test::useShippedTranslations(language);
  LayoutSelectionScreen* screen = open(p.width);
  LayoutOptionCard* chosen = card(screen, screen->selected());
  LayoutOptionCard* other = card(screen, PosScreenLayout::gasStation);
  // The suggestion depends on the width, so this guards the premise that the gas station card is
  // not the one already chosen.
  ASSERT_NE(chosen, other);
  ORVO_WAIT_EQ(chosen->chosenShare(), 1.0);
  const ColorTokens colours = tokensOf(other).colors;

  // The focus reason matters: a card focused by keyboard shows the ring, while the clicked card in
  // the test above does not.
  other->setFocus(Qt::TabFocusReason);
  ORVO_WAIT_TRUE(other->hasFocus());
  EXPECT_TRUE(other->showsFocusRing());
  EXPECT_FALSE(other->isSelected());
  EXPECT_EQ(other->chosenShare(), 0.0);
  EXPECT_EQ(other->borderWidth(), 1.0);
  EXPECT_EQ(other->borderColour(), colours.border);
  EXPECT_EQ(other->glowColour().alpha(), 0);
  // The ring lies inside the card, apart from where a chosen border would run.
  const QRectF ring = other->focusRingRect();
  // The rectangle is the middle line of the ring's stroke, so half the stroke width is taken off
  // to get its outer edge. That edge must lie further in than the border of a chosen card.
  EXPECT_GT(ring.left() - LayoutOptionCard::kFocusRingWidth / 2, chosen->borderWidth());
  EXPECT_TRUE(QRectF(other->rect()).contains(ring));
  EXPECT_FALSE(chosen->showsFocusRing());
  test::saveWindowPicture(window_.get(), QStringLiteral("layout-choice-keyboard-focus-%1-%2").arg(language).arg(p.width));

  // Space chooses the focused card; the ring stays while the focus does.
  QTest::keyClick(other, Qt::Key_Space);
  EXPECT_TRUE(other->isSelected());
  // Both cards are awaited, since choosing one starts a change on the other too.
  ORVO_WAIT_TRUE(other->chosenShare() == 1.0 && chosen->chosenShare() == 0.0);
  EXPECT_TRUE(other->showsFocusRing());
  EXPECT_EQ(screen->selected(), PosScreenLayout::gasStation);
}

INSTANTIATE_TEST_SUITE_P(Places, LayoutCardFocus,
                         ::testing::Values(FocusPlace{"en", 420}, FocusPlace{"ar", 420}, FocusPlace{"en", 1024},
                                           FocusPlace{"ar", 1024}, FocusPlace{"en", 1366}, FocusPlace{"ar", 1366}));

}  // namespace
}  // namespace orvo
