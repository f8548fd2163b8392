#pragma once

#include "backend/json.h"

namespace orvo::backend {

// A large, deterministic product list for benchmarks: the same count always gives the same ids, names,
// prices and barcodes. Product n (from 1) is "Product n" / "منتج n", priced between 1.00 and 99.99 before
// 15 % VAT, with a valid EAN-13 barcode starting "62" on its one packaging. The products refer to the demo
// branch's categories 1 to 5 in turn and, every fourth one, to its add-on groups 1 and 2; their images lie
// under "products/gen-<n>.png" in the back end's storage.
Json generateCatalogue(int productCount);

// The EAN-13 check digit for twelve digits.
int ean13CheckDigit(const QByteArray& twelveDigits);

}  // namespace orvo::backend
