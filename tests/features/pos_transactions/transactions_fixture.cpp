/*
 * Prepares the invoice browser's tests and gives them the means to drive it as a person would.
 * Set-up fixes the time zone, generates the invoices, puts the dialog overrides in place, then
 * restarts, signs in and opens the window, in that order. The helpers look widgets up in that
 * window afresh at each call, so a test can poll them while the list reloads. Requests are read
 * back from the back end's record, which lets a test compare what was shown with what was asked.
 */
#include "transactions_fixture.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/orders/pos_invoice_action_dialogs.h"
#include "features/pos/transactions/pos_invoice_action_dialogs_real.h"
#include "platform/l10n/translation_loader.h"
#include "support/program_setup.h"

namespace orvo::test {

void TransactionsFixture::SetUp() {
  // The back end files invoices by their UTC day; the date filters count local days.
  zone_.emplace("UTC");
  SellingUiFixture::SetUp();
  backend().generateIssuedInvoices(QStringLiteral("1"), QStringLiteral("1"), kInvoiceCount);
  // The passcode pad is shared with the test, which reads its count afterwards. The invoice
  // dialogs ask for container() when they are built, not when this list is written.
  extraOverrides_ = {
      posSessionDialogsProvider.overrideWithValue(passcode_),
      posCheckoutDialogsProvider.overrideWith(
          [](Ref&) -> std::shared_ptr<PosCheckoutDialogs> { return std::make_shared<PosRealCheckoutDialogs>(); }),
      posInvoiceActionDialogsProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosInvoiceActionDialogs> {
        return std::make_shared<PosRealInvoiceActionDialogs>(container());
      }),
  };
  restart();
  signIn();

  openWindow();
}

// The reverse of set-up: the zone is given back only after the base has cleaned up under it.
void TransactionsFixture::TearDown() {
  SellingUiFixture::TearDown();
  zone_.reset();
}

// Needs the open window. The translations are loaded first because the direction is read from
// them, and the language is kept for the picture names.
void TransactionsFixture::useLanguage(const QString& language) {
  language_ = language;
  useShippedTranslations(language);
  const Qt::LayoutDirection direction = TranslationLoader::instance().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  QGuiApplication::setLayoutDirection(direction);
  window_->setLayoutDirection(direction);
}

void TransactionsFixture::requirePasscodeForReturns() {
  requirePasscodeFor([](AppSettings& settings) { settings.passcodeRequireReturnRefundInvoice = true; });
}

// Handles the waiting events, so that the new size has reached the widgets before the test looks.
void TransactionsFixture::resizeWindow(QSize size) {
  window_->resize(size);
  QCoreApplication::processEvents();
}

// Polls for up to 60 seconds. On a timeout it records a failure that does not stop the test and
// returns null.
PosTransactionsPanel* TransactionsFixture::openPanel(bool modern) {
  if (modern) {
    start(showPosModernTransactionsDialog(screen_, container()));
  } else {
    start(showPosTransactionsDialog(screen_, container()));
  }
  PosTransactionsPanel* panel = nullptr;
  const bool opened = QTest::qWaitFor([&] { return (panel = shown<PosTransactionsPanel>()) != nullptr; }, 60000);
  EXPECT_TRUE(opened) << "the transactions panel did not open";
  return panel;
}

// findChildren follows the widget tree, not the screen, so the visible rows are sorted by their
// top edge.
QList<PosInvoiceRow*> TransactionsFixture::rows() const {
  QList<PosInvoiceRow*> out;
  for (PosInvoiceRow* row : window_->findChildren<PosInvoiceRow*>()) {
    if (row->isVisible()) out << row;
  }
  std::sort(out.begin(), out.end(), [](PosInvoiceRow* a, PosInvoiceRow* b) {
    return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
  });
  return out;
}

// Null when the invoice is not among the visible rows, which tests use while waiting for a reload.
PosInvoiceRow* TransactionsFixture::row(const QString& invoiceId) const {
  for (PosInvoiceRow* candidate : rows()) {
    if (candidate->model().invoice.id == invoiceId) return candidate;
  }
  return nullptr;
}

void TransactionsFixture::click(QWidget* target) { ASSERT_TRUE(clickWhenReady(target, 60000, scrollIntoView)); }

// Sends one key event per character, so the field's limits apply as in real typing. Text already
// there is kept.
void TransactionsFixture::typeInto(QLineEdit* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  field->setFocus();
  QTest::keyClicks(field, text);
}

// For example, "lines" in Arabic is saved as pos_transactions/lines_ar.
void TransactionsFixture::screenshot(const QString& name) {
  saveWindowPicture(QStringLiteral("pos_transactions/") + name + QLatin1Char('_') + language_);
}

std::vector<backend::HttpRequest> TransactionsFixture::listRequests() const {
  std::vector<backend::HttpRequest> found;
  for (const backend::HttpRequest& request : requestsTo(branchPath("invoices"))) {
    if (request.method == "GET") found.push_back(request);
  }
  return found;
}

// With 45 and "send-sms" the path ends in /45/send-sms; without an action it is the invoice
// itself.
QString TransactionsFixture::invoicePath(const QString& id, const char* action) const {
  QString path = branchPath("invoices") + QLatin1Char('/') + id;
  if (action) path += QLatin1Char('/') + QLatin1String(action);
  return path;
}

}  // namespace orvo::test
