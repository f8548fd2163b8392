// What the cashier typed or was shown is what the sale takes, to the halala: an amount off a line or off the
// order, the add-on chips, the packaging picker's price, a record whose two prices contradict each other. For
// each, the row, the footer, the invoice the local back end stores and the receipt it lays out agree with it.
// Returns refund a line's total and no more, and the back office's report shows what they refunded.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "checkout_fixture.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/mappers/pos_product_mapper.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/reports_api_provider.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/invoices_api.h"
#include "core/services/reports_api.h"
#include "core/utils/money.h"
#include "features/pos/dialogs/pos_packaging_picker_dialog.h"
#include "features/pos/dialogs/pos_product_addon_state.h"
#include "features/pos/orders/pos_invoice_actions.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_discount_utils.h"
#include "features/pos/services/pos_line_amounts.h"
#include "features/pos/widgets/pos_cart_totals.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

qint64 centsOf(const backend::Json& object, const char* key) {
  const backend::Json value = object.value(key, backend::Json());
  return value.is_number() ? std::llround(value.get<double>() * 100) : -1;
}

Product repriced(Product product, double price) {
  product.price = price;
  return product;
}

QString sarText(qint64 cents) { return QStringLiteral("SAR ") + formatCents(cents); }

// Egg (10.00 with VAT 15, 8.70 without: the price with VAT rules).
Product egg() {
  Product product{.id = QStringLiteral("1"), .name = QStringLiteral("Egg"), .price = 10.00, .vatRate = 15};
  product.priceExclVat = 8.70;
  product.categoryId = QStringLiteral("4");
  return product;
}

AddonGroup extrasOf(std::vector<AddonOption> options) {
  AddonGroup group;
  group.id = 40;
  group.name = QStringLiteral("Extras");
  group.selectionType = QStringLiteral("Multiple Choice");
  group.options = std::move(options);
  return group;
}

ProductPackaging packagingAt(qint64 id, const char* unit, double salePrice, std::optional<double> inclVat) {
  ProductPackaging packaging;
  packaging.id = id;
  packaging.unitName = QString::fromLatin1(unit);
  packaging.salePrice = salePrice;
  packaging.salePriceInclVat = inclVat;
  return packaging;
}

// Sukkari Dates per kilo as the back end sends it: VAT 0, 55.00 without VAT and 63.25 with it.
Product sukkariDates() {
  return PosProductMapper::fromApiJson(Json::parse(R"json({"id": 2, "name": "Sukkari Dates (kg)", "category_id": 4,
      "price": "55.00", "price_incl_vat": "63.25", "display_price_incl_vat": "63.25", "vat_rate": 0})json"));
}

class AmountsAsShownTest : public CheckoutFixture {
protected:
  void SetUp() override {
    CheckoutFixture::SetUp();
    if (HasFatalFailure()) return;
    sellAtAnOpenSession();
  }

public:
  using CheckoutFixture::lineOf;

  // Adds what the add-on sheet answers for the product with the options chosen, as the selling screen does;
  // checks that the chips add up to the add-ons the sheet shows.
  void addWithOptions(const Product& product, const std::vector<int>& chosen, const QStringList& chips,
                      qint64 addonsCents) {
    PosProductAddonState sheet(product, std::nullopt, product.price, std::nullopt, QStringLiteral("en"));
    const AddonGroup& group = product.addonGroups.front();
    QStringList shown;
    qint64 chipSum = 0;
    for (int index : chosen) {
      const AddonOption& option = group.options[static_cast<size_t>(index)];
      sheet.toggle(group, option, index);
      const double chip = sheet.optionPriceInclVat(option.price);
      shown << QStringLiteral("+") + formatSar(chip);
      chipSum += std::llround(chip * 100);
    }
    EXPECT_EQ(shown, chips);
    EXPECT_EQ(sheet.unitBreakdown().addonsCents, addonsCents);
    EXPECT_EQ(chipSum, sheet.unitBreakdown().addonsCents) << "the chips add up to the add-ons";
    EXPECT_EQ(sheet.lineTotalCents(), sheet.unitBreakdown().baseCents + sheet.unitBreakdown().addonsCents);
    const ProductAddonSelection selection = sheet.buildSelection();
    cart().addProductWithOptions(product, selection.discountAmount, selection.discountPercent, selection.foodOptions,
                                 std::nullopt, selection.quantity, selection.vatRate, selection.taxCode);
  }

