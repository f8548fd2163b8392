/*
 * Opens modal dialogs over a blurred window and checks how each one ends and where its content
 * lies. OpenDialog starts a coroutine that awaits the dialog and stores its outcome, while the
 * test acts on the shell as a user would. The outcome arrives through the event loop, so a test
 * waits for `result` before it reads it and before the OpenDialog goes out of scope.
 */
#include "core/widgets/pos_blurred_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/widgets/overlay_window.h"
#include "platform/async/spawn.h"
#include "platform/ui/pos_blur_scrim.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using test::OverlayWindow;

// Opens a dialog whose content is one button that closes it with "cash"; the outcome lands in `result`.
struct OpenDialog {
  // The outer optional tells whether the dialog has ended, the inner one whether it gave a value.
  // A dismissed dialog therefore leaves an outer value that holds nullopt.
  std::optional<std::optional<QString>> result;
  PosBlurredDialogShell* shell = nullptr;

  // Looks for the shell straight after spawn(), so it relies on the coroutine having opened the
  // dialog before its first suspension. `shell` is null if none opened.
  void open(QWidget* context, PosDialogOptions options = {}) {
    spawn(Lifetime::unowned(), [&] { return run(this, context, options); }, "test dialog");
    shell = context->window()->findChild<PosBlurredDialogShell*>();
  }
  // Static, with everything passed as parameters, because those are copied into the coroutine
  // frame and outlast open(). `self` is only a pointer, so the OpenDialog must live until the
  // result is written.
  static QCoro::Task<void> run(OpenDialog* self, QWidget* context, PosDialogOptions options) {
    auto waiting = showPosBlurredDialog<QString>(
        context,
        [](PosBlurredDialogShell& dialog) {
          auto* button = new QPushButton(QStringLiteral("Cash"));
          button->setObjectName(QStringLiteral("pay"));
          button->setFixedSize(160, 60);
          // The shell is the context object of the connection, so the lambda cannot run after the
          // shell it refers to is gone.
          QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog] { dialog.finish(QStringLiteral("cash")); });
          return button;
        },
        options);
    self->result = co_await std::move(waiting);
  }
};

TEST(PosBlurredDialog, ClosesWithTheValueTheContentGives) {
  OverlayWindow window;
  OpenDialog dialog;
  dialog.open(window.content());
  ASSERT_NE(dialog.shell, nullptr);
  QTest::mouseClick(dialog.shell->findChild<QPushButton*>(QStringLiteral("pay")), Qt::LeftButton);
  ORVO_WAIT_TRUE(dialog.result.has_value());
  EXPECT_EQ(*dialog.result, std::optional<QString>(QStringLiteral("cash")));
  OverlayWindow::settle();
  EXPECT_TRUE(window.host()->overlays(OverlayHost::Layer::Dialog).isEmpty());
}

TEST(PosBlurredDialog, ATapOnTheBlurClosesOnlyADismissibleDialog) {
  struct Case {
    const char* name;
    bool dismissible;
  };
  for (const Case& c : {Case{"dismissible", true}, Case{"not dismissible", false}}) {
    OverlayWindow window;
    OpenDialog dialog;
    dialog.open(window.content(), {.barrierDismissible = c.dismissible});
    ASSERT_NE(dialog.shell, nullptr) << c.name;
    // Whatever lies under the pointer outside the content: the scrim, or the shell when the scrim lets
    // taps through.
    QWidget* blur = window.window()->childAt(10, 10);
    // The content is 160 by 60 in the middle of 800 by 600 and so starts at (320, 270), far from
    // (10, 10). This check makes sure that the tap hits the dialog and not the page below.
    ASSERT_TRUE(blur == dialog.shell || dialog.shell->isAncestorOf(blur)) << c.name;
    QTest::mouseClick(blur, Qt::LeftButton, {}, QPoint(10, 10));
    // Lets the event loop run dry, so that a dialog closing late would be caught by the checks
    // that it is still open.
    ASSERT_TRUE(test::runUntilIdle()) << c.name;
    if (c.dismissible) {
      ORVO_WAIT_TRUE(dialog.result.has_value());
      EXPECT_EQ(*dialog.result, std::nullopt) << c.name;
    } else {
      EXPECT_FALSE(dialog.result.has_value()) << c.name;
      EXPECT_FALSE(dialog.shell->isFinished()) << c.name;
      dialog.shell->finish({});
      // The outcome arrives on a later turn of the event loop: wait for it while `dialog` still exists.
      ORVO_WAIT_TRUE(dialog.result.has_value()) << c.name;
    }
  }
}

