#pragma once

// The pieces of the invoice request body that depend only on their inputs: the item objects of the cart
// lines, the texts of prices, discounts and VAT rates, the payment map's split rows and the drawer rule.
#include <QList>
#include <QString>

#include <optional>

#include "core/models/cart_line.h"
#include "core/utils/invoice_amounts.h"
#include "core/utils/json.h"

namespace orvo {

// The "price" text of a unit price: in the filling-station layout always six decimals ("0.000000" when
// not above 0); otherwise a whole number without decimals, else six decimals with trailing zeros removed.
QString formatInvoiceUnitPrice(double unitPriceExclVat, bool gasStationLayout);
// A discount percent as text: a whole number without decimals, else two decimals (an amount's percent may
// need more: buildInvoiceItems).
QString formatInvoiceDiscount(double percent);
// A VAT rate as text: "0" when not a finite number above 0, "15" above 15, else a whole number or two
// decimals.
QString formatInvoiceVat(double rate);

// An add-on option's price with VAT at the rate, to the halala: what its chip shows and what it adds to a unit,
// so the chips add up to what the add-ons charge (2.50 and 1.30 before VAT are +2.88 and +1.50, 4.38 together).
double addonOptionPriceInclVat(double priceExclVat, double vatRate);

// A line's unit price with VAT, which rules its amounts: the cashier's price with VAT (or the price without VAT
// they typed, with VAT), else the product's selling price with VAT (sellingPriceInclVat), to the halala, plus
// each add-on's price with VAT, to the halala. A record's price without VAT that differs from its price with
// VAT by a rounding (8.70 beside 10.00) is not used: the tile, the row, the footer, the receipt and the stored
// invoice all charge 10.00 a unit; one that differs by more (55.00 beside 63.25 at 0 %) rules, with its VAT.
double invoiceUnitPriceInclVat(const CartLine& line);
// The unit price without VAT a line's item is sent at: its unit price with VAT without VAT, less the add-ons
// sent beside it, so that the back end's (price + add-ons) with VAT gives the unit price with VAT back; never
// below 0. A line without any price with VAT is sent at the product's price without VAT.
double invoiceUnitPriceExclVat(const CartLine& line);

// One item object per line in cart order ("id", "product_no", "product_name", "quantity", "price",
// "discount", "vat", then "tax_code", "product_packaging_id", "addons", "narration" when they apply). A
// cart discount replaces every line's own discount. A percent is sent as typed (0 to 100, with its own
// decimals, two at least and six at most: a draft's 0.333 comes back as it went); an
// amount (VAT included) is taken to the halala: a line's amount off its line, a cart amount shared among the
// lines in proportion to their totals (the shares add up to the amount), each item's "discount" being the
// percent with as few decimals as take its amount (1.00 off 300.00: 0.333). A fuel
// line's quantity is the litres its amount (VAT included) buys at the very price and VAT rate its item
// carries, so that the back end's line gives back that amount.
Json buildInvoiceItems(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                       std::optional<double> cartDiscountPercent, bool packagingEnabled, bool gasStationLayout);

// The cart discount as the percent every item carries: the percent (0 to 100) when above 0; else the
// amount over the lines' subtotals (0 to 100); 0 without a cart discount.
double invoiceCartDiscountPercent(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                                  std::optional<double> cartDiscountPercent);

// What the invoice of these lines will carry: the amounts of the very item objects a sale sends.
InvoiceAmounts cartInvoiceAmounts(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                                  std::optional<double> cartDiscountPercent);

// What the sale's invoice will total, in money: the amount a payment of these lines settles, and the total
// the cart's footer shows. With a cart discount beside the lines' own discounts it is less than what the
// cart's running total takes off, as the cart discount replaces the lines' discounts on the invoice.
double cartAmountDue(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                     std::optional<double> cartDiscountPercent);

// The split rows as sent: each row's "payment_method", when not blank, in the back end's form.
QList<Json> toApiSplitRows(const QList<Json>& rows);

// The drawer opens only with the cart's drawer switch on, the status exactly "close" and the method (or
// a split row's method) "cash" once trimmed and lower-cased.
bool shouldKickCashDrawerOnCheckout(bool drawerSwitch, const QString& apiPaymentMethod, const QString& paymentStatus,
                                    const QList<Json>& apiSplitRows);

}  // namespace orvo
