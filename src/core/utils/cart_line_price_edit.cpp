/*
 * Works out a price without VAT, 115 at 15 percent giving 100; a NaN price gives 0.
 */
#include "core/utils/cart_line_price_edit.h"

namespace orvo {

double CartLinePriceEdit::catalogPriceExclForApi(bool priceExcludesVat, double price, double vatRatePercent) {
  if (!(price > 0)) return 0;
  if (priceExcludesVat || !(vatRatePercent > 0)) return price;
  return price / (1 + vatRatePercent / 100);
}

}  // namespace orvo
