#include "features/auth/screens/layout_selection_screen.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_toast.h"
#include "support/shell_container.h"
#include "support/program_setup.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

class LayoutSelectionScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::useShippedTranslations();
    shell_.start();
    QObject::connect(shell_.prefs().get(), &PreferenceStore::valueChanged, [this](const QString& key) {
      if (key == QLatin1String("app_settings_v1")) ++writes_;
    });
  }
  void TearDown() override {
    PosToast::dismissCurrent();
    window_.reset();
    shell_.stop();
  }

  LayoutSelectionScreen* open(int width) {
    window_ = std::make_unique<QWidget>();
    window_->resize(width, 800);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new LayoutSelectionScreen(shell_.container(), window_.get());
    layout->addWidget(screen);
    new OverlayHost(window_.get());
    // The screen picks its suggestion on the turn after its first frame; a call this one queues on that
    // turn runs after it.
    const auto suggested = std::make_shared<bool>(false);
    afterFirstFrame(screen, [screen, suggested] { postToEventLoop(screen, [suggested] { *suggested = true; }); });
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_TRUE(QTest::qWaitFor([&suggested] { return *suggested; }, 15000)) << "the first frame's selection";
    return screen;
  }
  QList<LayoutOptionCard*> cards(LayoutSelectionScreen* screen) { return screen->findChildren<LayoutOptionCard*>(); }
  LayoutOptionCard* card(LayoutSelectionScreen* screen, PosScreenLayout layout) {
    for (LayoutOptionCard* c : cards(screen)) {
      if (c->option().layout == layout) return c;
    }
    return nullptr;
  }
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
  for (const Case& c : {Case{700, PosScreenLayout::mobile, true}, Case{1280, PosScreenLayout::modern, false}}) {
    LayoutSelectionScreen* screen = open(c.width);
    EXPECT_EQ(screen->selected(), c.suggested) << c.width;
    EXPECT_TRUE(card(screen, c.suggested)->isSelected()) << c.width;
    const auto all = cards(screen);
    ASSERT_EQ(all.size(), 4);
    const QPoint first = all[0]->mapTo(screen, QPoint(0, 0));
    const QPoint second = all[1]->mapTo(screen, QPoint(0, 0));
    if (c.stacked) {
      EXPECT_EQ(first.x(), second.x()) << c.width;
      EXPECT_GT(second.y(), first.y()) << c.width;
    } else {
      EXPECT_EQ(first.y(), second.y()) << c.width;
      EXPECT_EQ(all[0]->width(), 228) << c.width;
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
  screen->continueWithSelection();
  screen->continueWithSelection();  // a second press while saving does nothing
  ORVO_WAIT_TRUE(!screen->isSaving());
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(settings().layout, QStringLiteral("gas_station"));
  EXPECT_TRUE(settings().layoutSelected);
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(LayoutSelectionScreenTest, AFailedSaveShowsTheToastAndKeepsTheChoice) {
  LayoutSelectionScreen* screen = open(1280);
  screen->select(PosScreenLayout::visual);
  shell_.switchablePrefs().failWrites(true);
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("layoutContinue")), Qt::LeftButton);
  ORVO_WAIT_TRUE(!screen->isSaving());
  shell_.switchablePrefs().failWrites(false);
  ASSERT_NE(PosToast::current(), nullptr);
  EXPECT_EQ(PosToast::current()->message(), tr(QStringLiteral("pos.onboarding.layout.save_failed")));
  EXPECT_EQ(PosToast::current()->background(), QColor(0xD9, 0x53, 0x4F));
  EXPECT_FALSE(settings().layoutSelected);
  EXPECT_EQ(screen->selected(), PosScreenLayout::visual);
  EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("layoutContinue"))->isEnabled());
}

}  // namespace
}  // namespace orvo