QCoro::Task<void> showWholeWindowDialog(QWidget* context, std::optional<QRect>* given) {
  auto waiting = showPosBlurredDialog<int>(
      context, [](PosBlurredDialogShell&) { return new QLabel(QStringLiteral("places itself")); },
      {.centerChild = false});
  // The value is dropped: setting `given` afterwards only marks that the wait has ended.
  co_await std::move(waiting);
  *given = QRect();
}

TEST(PosBlurredDialog, ContentIsCentredOrGetsTheWholeWindow) {
  OverlayWindow window({900, 700});
  OpenDialog centred;
  centred.open(window.content());
  const QRect box = centred.shell->content()->geometry();
  EXPECT_EQ(centred.shell->geometry(), window.window()->rect());
  EXPECT_EQ(box.size(), QSize(160, 60));
  // QRect::center() rounds down: the 900 by 700 window gives (449, 349), and so does a 160 by 60
  // box placed at (370, 320).
  EXPECT_EQ(box.center(), window.window()->rect().center()) << window.window()->width() << "x" << window.window()->height();
  centred.shell->finish({});
  ORVO_WAIT_TRUE(centred.result.has_value());
  // Clears away the first shell, since the search by type below could otherwise find it instead of
  // the second.
  OverlayWindow::settle();

  // Content laid over the whole window places itself.
  std::optional<QRect> given;
  spawn(Lifetime::unowned(), [&] { return showWholeWindowDialog(window.content(), &given); }, "test dialog");
  auto* shell = window.window()->findChild<PosBlurredDialogShell*>();
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->content()->geometry(), window.window()->rect());
  shell->finish({});
  ORVO_WAIT_TRUE(given.has_value());
}

TEST(PosBlurredDialog, ADialogTakenAwayGivesNoValue) {
  OverlayWindow window;
  OpenDialog dialog;
  dialog.open(window.content());
  // Removes the overlay without finish(); the waiting coroutine must still be resumed, with no
  // value.
  window.host()->removeOverlay(dialog.shell);
  OverlayWindow::settle();
  ORVO_WAIT_TRUE(dialog.result.has_value());
  EXPECT_EQ(*dialog.result, std::nullopt);
}

TEST(PosBlurredDialog, TheBackdropIsBlurredOnceNotPerFrame) {
  OverlayWindow window;
  OpenDialog dialog;
  dialog.open(window.content());
  PosBlurScrim* scrim = dialog.shell->scrim();
  // Without a backdrop the two pictures could match and prove nothing.
  ASSERT_TRUE(scrim->hasBackdrop());
  const QImage first = scrim->grab().toImage();
  window.content()->setText(QStringLiteral("changed underneath"));
  // Created after the text change, so it counts only paints that could have picked up the new
  // text.
  const test::PaintCounter paints(scrim);
  scrim->update();
  ORVO_WAIT_TRUE(paints.count() > 0);  // the frame after the change is drawn
  EXPECT_EQ(scrim->grab().toImage(), first);
  dialog.shell->finish({});
  ORVO_WAIT_TRUE(dialog.result.has_value());
}

TEST(PosBlurredDialog, WithoutAnOverlayHostNothingOpens) {
  QWidget bare;
  // The task has to complete although no dialog exists that anyone could close.
  std::optional<QString> value = test::runTask(showPosBlurredDialog<QString>(&bare, [](PosBlurredDialogShell&) {
    return new QLabel(QStringLiteral("never"));
  }));
  EXPECT_EQ(value, std::nullopt);
}

}  // namespace
}  // namespace orvo
