#pragma once

namespace orvo {

// Price rules of editing a cart line's price.
class CartLinePriceEdit {
public:
  // The catalogue price to send as excluding VAT: 0 for a price that is not above 0; the price
  // itself when it already excludes VAT or the rate is not above 0; otherwise the price divided by
  // (1 + rate / 100).
  static double catalogPriceExclForApi(bool priceExcludesVat, double price, double vatRatePercent);
};

}  // namespace orvo
