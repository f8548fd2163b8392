#pragma once

// What the kitchen has already received of each open order, kept in the preference store so that it
// survives a restart: a later kitchen ticket of the same order carries only what was added since.
//
// An order is stored under its key (its draft invoice id, or the cart's kitchen key while it has none) as
// the quantities already sent of each kitchen item. Lines are the same kitchen item when their kitchen
// line signatures are equal, whatever their price, discount or packaging.
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "core/models/cart_line.h"

namespace orvo {

class PreferenceStore;

// Quantities by kitchen line signature, in insertion order.
using KitchenQuantities = std::vector<std::pair<QString, double>>;

// "p:" + product id + "|n:" + the product name trimmed and lower-cased + "|a:" + the line's add-on option
// names (trimmed, lower-cased, blanks left out; the flat add-on names when the grouped ones give none),
// sorted and joined by "," + "|d:" + the note trimmed and lower-cased.
QString kitchenLineSignature(const CartLine& line);

// Each line's quantity added to the entry of its signature.
KitchenQuantities buildKitchenQtyBySignature(const QList<CartLine>& lines);

// A kitchen item to send now: the first line that carries it and the quantity not yet sent.
struct KitchenDelta {
  CartLine line;
  double qty = 0;

  bool operator==(const KitchenDelta&) const = default;
};

class KitchenSnapshotStorage {
public:
  static constexpr auto kPreferenceKey = "pos_kitchen_qty_by_signature_v1";

  explicit KitchenSnapshotStorage(std::shared_ptr<PreferenceStore> preferences);

  // Every stored order; a missing or damaged preference reads as none. An inner quantity is read from
  // its text form, 0 when that is not a number.
  std::vector<std::pair<QString, KitchenQuantities>> readAll() const;
  // The stored quantities of one order; empty when none.
  KitchenQuantities readForDraft(const QString& orderKey) const;
  // Whether the order has an entry at all (an empty one counts: nothing of it went to the kitchen yet).
  bool holds(const QString& orderKey) const;
  // Replaces the order's entry. A write the store refuses is held in memory for the run (and written with
  // the next write the store takes): what the kitchen was sent is never forgotten while the program runs, or
  // the next ticket would send it again.
  void writeForDraft(const QString& orderKey, const KitchenQuantities& quantities);
  // Removes the order's entry (the preference is written even when there was none, unless nothing at all is
  // stored); held in memory as above.
  void clearDraft(const QString& orderKey);
  // The disk refused the last write: the memory holds what it could not keep.
  bool heldInMemory() const { return held_.has_value(); }
  // Writes what the memory holds once more; false while the disk still refuses it (closing the program
  // then loses it, and the next ticket of an open order would send again what the kitchen has).
  bool saveHeld();

private:
  void writeAll(const std::vector<std::pair<QString, KitchenQuantities>>& orders);

  std::shared_ptr<PreferenceStore> preferences_;
  std::optional<std::vector<std::pair<QString, KitchenQuantities>>> held_;
};

// The lines' quantities now and the items whose quantity grew by more than 1e-9 since the order's stored
// quantities (an item never sent counts fully); lowered or removed items give nothing.
std::pair<KitchenQuantities, std::vector<KitchenDelta>> computeKitchenDeltasForDraft(
    const QString& orderKey, const QList<CartLine>& lines, const KitchenSnapshotStorage& storage);

}  // namespace orvo
