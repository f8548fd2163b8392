#pragma once

// The invoice browser against the local back end: the selling state signed in at the demo branch, whose
// invoices are 45 generated issued ones; a window with its overlay host and a screen the panel opens
// over; the program's invoice dialogs in place; the passcode pad answered with the right code and
// counted. Pictures go to <build>/screenshots/pos_transactions.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

#include "features/pos/selling_fixture.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "features/pos/transactions/pos_invoice_rows.h"
#include "features/pos/transactions/pos_transactions_panel.h"
#include "features/settings/models/app_settings.h"
#include "platform/ui/overlay_host.h"
#include "support/scoped_time_zone.h"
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

// A flow started in the background; done once it ended.
struct RunningFlow {
  std::shared_ptr<bool> finished = std::make_shared<bool>(false);
  bool done() const { return *finished; }
};

class TransactionsFixture : public SellingFixture {
protected:
  static constexpr int kInvoiceCount = 45;

  void SetUp() override;
  void TearDown() override;

  // The interface language ("en" or "ar"), with its reading direction.
  void useLanguage(const QString& language);
  void setSettings(const std::function<void(AppSettings&)>& change);
  // The passcode 1234 on and asked before returns.
  void requirePasscodeForReturns();
  void resizeWindow(QSize size);

  // Opens the classic dialog (or the modern twin) over the screen; the panel once it is shown.
  PosTransactionsPanel* openPanel(bool modern = false);
  RunningFlow start(QCoro::Task<> flow);

  template <typename T>
  T* shown(const QString& name = {}) const {
    for (T* widget : window_->findChildren<T*>(name)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  // The state of the panel shown.
  PosTransactionsController* panelController() const {
    auto* panel = shown<PosTransactionsPanel>();
    return panel ? &panel->controller() : nullptr;
  }
  // The listed invoice rows shown, in their order on screen.
  QList<PosInvoiceRow*> rows() const;
  PosInvoiceRow* row(const QString& invoiceId) const;
  static bool canTakeClick(QWidget* widget);
  void click(QAbstractButton* button);
  void typeInto(QLineEdit* field, const QString& text);
  int dialogsOpen() const { return static_cast<int>(host_->overlays(OverlayHost::Layer::Dialog).size()); }
  void screenshot(const QString& name);

  // The GET requests of the issued-invoice list, in order.
  std::vector<backend::HttpRequest> listRequests() const;
  QString invoicePath(const QString& id, const char* action = nullptr) const;

  QString language_ = QStringLiteral("en");
  std::optional<ScopedTimeZone> zone_;
  std::shared_ptr<CountingPasscodePad> passcode_ = std::make_shared<CountingPasscodePad>();
  std::unique_ptr<QWidget> window_;
  OverlayHost* host_ = nullptr;
  QWidget* screen_ = nullptr;
};

}  // namespace orvo::test
