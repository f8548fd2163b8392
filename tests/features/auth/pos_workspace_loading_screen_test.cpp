/*
 * Checks the screen shown while the workspace loads, both as a plain message with a spinner and as
 * a progress view that follows the bootstrap provider. No real bootstrap is run here: the tests
 * put states straight into the provider's notifier and let the event loop deliver them. They then
 * read the heading, line, counter, percentage, track and retry button by object name.
 */
#include "features/auth/screens/pos_workspace_loading_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "features/pos/providers/pos_workspace_bootstrap_provider.h"
#include "platform/l10n/translation_loader.h"
#include "support/shell_container.h"
#include "support/program_setup.h"

namespace orvo {
namespace {

using Phase = PosWorkspaceBootstrapPhase;

class PosWorkspaceLoadingScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::useShippedTranslations();
    shell_.start();
  }
  void TearDown() override {
    window_.reset();
    shell_.stop();
  }

  // A new call deletes the earlier window and its screen. The retry action is optional, and an
  // empty function means that the screen offers no retry.
  PosWorkspaceLoadingScreen* open(const QString& message, bool progress, std::function<void()> retry = {}) {
    window_ = std::make_unique<QWidget>();
    window_->resize(1024, 700);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen_ = new PosWorkspaceLoadingScreen(shell_.container(), message, progress, std::move(retry), window_.get());
    layout->addWidget(screen_);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return screen_;
  }
  // The title is the same in every state, so a test can tell whether the line shows the title or
  // the error. Events are processed before returning, so that callers can read the labels straight
  // away.
  void setBootstrap(Phase phase, int step, std::optional<QString> error = std::nullopt) {
    PosWorkspaceBootstrapState state;
    state.phase = phase;
    state.step = step;
    state.title = QStringLiteral("Loading categories…");
    state.error = std::move(error);
    shell_.container().notifier(posWorkspaceBootstrapProvider).setState(state);
    QCoreApplication::processEvents();
  }
  QString text(const char* name) const {
    auto* label = screen_->findChild<QLabel*>(QLatin1String(name));
    // A missing label gives a text that no expectation uses, so the comparison fails with a
    // readable message instead of a crash.
    return label ? label->text() : QStringLiteral("<none>");
  }
  // Null when the screen has no such button, which the test without a retry action allows for.
  QPushButton* retryButton() const { return screen_->findChild<QPushButton*>(QStringLiteral("loadingRetry")); }

  test::ShellContainer shell_;
  std::unique_ptr<QWidget> window_;
  PosWorkspaceLoadingScreen* screen_ = nullptr;
};

TEST_F(PosWorkspaceLoadingScreenTest, WithoutProgressTheMessageShowsTwiceOverASpinner) {
  open(QStringLiteral("Loading workspace…"), false);
  EXPECT_EQ(text("loadingHeading"), QStringLiteral("Loading workspace…"));
  EXPECT_EQ(text("loadingLine"), QStringLiteral("Loading workspace…"));
  EXPECT_NE(screen_->findChild<QWidget*>(QStringLiteral("loadingSpinner")), nullptr);
  EXPECT_EQ(screen_->findChild<ProgressTrack*>(), nullptr);
}

