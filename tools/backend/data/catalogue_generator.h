#pragma once

#include "backend/json.h"

namespace orvo::backend {

// A large, deterministic product list for benchmarks: the same count always gives the same ids, names,
// prices and barcodes. Product n (from 1) is "Product n" / "منتج n", priced between 1.00 and 99.99, with a
// valid EAN-13 barcode starting "62".
Json generateCatalogue(int productCount);

// The EAN-13 check digit for twelve digits.
int ean13CheckDigit(const QByteArray& twelveDigits);

}  // namespace orvo::backend
