#pragma once

// The selling state of the demo restaurant (company 1, branch 1) against the local back end, signed in as
// the demo cashier, with a catalogue cache and a settings database in temporary folders, a fake kitchen
// printer and a fake receipt printer, both print jobs on, and the dialogs of the invoice actions answered
// by the test.
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/invoice_record.h"
#include "core/models/pos_table.h"
#include "core/repositories/catalog_database_fixture.h"
#include "core/repositories/settings_database_fixture.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/orders/pos_invoice_action_dialogs.h"
#include "features/pos/providers/pos_session_provider.h"
#include "confirm_only_dialogs.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_view_context.h"
#include "shell_fixture.h"

namespace orvo::test {

// A view whose mounted state the test sets; keeps every message it is given.
class ActionView final : public PosViewContext {
public:
  bool mounted = true;
  QStringList messages;
  QList<bool> errors;

  bool isMounted() const override { return mounted; }
  QWidget* widget() const override { return nullptr; }
  void showNotification(const QString& message, PosNotificationKind kind) override {
    messages << message;
    errors << (kind == PosNotificationKind::error);
  }
  // The callback of an invoice action that reports here.
  std::function<void(const QString&, bool)> callback() {
    return [this](const QString& message, bool isError) {
      messages << message;
      errors << isError;
    };
  }
};

// Answers with what the test queued; counts the calls.
class ScriptedInvoiceDialogs final : public PosInvoiceActionDialogs {
public:
  std::deque<std::optional<ReturnLineQtyResult>> returnAnswers;
  std::function<void()> whileOpen;
  int returnCalls = 0;
  int sendCalls = 0;
  bool sendAnswer = true;

  QCoro::Task<std::optional<ReturnLineQtyResult>> showReturnLineQtyDialog(std::shared_ptr<PosViewContext>,
                                                                         InvoiceReturnLine, bool) override;
  QCoro::Task<bool> showSendInvoiceSmsDialog(std::shared_ptr<PosViewContext>, QString, QString, QString,
                                             bool) override;
  QCoro::Task<bool> showSendInvoiceWhatsappDialog(std::shared_ptr<PosViewContext>, QString, QString, QString,
                                                  bool) override;
};

// Answers the confirmation as the test says; every other dialog counts as dismissed.
class ScriptedConfirm final : public ConfirmOnlyDialogs {
public:
  bool answer = true;
  int calls = 0;
  QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest) override;
};

class ExistingOrdersFixture : public ShellFixture {
protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<ProviderOverride> extraOverrides() override;

  // Signs the demo cashier in, fills the catalogue cache and loads the order types; forgets the requests.
  void signInAtRestaurant();
  // Sets the session the invoice actions read (no back end involved).
  void setSession(std::optional<qint64> cashierSessionId, std::optional<qint64> terminalId);

  // A draft of the demo branch through the back end: `items` as create-invoice items, on the table when
  // given. Its id.
  QString createDraft(const Json& items, std::optional<qint64> tableId = std::nullopt);
  // An issued invoice paid with the method. Its id.
  QString createIssued(const Json& items, const QString& paymentMethod = QStringLiteral("cash"));
  // Three create items of the demo catalogue (products 1, 2, 3), each at `price` excluding VAT.
  static Json threeItems(double price = 50);
  // The branch's table with that id as the board reads it now.
  PosTable table(const QString& id);
  std::vector<backend::HttpRequest> requestsTo(const QString& path) const;
  backend::Json* storedInvoice(const QString& id);

  CatalogDatabaseFixture cache_;
  SettingsDatabaseFixture settingsDb_;
  tools::FakeThermalPrinter kitchen_;
  tools::FakeThermalPrinter counter_;
  std::shared_ptr<ScriptedInvoiceDialogs> invoiceDialogs_ = std::make_shared<ScriptedInvoiceDialogs>();
  std::shared_ptr<ScriptedConfirm> confirm_ = std::make_shared<ScriptedConfirm>();
  std::shared_ptr<ActionView> view_ = std::make_shared<ActionView>();
};

}  // namespace orvo::test
