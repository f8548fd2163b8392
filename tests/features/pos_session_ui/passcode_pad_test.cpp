// The passcode pad: four digits from the keys, the keyboard or the touch keyboard's field, a refused entry
// that empties it, a close control that answers nothing and a backdrop that does not close it, and the two
// prompts of the passcode settings. What is typed is never shown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "features/pos/session_ui/pos_passcode_entry_dialog.h"
#include "platform/ui/pos_blurred_dialog_shell.h"
#include "session_ui_fixture.h"

namespace orvo::test {
namespace {

QCoro::Task<> keep(QCoro::Task<std::optional<QString>> asking, std::shared_ptr<std::optional<QString>> answer) {
  *answer = co_await std::move(asking);
}

class PasscodePadTest : public SessionUiFixture {
protected:
  // Opens the pad with a check that accepts `accepted` and counts what it is given.
  RunningFlow ask(const QString& accepted, bool modern = false) {
    std::function<bool(const QString&)> check = [this, accepted](const QString& code) {
      checked_ << code;
      return code == accepted;
    };
    auto asking = collectPosPasscode(screen_, QStringLiteral("Title"), QStringLiteral("Subtitle"), modern, check);
    return start(keep(std::move(asking), answer_));
  }
  PosPasscodeEntryDialog* pad() { return shown<PosPasscodeEntryDialog>(); }

  QStringList checked_;
  std::shared_ptr<std::optional<QString>> answer_ = std::make_shared<std::optional<QString>>();
};

TEST_F(PasscodePadTest, FourDigitsOnTheKeysSubmitAtOnce) {
  const RunningFlow flow = ask(QStringLiteral("1234"));
  typePasscode(QStringLiteral("1234"));
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*answer_, QStringLiteral("1234"));
  EXPECT_EQ(checked_, QStringList{QStringLiteral("1234")});
  EXPECT_EQ(dialogsOpen(), 0);
}

TEST_F(PasscodePadTest, ARefusedEntryEmptiesThePadAndTheNextMayPass) {
  const RunningFlow flow = ask(QStringLiteral("2468"));
  typePasscode(QStringLiteral("1357"));
  ORVO_WAIT_EQ(pad()->errorText(), tr(QStringLiteral("settings.passcode.invalid")));
  EXPECT_EQ(pad()->digitCount(), 0);
  EXPECT_TRUE(pad()->hiddenField()->text().isEmpty());
  EXPECT_FALSE(flow.done());
  typePasscode(QStringLiteral("2"));
  EXPECT_TRUE(pad()->errorText().isEmpty()) << "the next digit takes the message away";
  typePasscode(QStringLiteral("468"));
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*answer_, QStringLiteral("2468"));
}

TEST_F(PasscodePadTest, TheHardwareKeyboard) {
  const RunningFlow flow = ask(QStringLiteral("0000"));
  ORVO_WAIT_TRUE(pad() != nullptr);
  QLineEdit* field = pad()->hiddenField();

  // Enter with fewer than four digits does nothing; Backspace on an empty pad neither.
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, QStringLiteral("12"));
  EXPECT_EQ(pad()->digitCount(), 2);
  QTest::keyClick(field, Qt::Key_Return);
  QTest::keyClick(field, Qt::Key_Enter);
  EXPECT_TRUE(checked_.isEmpty());

  // A held Backspace removes one digit, as does Delete.
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
  QTest::keyClick(field, Qt::Key_Backspace);
  QCoreApplication::sendEvent(field, &held);
  EXPECT_EQ(pad()->digitCount(), 1);
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(pad()->digitCount(), 0);

  // Letters never count: 1, 2, a letter, 3 and 4 make 1234 and a submit.
  QTest::keyClicks(field, QStringLiteral("12a34"));
  ORVO_WAIT_EQ(checked_, QStringList{QStringLiteral("1234")});
  EXPECT_EQ(pad()->digitCount(), 0);
  EXPECT_FALSE(flow.done());
}

TEST_F(PasscodePadTest, TheTouchKeyboardsField) {
  const RunningFlow flow = ask(QStringLiteral("9876"));
  ORVO_WAIT_TRUE(pad() != nullptr);
  QLineEdit* field = pad()->hiddenField();
  field->setText(QStringLiteral("98x"));
  EXPECT_EQ(pad()->digitCount(), 2);
  EXPECT_EQ(field->text(), QStringLiteral("98"));
  field->insert(QStringLiteral("765"));  // beyond four: the field keeps four
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*answer_, QStringLiteral("9876"));
}

TEST_F(PasscodePadTest, NothingTypedIsShown) {
  const RunningFlow flow = ask(QStringLiteral("1111"));
  typePasscode(QStringLiteral("583"));
  ASSERT_NE(pad(), nullptr);
  EXPECT_EQ(pad()->hiddenField()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(pad()->hiddenField()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
  for (const QLabel* label : pad()->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().contains(QStringLiteral("583"))) << label->objectName().toStdString();
  }
  saveScreenshot(QStringLiteral("passcode-pad-en"));
}

TEST_F(PasscodePadTest, OnlyTheCloseControlEndsThePadWithoutACode) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    *answer_ = QStringLiteral("unset");
    const RunningFlow flow = ask(QStringLiteral("1234"), modern);
    ORVO_WAIT_TRUE(pad() != nullptr);
    // A tap on the backdrop does nothing.
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(flow.done());
    EXPECT_NE(pad(), nullptr);
    if (modern) saveScreenshot(QStringLiteral("passcode-pad-modern-en"));
    click(pad()->closeControl());
    ORVO_WAIT_TRUE(flow.done());
    EXPECT_EQ(*answer_, std::nullopt);
    ORVO_WAIT_EQ(dialogsOpen(), 0);
  }
}

TEST_F(PasscodePadTest, SettingAndChangingThePasscode) {
  // A new passcode and a confirmation that differs: refused, then the step is closed: nothing.
  auto answer = std::make_shared<std::optional<QString>>(QStringLiteral("unset"));
  RunningFlow flow = start(keep(promptEnablePosPasscodeValue(screen_, false), answer));
  typePasscode(QStringLiteral("4321"));
  ORVO_WAIT_TRUE(pad() && pad()->findChild<QLabel*>(QStringLiteral("passcodeSubtitle"))->text() ==
                              tr(QStringLiteral("settings.passcode.confirm_subtitle")));
  typePasscode(QStringLiteral("4322"));
  ORVO_WAIT_EQ(pad()->errorText(), tr(QStringLiteral("settings.passcode.invalid")));
  click(pad()->closeControl());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*answer, std::nullopt);

  // The same code twice is the new passcode.
  flow = start(keep(promptEnablePosPasscodeValue(screen_, false), answer));
  typePasscode(QStringLiteral("4321"));
  ORVO_WAIT_TRUE(pad() && pad()->findChild<QLabel*>(QStringLiteral("passcodeSubtitle"))->text() ==
                              tr(QStringLiteral("settings.passcode.confirm_subtitle")));
  typePasscode(QStringLiteral("4321"));
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*answer, QStringLiteral("4321"));

  // Changing: closing the first step (the current passcode) asks for nothing more.
  std::function<bool(const QString&)> current = [](const QString& code) { return code == QStringLiteral("4321"); };
  flow = start(keep(promptChangePosPasscode(screen_, false, current), answer));
  ORVO_WAIT_TRUE(pad() != nullptr);
  click(pad()->closeControl());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*answer, std::nullopt);
  EXPECT_EQ(dialogsOpen(), 0);
}

}  // namespace
}  // namespace orvo::test