TEST_F(PosWorkspaceLoadingScreenTest, ProgressFollowsTheBootstrap) {
  struct Case {
    Phase phase;
    int step;
    std::optional<QString> error;
    QString line, counter, percent;
    double share;
  };
  // Percentages are rounded to the nearest whole number: 4 / 9 is 44.4 and shows 44%, 6 / 9 is
  // 66.7 and shows 67%. At step 0 the track still shows a share of 0.04 while the text says 0%. A
  // failure without an error text keeps the title on the line.
  const Case cases[] = {
      {Phase::running, 0, std::nullopt, QStringLiteral("Loading categories…"), QStringLiteral("0 / 9"), QStringLiteral("0%"), 0.04},
      {Phase::running, 4, std::nullopt, QStringLiteral("Loading categories…"), QStringLiteral("4 / 9"), QStringLiteral("44%"), 4.0 / 9},
      {Phase::running, 9, std::nullopt, QStringLiteral("Loading categories…"), QStringLiteral("9 / 9"), QStringLiteral("100%"), 1.0},
      {Phase::failed, 6, QStringLiteral("Workspace not ready"), QStringLiteral("Workspace not ready"), QStringLiteral("6 / 9"),
       QStringLiteral("67%"), 6.0 / 9},
      {Phase::failed, 2, std::nullopt, QStringLiteral("Loading categories…"), QStringLiteral("2 / 9"), QStringLiteral("22%"), 2.0 / 9},
  };
  int retries = 0;
  open(QStringLiteral("Loading POS data…"), true, [&retries] { ++retries; });
  EXPECT_EQ(text("loadingHeading"), QStringLiteral("Preparing POS"));
  // One screen goes through all the states, so the running and failed cases also check that it
  // updates in place.
  for (const Case& c : cases) {
    setBootstrap(c.phase, c.step, c.error);
    EXPECT_EQ(text("loadingLine"), c.line) << c.step;
    EXPECT_EQ(text("loadingStepCounter"), c.counter) << c.step;
    EXPECT_EQ(text("loadingPercent"), c.percent) << c.step;
    EXPECT_NEAR(screen_->findChild<ProgressTrack*>()->shownShare(), c.share, 1e-9) << c.step;
    EXPECT_EQ(retryButton()->isVisible(), c.phase == Phase::failed) << c.step;
  }
  // The last case is a failure, so the button is visible here and can take the click.
  QTest::mouseClick(retryButton(), Qt::LeftButton);
  EXPECT_EQ(retries, 1);
}

TEST_F(PosWorkspaceLoadingScreenTest, AFailureWithoutARetryActionOffersNoButton) {
  open(QStringLiteral("Loading POS data…"), true);
  setBootstrap(Phase::failed, 3, QStringLiteral("Workspace not ready"));
  EXPECT_EQ(text("loadingLine"), QStringLiteral("Workspace not ready"));
  // Either no button or a hidden one is accepted.
  EXPECT_FALSE(retryButton() && retryButton()->isVisible());
}

// The step counter and the percentage read whole at every step, in both languages and at the till's
// window sizes: "11%" is never clipped.
TEST_F(PosWorkspaceLoadingScreenTest, TheCounterAndPercentageReadWholeAtEveryStep) {
  for (const char* language : {"en", "ar"}) {
    for (const QSize size : {QSize(1366, 768), QSize(1024, 600), QSize(420, 860)}) {
      SCOPED_TRACE(testing::Message() << language << " " << size.width());
      TranslationLoader::instance().setLanguage(QString::fromLatin1(language));
      open(QStringLiteral("Loading workspace…"), true);
      // Direction and size change after the window is shown, so the labels have to be laid out
      // again for each combination.
      window_->setLayoutDirection(QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
      window_->resize(size);
      // The last step is included, since 100% is the widest percentage.
      for (int step = 0; step <= PosWorkspaceBootstrapState::kTotalSteps; ++step) {
        setBootstrap(Phase::running, step);
        // A longer text only posts a layout request. It is delivered here so that the labels are
        // measured at their new size, not at that of the previous step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        for (const char* name : {"loadingPercent", "loadingStepCounter"}) {
          auto* label = screen_->findChild<QLabel*>(QLatin1String(name));
          ASSERT_NE(label, nullptr);
          // The room inside the label must be at least the width of its text in the label's own
          // font.
          EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
              << name << " \"" << label->text().toStdString() << "\" in " << label->width();
          EXPECT_GE(label->height(), label->fontMetrics().height()) << name;
          // The visible region shrinks when a parent cuts the label off, which the label's own
          // size would not reveal.
          EXPECT_EQ(label->visibleRegion().boundingRect(), label->rect()) << name << " " << label->text().toStdString();
        }
      }
    }
  }
  // The loader is shared by the whole program, so the language is put back for the tests that
  // follow.
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace orvo
