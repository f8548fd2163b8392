#pragma once

// Which kitchen printers receive which kitchen items. A category may name the printer of its kitchen
// tickets; items of categories without one (or whose printer is not saved) go to the general kitchen
// printers (the kitchen printers, else the receipt printers).
//
// A routing key names the printers of one ticket: their normalised ids, empty ones left out, sorted as
// text and joined by "|". Ids are compared in their normalised form on both sides, so a printer saved as
// "012" is the printer a category names as "12" or "12.0".
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "core/repositories/kitchen_snapshot.h"
#include "core/models/pos_category.h"
#include "core/settings/printers/saved_printer_device.h"

namespace orvo {

class PrinterFacade;

// Deltas by routing key, keys in the order they first appear, deltas in their own order.
using KitchenDeltaGroups = std::vector<std::pair<QString, std::vector<KitchenDelta>>>;

class CategoryKotRouting {
public:
  CategoryKotRouting() = delete;

  // Trimmed; "", "null" and "0" give ""; a text that reads as a whole number gives that number's decimal
  // text ("012", "12.0" and "1.2e1" give "12"); any other text gives itself trimmed.
  static QString normalizeId(const std::optional<QString>& id);

  // Each delta under the key of its category's printer when that printer is saved, else under the key of
  // the general kitchen printers. `categories` is keyed by category id.
  static KitchenDeltaGroups groupDeltasByPrinterTargets(const QMap<QString, PosCategory>& categories,
                                                        const std::vector<KitchenDelta>& deltas,
                                                        const PrinterFacade& printers);

  // The saved printers a key names, each once, in the key's order; the general kitchen printers for a
  // blank key or one that names no saved printer.
  static QList<SavedPrinterDevice> targetsForKey(const QString& key, const PrinterFacade& printers);

  static QString targetKey(const QList<SavedPrinterDevice>& printers);

  // The saved printer (kitchen printers first, then receipt printers) whose id is the id, else whose
  // normalised id is the id's normalised form.
  static std::optional<SavedPrinterDevice> findPrinter(const QString& id, const PrinterFacade& printers);

  // The category of the delta's product, looked up by its normalised id, else by its trimmed id.
  static std::optional<PosCategory> categoryForLine(const QMap<QString, PosCategory>& lookup, const KitchenDelta& delta);

  // The categories under their normalised ids: keys first, then each category's own id, which wins.
  static QMap<QString, PosCategory> buildLookup(const QMap<QString, PosCategory>& categories);
};

}  // namespace orvo
