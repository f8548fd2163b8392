// The unit price an invoice line shows in the invoice browser is the price with VAT, whether the invoice
// is the one a sale just created (as checkout keeps it), a listed one, or one fetched again.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "core/providers/invoices_api_provider.h"
#include "core/services/invoices_api.h"
#include "core/utils/money.h"
#include "features/pos/transactions/pos_invoice_expand_lines.h"
#include "support/qcoro_test.h"
#include "transactions_fixture.h"

namespace orvo {
namespace {

using test::TransactionsFixture;

class InvoiceLinePricesTest : public TransactionsFixture {};

QStringList pricesOf(const QList<InvoiceReturnLine>& lines) {
  QStringList prices;
  for (const InvoiceReturnLine& line : lines) prices << formatSar(line.unitPrice);
  return prices;
}

TEST_F(InvoiceLinePricesTest, ALineShowsItsPriceWithVatAsCreatedListedOrFetchedAgain) {
  // Two teas at 11.50 with VAT, a cake at 9.00 and water without VAT, as checkout sends them.
  const Json body = Json::parse(R"({
    "type": "simplified-tax-invoice", "draft": false,
    "items": [
      {"id": 101, "product_no": "101", "product_name": "Tea", "quantity": 2, "price": "10", "discount": "0", "vat": "15"},
      {"id": 102, "product_no": "102", "product_name": "Cake", "quantity": 1, "price": "7.826087", "discount": "0", "vat": "15"},
      {"id": 103, "product_no": "103", "product_name": "Water", "quantity": 1, "price": "2", "discount": "0", "vat": "0"}
    ],
    "payment_status": "close", "payment_method": "cash"
  })");
  const QStringList withVat{QStringLiteral("SAR 11.50"), QStringLiteral("SAR 9.00"), QStringLiteral("SAR 2.00")};
  const std::shared_ptr<InvoicesApi> api = container().read(invoicesApiProvider);
  const InvoiceRecord created = test::runTask(api->createInvoice(body));
  const InvoiceRecord fetched = test::runTask(api->getInvoice(created.id));
  EXPECT_EQ(pricesOf(invoiceLinesShown(created.raw)), withVat) << "as the sale created it";
  EXPECT_EQ(pricesOf(invoiceLinesShown(fetched.raw)), withVat) << "as fetched again";

  // Listed in the browser with its lines, the invoice unfolds without a second fetch and shows the same.
  openPanel();
  ORVO_WAIT_TRUE(row(created.id) != nullptr);
  click(row(created.id)->findChild<QPushButton*>(QStringLiteral("expandToggle")));
  ORVO_WAIT_EQ(row(created.id)->findChildren<QFrame*>(QStringLiteral("invoiceLine")).size(), 3);
  QStringList shown;
  for (QFrame* line : row(created.id)->findChildren<QFrame*>(QStringLiteral("invoiceLine"))) {
    shown << line->findChild<QLabel*>(QStringLiteral("linePrice"))->text();
  }
  EXPECT_EQ(shown, withVat);
  screenshot(QStringLiteral("line_prices"));
}

}  // namespace
}  // namespace orvo
