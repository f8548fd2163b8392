#pragma once

// The invoice browser against the local back end: the selling state signed in at the demo branch, whose
// invoices are 45 generated issued ones; a window with its overlay host and a screen the panel opens
// over; the program's invoice dialogs and confirmations in place; the passcode pad answered with the right code and
// counted. Pictures go to <build>/screenshots/pos_transactions.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

#include "features/pos/services/pos_session_dialogs.h"
#include "features/pos/transactions/pos_invoice_rows.h"
#include "features/pos/transactions/pos_transactions_panel.h"
#include "core/settings/models/app_settings.h"
#include "support/scoped_time_zone.h"
#include "support/selling_ui_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {

// The passcode pad: counts the times it is asked and enters the right code.
class CountingPasscodePad final : public PosSessionDialogs {
public:
  int asked = 0;
  QString code = QStringLiteral("1234");

  QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext>, bool, std::function<bool(const QString&)> verifier) override {
    ++asked;
    co_return verifier(code);
  }
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext>, SplitPaymentPair,
                                                              double) override {
    co_return std::nullopt;
  }
};

class TransactionsFixture : public SellingUiFixture {
protected:
  static constexpr int kInvoiceCount = 45;

  void SetUp() override;
  void TearDown() override;

  // The interface language ("en" or "ar"), with its reading direction.
  void useLanguage(const QString& language);
  // The passcode 1234 on and asked before returns.
  void requirePasscodeForReturns();
  void resizeWindow(QSize size);

  // Opens the classic dialog (or the modern twin) over the screen; the panel once it is shown.
  PosTransactionsPanel* openPanel(bool modern = false);

  // The state of the panel shown.
  PosTransactionsController* panelController() const {
    auto* panel = shown<PosTransactionsPanel>();
    return panel ? &panel->controller() : nullptr;
  }
  // The listed invoice rows shown, in their order on screen.
  QList<PosInvoiceRow*> rows() const;
  PosInvoiceRow* row(const QString& invoiceId) const;
  // Scrolls the target into view, as a cashier would, and clicks it once it can take the click.
  void click(QWidget* target) override;
  void typeInto(QLineEdit* field, const QString& text);
  void screenshot(const QString& name);

  // The GET requests of the issued-invoice list, in order.
  std::vector<backend::HttpRequest> listRequests() const;
  QString invoicePath(const QString& id, const char* action = nullptr) const;

  std::optional<ScopedTimeZone> zone_;
  std::shared_ptr<CountingPasscodePad> passcode_ = std::make_shared<CountingPasscodePad>();
};

}  // namespace orvo::test
