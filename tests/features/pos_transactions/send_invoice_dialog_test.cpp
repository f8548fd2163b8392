// The send-invoice dialog and the offer of the SMS after a sale, on screen against the local back end.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/providers/session_api_providers.h"
#include "features/pos/transactions/send_invoice_sms_dialog.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "transactions_fixture.h"

namespace orvo {
namespace {

// Waits for the dialog's task and puts its result into the shared slot. The coroutine holds its
// own share of the slot, so the slot outlives the test body if the dialog is still open when the
// test ends.
QCoro::Task<> keepAnswer(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> answer) {
  *answer = co_await std::move(task);
}

class SendInvoiceDialogTest : public test::TransactionsFixture, public ::testing::WithParamInterface<const char*> {
protected:
  // A fatal failure in the base set-up only returns from that function, so it is checked here
  // before useLanguage touches the window.
  void SetUp() override {
    TransactionsFixture::SetUp();
    if (HasFatalFailure()) return;
    useLanguage(QString::fromLatin1(GetParam()));
  }
  // Starts the dialog without blocking the test. The slot returned stays empty while the dialog is
  // open, then holds true or false, so has_value() tells whether it has closed.
  std::shared_ptr<std::optional<bool>> open(QCoro::Task<bool> dialog) {
    auto answer = std::make_shared<std::optional<bool>>();
    start(keepAnswer(std::move(dialog), answer));
    return answer;
  }
  // Empty also when no dialog is shown, so a non-empty result proves both that the dialog is open
  // and that it shows an error.
  QString errorText() const {
    auto* dialog = shown<SendInvoiceSmsDialog>();
    return dialog ? dialog->errorText() : QString();
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, SendInvoiceDialogTest, ::testing::Values("en", "ar"));

// The branch's country is given as AE, yet the box must start at SA, and 0501234567 loses its
// leading zero in the field.
TEST_P(SendInvoiceDialogTest, WhatsappStartsInSaudiArabiaAndSendsOnceWhatIsChosen) {
  auto answer = open(showSendInvoiceWhatsappDialog(screen_, container(), QStringLiteral("AE"), QStringLiteral("0501234567"),
                                                   QStringLiteral("45"), true));
  ORVO_WAIT_TRUE(shown<SendInvoiceSmsDialog>() != nullptr);
  auto* country = shown<QComboBox>(QStringLiteral("sendCountry"));
  EXPECT_EQ(country->currentData().toString(), QStringLiteral("SA"));
  EXPECT_EQ(shown<QLineEdit>(QStringLiteral("sendPhone"))->text(), QStringLiteral("501234567"));
  screenshot(QStringLiteral("send_whatsapp"));

  // Setting the index in code does not emit activated, which Qt keeps for a person's choice, so
  // the test emits it to have the prefix follow.
  country->setCurrentIndex(country->findData(QStringLiteral("US")));
  Q_EMIT country->activated(country->currentIndex());
  EXPECT_EQ(shown<QLabel>(QStringLiteral("sendPrefix"))->text(), QStringLiteral("+1"));
  QLineEdit* phone = shown<QLineEdit>(QStringLiteral("sendPhone"));
  phone->clear();
  typeInto(phone, QStringLiteral("2025550123456789"));  // sixteen digits: the last is not taken
  EXPECT_EQ(phone->text(), QStringLiteral("202555012345678"));
  // The box starts ticked, so this click turns the attachment off and the request must carry
  // false.
  click(shown<QCheckBox>(QStringLiteral("sendAttachPdf")));

  // The answer is held for 300 ms so that the sending state can be seen and a second send tried.
  backend().delayNext("POST", invoicePath(QStringLiteral("45"), "send-whatsapp"), 300);
  auto* send = shown<QPushButton>(QStringLiteral("dialogPrimary"));
  click(send);
  ASSERT_TRUE(shown<SendInvoiceSmsDialog>()->isSending());
  shown<SendInvoiceSmsDialog>()->send();  // a second press while the first runs sends nothing
  ORVO_WAIT_TRUE(answer->has_value());
  EXPECT_TRUE(**answer);
  // Counted after the dialog has closed, so a second request sent along the way would show here.
  const auto sent = requestsTo(invoicePath(QStringLiteral("45"), "send-whatsapp"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ((*sent.front().json)["phone"], "202555012345678");
  EXPECT_EQ((*sent.front().json)["country"], "US");
  EXPECT_EQ((*sent.front().json)["attach_pdf"], false);
}

// The country is given in lower case with spaces around it and must still select AE. Without a
// phone the field starts empty, so the first press fails in the dialog and no request leaves.
TEST_P(SendInvoiceDialogTest, NoDigitsAsksForANumberAndABackEndRefusalIsShownInTheDialog) {
  auto answer = open(showSendInvoiceSmsDialog(screen_, container(), QStringLiteral(" ae "), std::nullopt,
                                              QStringLiteral("45"), false));
  ORVO_WAIT_TRUE(shown<SendInvoiceSmsDialog>() != nullptr);
  EXPECT_EQ(shown<QComboBox>(QStringLiteral("sendCountry"))->currentData().toString(), QStringLiteral("AE"));
  EXPECT_EQ(shown<QLabel>(QStringLiteral("sendPrefix")), nullptr);  // no prefix box outside Saudi Arabia
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));
  EXPECT_EQ(errorText(), tr(QStringLiteral("pos.sms.phone_required")));
  EXPECT_TRUE(requestsTo(invoicePath(QStringLiteral("45"), "send-sms")).empty());

  typeInto(shown<QLineEdit>(QStringLiteral("sendPhone")), QStringLiteral("+971 5"));  // four digits: the back end refuses them
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_EQ(requestsTo(invoicePath(QStringLiteral("45"), "send-sms")).size(), 1u);
  // The request is recorded before its answer has been handled, so the test waits for sending to
  // end before it reads the error.
  ORVO_WAIT_TRUE(!shown<SendInvoiceSmsDialog>()->isSending());
  EXPECT_FALSE(errorText().isEmpty());
  // Tells the back end's refusal from the dialog's own message about a missing number.
  EXPECT_NE(errorText(), tr(QStringLiteral("pos.sms.phone_required")));
  EXPECT_FALSE(answer->has_value());  // still open, editable again
  screenshot(QStringLiteral("send_sms_refused"));
  click(shown<QPushButton>(QStringLiteral("dialogCancel")));
  ORVO_WAIT_TRUE(answer->has_value());
  EXPECT_FALSE(**answer);
}

// Each step changes one setting and asks again, so that a change in the answer can be put down to
// that setting.
TEST_P(SendInvoiceDialogTest, TheSmsIsOfferedAfterASaleOnlyWhenTheSettingsAndTheBranchAllowIt) {
  PosCheckoutResult sale;
  sale.success = true;
  sale.invoiceId = QStringLiteral("45");
  // Runs the offer once and returns whether the dialog came up. The wait ends when the flow
  // finishes without a dialog or when one appears; a dialog is cancelled so that the flow ends
  // before the next call. The sale is captured by reference, so later changes to it count.
  const auto offered = [&] {
    auto flow = start(maybeShowPostCheckoutInvoiceSms(posViewContextOf(screen_), container(), sale));
    if (!QTest::qWaitFor([&] { return flow.done() || shown<SendInvoiceSmsDialog>() != nullptr; }, 15000)) return false;
    const bool dialog = shown<SendInvoiceSmsDialog>() != nullptr;
    if (dialog) click(shown<QPushButton>(QStringLiteral("dialogCancel")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return flow.done(); }, 15000));
    return dialog;
  };
  EXPECT_FALSE(offered());  // the prompt after a sale is off by default
  setSettings([](AppSettings& settings) { settings.promptInvoiceSmsAfterSale = true; });
  EXPECT_TRUE(offered());  // also without a customer phone
  setSettings([](AppSettings& settings) { settings.showInvoiceSmsButton = false; });
  EXPECT_FALSE(offered());
  // Back on, so that the next refusal comes from the branch's settings and not from this switch.
  setSettings([](AppSettings& settings) { settings.showInvoiceSmsButton = true; });

  // Loaded branch settings that switch the SMS button off hold the offer back.
  for (backend::Json& row : records("settings")) {
    if (row.value("key", "") == "show_sms_button") row["value"] = "0";
  }
  // The changed records are read only by a new load, and the offer is tried once that load is
  // over.
  container().invalidate(branchPosSettingsProvider);
  ORVO_WAIT_TRUE(!container().read(branchPosSettingsProvider).isLoading());
  EXPECT_FALSE(offered());
  sale.success = false;
  EXPECT_FALSE(offered());
}

}  // namespace
}  // namespace orvo
