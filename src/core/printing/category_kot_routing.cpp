/*
 * Splits kitchen items into tickets by printer and later turns a ticket's key back into printers.
 * groupDeltasByPrinterTargets finds each item's category, then the category's printer, and files
 * the item under the key of its targets; targetsForKey does the reverse with the same findPrinter.
 * Ids on both ways pass through normalizeId, so its rules must stay the same for keys and saved
 * printers. When a lookup leads nowhere, the general kitchen printers take the item.
 */
#include "core/printing/category_kot_routing.h"

#include <QSet>

#include <algorithm>
#include <cmath>

#include "core/printing/printer_facade.h"
#include "core/utils/number_parsing.h"

namespace orvo {

namespace {

// Whole numbers beyond this lose digits as doubles; such ids stay as written.
constexpr double kLargestExactWhole = 9007199254740992.0;  // 2^53

// Falls back to the id as saved when it normalises to nothing, so that such printers are still
// told apart when duplicates are dropped.
QString printerKeyId(const SavedPrinterDevice& printer) {
  const QString normalised = CategoryKotRouting::normalizeId(printer.id);
  return normalised.isEmpty() ? printer.id : normalised;
}

}  // namespace

QString CategoryKotRouting::normalizeId(const std::optional<QString>& id) {
  const QString text = id.value_or(QString()).trimmed();
  if (text.isEmpty() || text.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("0")) {
    return QString();
  }
  const std::optional<double> number = parseNumber(text);
  // "12.5" is not whole and stays text; "9007199254740993" is beyond the limit and stays as
  // written, since as a double it would turn into a neighbouring id. The limit also keeps the cast
  // below within the range of qint64.
  if (number && std::isfinite(*number) && *number == std::round(*number) && std::fabs(*number) < kLargestExactWhole) {
    const qint64 whole = static_cast<qint64>(*number);
    // "0.0" and "00" mean no printer as "0" does.
    return whole == 0 ? QString() : QString::number(whole);
  }
  return text;
}

QMap<QString, PosCategory> CategoryKotRouting::buildLookup(const QMap<QString, PosCategory>& categories) {
  QMap<QString, PosCategory> lookup;
  for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
    const QString key = normalizeId(it.key());
    if (!key.isEmpty()) lookup.insert(key, it.value());
  }
  // Runs second so that a category's own id replaces an entry made from a map key. A category with
  // id "7" stored under "5" can be found by both, unless another category has the id "5".
  for (const PosCategory& category : categories) {
    const QString key = normalizeId(category.id);
    if (!key.isEmpty()) lookup.insert(key, category);
  }
  return lookup;
}

std::optional<PosCategory> CategoryKotRouting::categoryForLine(const QMap<QString, PosCategory>& lookup,
                                                               const KitchenDelta& delta) {
  const std::optional<QString>& raw = delta.line.product.categoryId;
  const QString normalised = normalizeId(raw);
  if (normalised.isEmpty()) return std::nullopt;
  if (const auto it = lookup.constFind(normalised); it != lookup.cend()) return *it;
  // Keys made by buildLookup are already normalised; this second try matters for a map keyed by
  // ids as written.
  if (const auto it = lookup.constFind(raw.value_or(QString()).trimmed()); it != lookup.cend()) return *it;
  return std::nullopt;
}

std::optional<SavedPrinterDevice> CategoryKotRouting::findPrinter(const QString& id, const PrinterFacade& printers) {
  // The exact id goes first, so with both "012" and "12" saved each is still found by its own
  // spelling.
  if (std::optional<SavedPrinterDevice> exact = printers.findDeviceById(id)) return exact;
  const QString wanted = normalizeId(id);
  if (wanted.isEmpty()) return std::nullopt;
  for (const QList<SavedPrinterDevice>& list : {printers.kitchenPrinters(), printers.invoicePrinters()}) {
    for (const SavedPrinterDevice& printer : list) {
      if (normalizeId(printer.id) == wanted) return printer;
    }
  }
  return std::nullopt;
}

QString CategoryKotRouting::targetKey(const QList<SavedPrinterDevice>& printers) {
  QStringList ids;
  for (const SavedPrinterDevice& printer : printers) {
    const QString id = normalizeId(printer.id);
    if (!id.isEmpty()) ids << id;
  }
  // Sorting makes the key independent of the order of the printers: 9 and 10 give "10|9" either
  // way, as they are compared as text. Without it the same printers could get two tickets.
  std::sort(ids.begin(), ids.end());
  return ids.join(u'|');
}

KitchenDeltaGroups CategoryKotRouting::groupDeltasByPrinterTargets(const QMap<QString, PosCategory>& categories,
                                                                   const std::vector<KitchenDelta>& deltas,
                                                                   const PrinterFacade& printers) {
  const QMap<QString, PosCategory> lookup = buildLookup(categories);
  KitchenDeltaGroups groups;
  for (const KitchenDelta& delta : deltas) {
    QList<SavedPrinterDevice> targets;
    const std::optional<PosCategory> category = categoryForLine(lookup, delta);
    if (category && category->kotPrinterId && !category->kotPrinterId->trimmed().isEmpty()) {
      if (std::optional<SavedPrinterDevice> printer = findPrinter(category->kotPrinterId->trimmed(), printers)) {
        targets << *printer;
      }
    }
    // Reached with no targets when the product has no known category, the category names no
    // printer, or that printer is not saved.
    if (targets.isEmpty()) targets = printers.resolveKitchenTargets();
    const QString key = targetKey(targets);
    // Items meet by key, whatever way they got their printers: a category's own printer and an
    // equal general target share one ticket. The search runs over a vector because a map would
    // lose the order of first appearance.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == key; });
    if (group == groups.end()) {
      groups.emplace_back(key, std::vector<KitchenDelta>{});
      // Adding an entry may move the vector's storage, so the iterator is taken anew.
      group = std::prev(groups.end());
    }
    group->second.push_back(delta);
  }
  return groups;
}

QList<SavedPrinterDevice> CategoryKotRouting::targetsForKey(const QString& key, const PrinterFacade& printers) {
  if (key.trimmed().isEmpty()) return printers.resolveKitchenTargets();
  QList<SavedPrinterDevice> targets;
  QSet<QString> taken;
  for (const QString& part : key.split(u'|', Qt::SkipEmptyParts)) {
    const std::optional<SavedPrinterDevice> printer = findPrinter(part, printers);
    if (!printer) continue;
    const QString id = printerKeyId(*printer);
    // Two parts can lead to one printer, as "12" and "012" may, and it must not print the ticket
    // twice.
    if (taken.contains(id)) continue;
    taken.insert(id);
    targets << *printer;
  }
  // Parts without a saved printer are dropped one by one; the general printers step in only when
  // none is left.
  return targets.isEmpty() ? printers.resolveKitchenTargets() : targets;
}

}  // namespace orvo
