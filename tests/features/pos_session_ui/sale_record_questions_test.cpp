// The two questions about a sale whose answer never came that the till asks outside the press, in the
// program's own confirm dialog: a record it could not read (asked at the selling screen's start) and a sale
// not settled when the cashier signs out. Pictured in both looks and languages at three widths under
// <build>/screenshots for a person to look at; the test holds that each shows its own words, never a key.
#include <gtest/gtest.h>

#include "features/pos/dialogs/pos_confirm_dialog.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "session_ui_fixture.h"

namespace orvo::test {
namespace {

class SaleRecordQuestionsTest : public SessionUiFixture {};

struct Question {
  const char* name;
  QString title;
  QString message;
  QString confirm;
  QColor colour;
};

QList<Question> questions() {
  const QString found = QChar(0x200E) + QStringLiteral("2026-03-05 14:05") + QChar(0x200E);
  const QString record = tr(QStringLiteral("pos.checkout.in_flight.unreadable_record"), {{QStringLiteral("time"), found}});
  const QString file = tr(QStringLiteral("pos.checkout.in_flight.unreadable_file"),
                          {{QStringLiteral("time"), found},
                           {QStringLiteral("file"), QChar(0x200E) + QStringLiteral("preferences.json.corrupt-20260305-140501") +
                                                        QChar(0x200E)}});
  const QString sale = tr(QStringLiteral("app.unsaved_sale_line"),
                          {{QStringLiteral("time"), QStringLiteral("2026-03-05 14:05")},
                           {QStringLiteral("user"), QStringLiteral("Dana")},
                           {QStringLiteral("total"), QStringLiteral("23.00")},
                           {QStringLiteral("lines"), QStringLiteral("2 x Tea, 1 x Cake")}});
  return {
      {"unreadable", tr(QStringLiteral("pos.checkout.in_flight.unreadable_title")),
       tr(QStringLiteral("pos.checkout.in_flight.unreadable_message"),
          {{QStringLiteral("records"), record + QLatin1Char('\n') + file}}),
       tr(QStringLiteral("pos.checkout.in_flight.unreadable_checked")), kPosConfirmBlue},
      {"sign-out", tr(QStringLiteral("pos.checkout.in_flight.sign_out_title")),
       tr(QStringLiteral("pos.checkout.in_flight.sign_out_message"),
          {{QStringLiteral("sales"), sale + QLatin1Char('\n') + tr(QStringLiteral("pos.checkout.in_flight.sign_out_not_saved"))}}),
       tr(QStringLiteral("pos.checkout.in_flight.sign_out_anyway")), kPosConfirmRed},
  };
}

TEST_F(SaleRecordQuestionsTest, EachShowsItsOwnWordsInBothLooksAndLanguages) {
  for (const char* language : {"en", "ar"}) {
    for (const QSize size : {QSize(420, 800), QSize(1024, 600), QSize(1366, 768)}) {
      openWindow(QString::fromLatin1(language), size);
      for (const bool modern : {false, true}) {
        for (const Question& question : questions()) {
          SCOPED_TRACE(std::string(question.name) + " " + language + (modern ? " modern" : " classic"));
          EXPECT_FALSE(question.message.contains(QStringLiteral("pos.checkout"))) << question.message.toStdString();
          EXPECT_FALSE(question.message.contains(QLatin1Char('{'))) << question.message.toStdString();
          const RunningFlow flow = startDiscarding(showPosConfirmDialog(screen_, question.colour, question.confirm,
                                                                        question.message, question.title, modern));
          ORVO_WAIT_EQ(dialogsOpen(), 1);
          settle();
          bool confirmShown = false;
          for (QPushButton* button : window_->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == question.confirm) confirmShown = true;
          }
          EXPECT_TRUE(confirmShown);
          saveScreenshot(QStringLiteral("sale-record-%1-%2-%3-%4x%5")
                             .arg(QLatin1String(question.name), modern ? QStringLiteral("modern") : QStringLiteral("classic"),
                                  QLatin1String(language))
                             .arg(size.width())
                             .arg(size.height()));
          for (QWidget* dialog : host_->overlays(OverlayHost::Layer::Dialog)) host_->removeOverlay(dialog);
          ORVO_WAIT_EQ(dialogsOpen(), 0);
          ORVO_WAIT_TRUE(flow.done());
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvo::test