  // The receipt the back end lays out for the invoice: its lines' amounts and its totals.
  std::pair<QStringList, QStringList> receiptOf(const QString& invoiceId) {
    const Json receipt = runTask(container().read(invoicesApiProvider)->fetchPrintJson(invoiceId, "1"));
    QStringList lines;
    QStringList totals;
    for (const Json& block : receipt.value("blocks", Json::array())) {
      if (block.value("type", "") == "table") {
        for (const Json& row : block["rows"]) lines << QString::fromStdString(row["cells"].back().value("text", ""));
      }
      if (block.value("type", "") == "totals") {
        for (const Json& row : block["rows"]) totals << QString::fromStdString(row.value("value", ""));
      }
    }
    return {lines, totals};
  }
};

TEST_F(AmountsAsShownTest, RowFooterReceiptAndStoredInvoiceTakeWhatTheCashierTypedOrWasShown) {
  Product burger = repriced(tea(), 12.50);
  burger.name = QStringLiteral("Burger");
  burger.priceExclVat = 10.869565;
  burger.addonGroups = {extrasOf({AddonOption{.id = 41, .name = QStringLiteral("Cheese"), .price = 2.50},
                                AddonOption{.id = 42, .name = QStringLiteral("Sauce"), .price = 1.30},
                                AddonOption{.id = 43, .name = QStringLiteral("Onion"), .price = 1.10}})};
  Product tray = repriced(cake(), 1000.00);
  tray.name = QStringLiteral("Party Tray");
  tray.priceExclVat = 869.565217;
  Product coffee = tea();
  coffee.name = QStringLiteral("Coffee Beans");
  coffee.packagings = {packagingAt(71, "Bag", 16.20, std::nullopt), packagingAt(72, "Box", 40, 46)};
  Product dates = sukkariDates();
  dates.packagings = {packagingAt(81, "Carton", 55.00, 63.25)};

  struct Case {
    const char* name;
    std::function<void(AmountsAsShownTest&, CartNotifier&)> ringUp;
    std::vector<qint64> rows;  // each row's amount, newest first, in halalas
    QStringList labels;        // each row's discount label
    qint64 total;              // the footer's total
  };
  const Case cases[] = {
      // It took 0.99 (sent as 0.33 %) while the row said "-1.00".
      {"1.00 off Egg x 30",
       [](AmountsAsShownTest& t, CartNotifier& cart) {
         cart.addProduct(egg());
         cart.updateLineQuantity(t.lineOf(egg()), 30);
         cart.applyItemDiscount(t.lineOf(egg()), false, 1.00);
       },
       {29900}, {QStringLiteral("-1.00")}, 29900},
      // It charged 666.70 (33.33 %).
      {"333.33 off 1000.00",
       [&](AmountsAsShownTest& t, CartNotifier& cart) {
         cart.addProduct(tray);
         cart.applyItemDiscount(t.lineOf(tray), false, 333.33);
       },
       {66667}, {QStringLiteral("-333.33")}, 66667},
      // 3.11 off 34.00 took 3.10: each line rounded its share of one percent on its own.
      {"3.11 off the order",
       [](AmountsAsShownTest&, CartNotifier& cart) {
         cart.addProduct(tea());
         cart.addProduct(tea());
         cart.addProduct(cake());
         cart.addProduct(water());
         cart.applyCartDiscount(false, 3.11);
       },
       {200, 900, 2300}, {QString(), QString(), QString()}, 3089},
      // The chips showed +2.88 and +1.50 over add-ons of 4.37.
      {"chips 2.88 and 1.50",
       [&](AmountsAsShownTest& t, CartNotifier&) {
         t.addWithOptions(burger, {0, 1}, {QStringLiteral("+SAR 2.88"), QStringLiteral("+SAR 1.50")}, 438);
       },
       {1688}, {QString()}, 1688},
      // The chips showed +1.27 and +2.88 over add-ons of 4.14.
      {"chips 1.27 and 2.88",
       [&](AmountsAsShownTest& t, CartNotifier&) {
         t.addWithOptions(burger, {2, 0}, {QStringLiteral("+SAR 1.27"), QStringLiteral("+SAR 2.88")}, 415);
       },
       {1665}, {QString()}, 1665},
      // The picker showed SAR 16.20 and the line charged 18.63.
      {"a packaging without a price with VAT",
       [&](AmountsAsShownTest&, CartNotifier& cart) {
         EXPECT_EQ(formatSar(packagingShownPrice(coffee, coffee.packagings[0])), QStringLiteral("SAR 18.63"));
         EXPECT_EQ(formatSar(packagingShownPrice(coffee, coffee.packagings[1])), QStringLiteral("SAR 46.00"));
         cart.addProductWithPackaging(coffee, coffee.packagings[0]);
         cart.addProductWithPackaging(coffee, coffee.packagings[0]);
       },
       {3726}, {QString()}, 3726},
      // It sold at 63.25 with a VAT of 0.
      {"prices further apart than a rounding",
       [&](AmountsAsShownTest&, CartNotifier& cart) {
         EXPECT_EQ(dates.posDisplayPrice(), QStringLiteral("55.00")) << "the tile";
         EXPECT_EQ(formatSar(packagingShownPrice(dates, dates.packagings[0])), QStringLiteral("SAR 55.00"));
         Product loose = dates;
         loose.packagings.clear();
         cart.addProduct(loose);
         cart.addProductWithPackaging(dates, dates.packagings[0]);
       },
       {5500, 5500}, {QString(), QString()}, 11000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.ringUp(*this, cart());
    const CartState state = container().read(cartProvider);
    const PosCartDisplayTotals footer =
        posCartDisplayTotals(state.lines, state.cartDiscountAmount, state.cartDiscountPercent);
    EXPECT_EQ(footer.lineCents, c.rows);
    QStringList labels;
    for (const CartLine& line : state.lines) labels << formatLineDiscountLabel(line);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(footer.totalCents, c.total);
    EXPECT_EQ(footer.subtotalCents - footer.discountCents + footer.taxCents, footer.totalCents);

    const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(result.success) << result.toastText().toStdString();
    const backend::Json* stored = invoice(*result.invoiceId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(centsOf(*stored, "total"), c.total);
    EXPECT_EQ(centsOf(*stored, "total_vat"), footer.taxCents);
    const backend::Json items = stored->value("items", backend::Json());
    ASSERT_TRUE(items.is_array() && items.size() == c.rows.size()) << stored->dump();
    qint64 itemSum = 0;
    for (size_t i = 0; i < items.size(); ++i) itemSum += centsOf(items[i], "total");
    EXPECT_EQ(itemSum, c.total) << "the stored lines add up to the total";
    // An order discount leaves the rows as they were; its lines are stored after it.
    if (!state.cartDiscountAmount) {
      for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(centsOf(items[i], "total"), c.rows[i]) << items[i].dump();
    }

    const auto [receiptLines, receiptTotals] = receiptOf(*result.invoiceId);
    QStringList storedLines;
    for (const backend::Json& item : items) storedLines << sarText(centsOf(item, "total"));
    EXPECT_EQ(receiptLines, storedLines);
    ASSERT_FALSE(receiptTotals.isEmpty());
    EXPECT_EQ(receiptTotals.back(), sarText(c.total));
    waitForBackgroundWork();
  }
}

// Three returns of one of three eggs from a line of 29.00 (three at 10.00, 1.00 off) refunded 9.67 each, 29.01
// in all, and the back office's report said nothing was returned.
TEST_F(AmountsAsShownTest, ReturnsRefundTheLineAndTheReportShowsThem) {
  cart().addProduct(egg());
  cart().updateLineQuantity(lineOf(egg()), 3);
  cart().applyItemDiscount(lineOf(egg()), false, 1.00);
  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(result.success) << result.toastText().toStdString();
  waitForBackgroundWork();
  const QString id = *result.invoiceId;
  ASSERT_NE(invoice(id), nullptr);
  const backend::Json sold = invoice(id)->value("items", backend::Json()).at(0);
  ASSERT_EQ(centsOf(sold, "total"), 2900);
  const qint64 lineId = sold.value("id", qint64{0});

  std::vector<qint64> refunds;
  for (int i = 0; i < 3; ++i) {
    const Json body = buildInvoiceReturnBody(lineId, 1, QStringLiteral("restock"), Json::parse(invoice(id)->dump()), 1, 1,
                                             QDate(2025, 3, 4));
    runTask(container().read(invoicesApiProvider)->returnInvoice(id, body));
    const backend::Json returns = invoice(id)->value("returns", backend::Json());
    ASSERT_TRUE(returns.is_array() && returns.size() == static_cast<size_t>(i + 1));
    refunds.push_back(centsOf(returns.back(), "amount"));
  }
  EXPECT_EQ(refunds, (std::vector<qint64>{967, 967, 966}));

  const DashboardReportData report = runTask(container().read(reportsApiProvider)->fetchDashboard());
  EXPECT_EQ(std::llround(report.stats.salesReturns * 100), 2900);
}

}  // namespace
}  // namespace orvo::test
