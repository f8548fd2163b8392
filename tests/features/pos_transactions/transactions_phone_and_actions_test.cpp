// The panel in the phone layout (cards, the preview in a sheet) and how the row actions run: one run per
// invoice and action at a time, failures as red toasts with the panel left open.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "features/pos/transactions/pos_invoice_receipt_preview_panel.h"
#include "platform/async/completer.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/pos_toast.h"
#include "transactions_fixture.h"

namespace orvo {
namespace {

// An action that runs until released, then fails.
QCoro::Task<> waitThenFail(Completer<int> release, int* runs) {
  ++*runs;
  auto waiting = release.future();
  co_await std::move(waiting);
  throw std::runtime_error("printer jammed");
}

class TransactionsPhoneTest : public test::TransactionsFixture, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    TransactionsFixture::SetUp();
    if (HasFatalFailure()) return;
    useLanguage(QString::fromLatin1(GetParam()));
    resizeWindow({420, 800});
  }
  // The panel embedded as the phone's transactions sheet does.
  PosTransactionsPanel* embedPanel() {
    auto* panel = new PosTransactionsPanel(container(), PosTransactionsLayout::mobile, [this] { ++closed_; }, false, screen_);
    panel->setGeometry(screen_->rect());
    panel->show();
    return panel;
  }
  static QString toast() { return PosToast::current() ? PosToast::current()->message() : QString(); }

  int closed_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Languages, TransactionsPhoneTest, ::testing::Values("en", "ar"));

TEST_P(TransactionsPhoneTest, CardsListTheInvoicesAndThePreviewOpensInASheet) {
  embedPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  EXPECT_TRUE(rows().first()->property("invoiceCard").isValid());
  EXPECT_EQ(shown<QWidget>(QStringLiteral("transactionsTableHead")), nullptr);
  // The phone card's labelled buttons: preview, print (off here), SMS, cancel.
  EXPECT_NE(rows().first()->actionButton(InvoiceRowAction::preview), nullptr);
  EXPECT_FALSE(rows().first()->actionButton(InvoiceRowAction::preview)->text().isEmpty());
  screenshot(QStringLiteral("phone_cards"));

  click(rows().first()->actionButton(InvoiceRowAction::preview));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("mobilePreviewSheet")) != nullptr);
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("previewSections")) != nullptr);
  // The sheet holds 92 % of the height; the panel's own preview stays closed.
  auto* sheet = shown<QWidget>(QStringLiteral("mobilePreviewSheet"));
  const QWidget* card = sheet->findChild<QFrame*>();
  ASSERT_NE(card, nullptr);
  EXPECT_NEAR(card->height(), sheet->height() * 0.92, 2);
  EXPECT_FALSE(panelController()->preview().isOpen());
  EXPECT_TRUE(rows().isEmpty() || rows().first()->model().busy.contains(InvoiceRowAction::preview));
  screenshot(QStringLiteral("phone_preview_sheet"));
  click(shown<QPushButton>(QStringLiteral("previewClose")));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("mobilePreviewSheet")) == nullptr);
  // Only the sheet closed; the press is over.
  ORVO_WAIT_TRUE(!rows().isEmpty() && !rows().first()->model().busy.contains(InvoiceRowAction::preview));
  EXPECT_EQ(closed_, 0);
}

TEST_P(TransactionsPhoneTest, AnActionRunsOncePerInvoiceAtATimeAndFreesItsKeyAfterAFailure) {
  embedPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  PosTransactionsController* controller = panelController();
  Completer<int> release;
  int runs = 0;
  const auto action = [&] { return waitThenFail(release, &runs); };
  spawn(Lifetime::unowned(), [&] { return controller->run(QStringLiteral("45:pay"), action); }, "test action");
  spawn(Lifetime::unowned(), [&] { return controller->run(QStringLiteral("45:pay"), action); }, "test action");
  spawn(Lifetime::unowned(), [&] { return controller->run(QStringLiteral("44:pay"), action); }, "test action");
  EXPECT_EQ(runs, 2);  // the second press on 45 finds the key busy; 44 runs beside it
  EXPECT_TRUE(controller->isBusy(QStringLiteral("45:pay")));
  ORVO_WAIT_TRUE(row(QStringLiteral("44")) && row(QStringLiteral("44"))->model().busy.contains(InvoiceRowAction::pay));
  release.complete(1);
  ORVO_WAIT_TRUE(!controller->isBusy(QStringLiteral("45:pay")) && !controller->isBusy(QStringLiteral("44:pay")));
}

TEST_P(TransactionsPhoneTest, PayingWithoutAnOpenSessionSaysSoInRedAndTheListStays) {
  embedPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  ASSERT_NE(row(QStringLiteral("44")), nullptr);
  click(row(QStringLiteral("44"))->actionButton(InvoiceRowAction::pay));
  ORVO_WAIT_EQ(toast(), orvo::tr(QStringLiteral("pos.session.open_first")));
  EXPECT_EQ(PosToast::current()->background(), QColor(0xD9, 0x53, 0x4F));
  EXPECT_TRUE(requestsTo(invoicePath(QStringLiteral("44"), "pay")).empty());
  EXPECT_EQ(rows().size(), 20);
  EXPECT_EQ(closed_, 0);
}

}  // namespace
}  // namespace orvo
