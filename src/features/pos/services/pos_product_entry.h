#pragma once

// Every way a product gets into the cart on the selling screens: a tap on a product tile, the customise
// gesture that opens the add-on sheet, and a code typed by a barcode scanner. These decide whether a
// product goes straight into the cart or first needs a packaging choice, a fresher copy from the cache or
// the back end, or the add-on sheet.
//
// They never throw: a failure ends as a red toast on the calling view, and after every wait they end
// silently once that view is gone. The cart is changed only by the final add.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/models/branch_pos_settings.h"
#include "core/models/product.h"
#include "features/pos/services/pos_view_context.h"

namespace orvo {

class ProviderContainer;

// A tile tap (or a scanned product, with `fromBarcode`): a plain product is added at once; a product
// with add-on groups opens the add-on sheet (never for a scan); with packaging on, the packaging is
// chosen first (a scan takes the matched or base packaging without asking).
QCoro::Task<> quickAddPosProduct(std::shared_ptr<PosViewContext> view, ProviderContainer& container, Product product,
                                 bool fromBarcode = false, bool useModern = false);

// The customise gesture: the product completed, its packaging chosen, then the add-on sheet.
QCoro::Task<> addPosProductViaCustomizeDialog(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                              Product product, bool useModern = false);

// A scanned code: looked up in the loaded catalogue, else by the back end's packaging barcodes, and
// handed to quickAddPosProduct. True when a product was found and added. While the catalogue's first load
// runs the cashier is told "pos.barcode.catalog_loading"; a code found nowhere gives "pos.barcode.not_found".
// Callers run one scan at a time (PosBarcodeScanQueue keeps later scans in order).
QCoro::Task<bool> handlePosBarcodeScan(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                       QString code, bool useModern = false);

// The product a scanned code names, by five passes over the whole list in order: the barcode exactly,
// the barcode ignoring case, a packaging barcode (exactly or ignoring case; the answer carries that
// packaging as its matched packaging), the product number, the id. Nothing for a blank code.
std::optional<Product> findExactScannedProduct(const std::vector<Product>& products, const QString& code);

// With a ready tenant: the product completed from the cache (add-on groups, tax details), fetched again
// from the back end when its add-on groups are missing or (with the flag) it has no packagings, keeping
// the cached copy when that fails. Otherwise the product unchanged.
QCoro::Task<Product> resolvePosProduct(ProviderContainer& container, Product product,
                                       bool refreshPackagingsIfEmpty = false);

// The branch's selling switches as they stand: loaded ones, else the load in flight; the defaults
// (packaging off, strict inventory off) when they cannot be loaded.
QCoro::Task<BranchPosSettings> posBranchSettings(ProviderContainer& container);

}  // namespace orvo
