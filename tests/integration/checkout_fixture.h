#pragma once

// Checkout against the local back end and fake network printers: the provider container as the program
// builds it over in-memory preferences, a catalogue cache and a settings database in temporary folders,
// the demo cashier signed in at the demo restaurant (company 1, branch 1), a receipt printer ("counter")
// and two kitchen printers ("ka" for the drinks category 4, "kb" for the desserts category 5).
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "api_fixture.h"
#include "core/models/cart_line.h"
#include "core/models/pos_table.h"
#include "core/models/product.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/repositories/catalog_database_fixture.h"
#include "core/repositories/settings_database_fixture.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "core/settings/printers/saved_printer_device.h"
#include "platform/net/request_interceptor.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
class CartNotifier;
}

namespace orvo::test {

class CheckoutFixture : public ApiFixture {
protected:
  void SetUp() override;
  void TearDown() override;

  ProviderContainer& container() { return *container_; }
  PosCheckoutService& checkout();
  CartNotifier& cart();

  // Tea (drinks, 11.50 with VAT 15), Cake (desserts, 9.00 with VAT 15) and Water (drinks, no VAT, 2).
  static Product tea();
  static Product cake();
  static Product water();

  // The order type by id ("1" dine in with a table, "2" takeaway), after the branch's types loaded.
  void selectOrderType(const QString& id);
  // The till registered as the Front Counter terminal, with a cashier session open on it and picked up, and the
  // takeaway order type chosen: where every sale lands in that session.
  void sellAtAnOpenSession();
  // The id of the cart's line of that product (its id and name); a failure when there is none.
  QString lineOf(const Product& product);
  // A table of the demo branch (ids 1 to 8).
  static PosTable table(const QString& id);
  void enableJobs(bool receipt, bool kitchen);
  // The kitchen printers saved now (replacing the others); the receipt printer stays.
  void saveKitchenPrinters(QList<SavedPrinterDevice> printers);
  void saveReceiptPrinters(QList<SavedPrinterDevice> printers);
  // Waits until the checkout's background work has ended.
  void waitForBackgroundWork();
  // The program's container goes (as at exit), whatever is still running.
  void dropContainer() { container_.reset(); }
  // The program starts again over the same preferences, databases and printers, signed in as before.
  void restartProgram();

  // The requests to a branch path ("invoices", "invoices/12/issue", ...), query left out.
  std::vector<backend::HttpRequest> requestsTo(const QString& branchResource) const;
  // The invoice creates the back end received since its requests were last cleared.
  std::vector<backend::HttpRequest> creates() const;
  static QString branchResourcePath(const QString& resource);
  backend::Json& invoices();
  const backend::Json* invoice(const QString& id);
  // The stored invoice's name as Transactions lists it ("1045 / R1045"); empty when there is none.
  QString listedName(const QString& id);
  // That name as a sentence names it (held left to right); "#" and the id when the invoice is not stored.
  QString namedAsListed(const QString& id);
  // The answer of a sale stored as that invoice: "Sale completed (1045 / R1045). Printing…".
  QString saleCompletedText(const QString& id, bool printing = true);

  // The kitchen ticket texts each printer was sent last, by printer id ("ka", "kb", "counter").
  QMap<QString, QString> lastTicketsByPrinter();
  // The item lines of a ticket text ("2 x Tea", ...).
  static QStringList itemLines(const QString& ticket);

  SettingsDatabaseFixture settingsDb_;
  std::unique_ptr<CatalogDatabaseFixture> cache_ = std::make_unique<CatalogDatabaseFixture>();
  tools::FakeThermalPrinter counter_;
  tools::FakeThermalPrinter kitchenA_;
  tools::FakeThermalPrinter kitchenB_;
  SavedPrinterDevice counterPrinter_;
  SavedPrinterDevice printerA_;
  SavedPrinterDevice printerB_;

  // Set before SetUp: how long the invoices client waits for an answer (the program's own limit otherwise),
  // and what else the program is given in place of its own.
  std::optional<std::chrono::milliseconds> invoiceAnswerLimit_;
  // With invoiceAnswerLimit_: what sees the invoices client's requests after the sign-in header is added.
  std::vector<std::shared_ptr<net::RequestInterceptor>> invoiceInterceptors_;
  std::vector<ProviderOverride> extraOverrides_;

private:
  void startProgram();

  std::unique_ptr<ProviderContainer> container_;
};

}  // namespace orvo::test
