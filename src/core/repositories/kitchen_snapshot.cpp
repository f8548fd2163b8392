/*
 * Works out what a kitchen ticket still has to carry by comparing the cart with the quantities
 * already sent for the same order. Cart lines are reduced to text signatures, their quantities
 * summed per signature, and the sums compared with those stored for the order key. All orders
 * share one JSON preference, so each change reads everything, alters one order and writes
 * everything back. When the store refuses a write, held_ keeps the full set and takes the place of
 * the stored text until a write succeeds.
 */
#include "core/repositories/kitchen_snapshot.h"

#include <QLoggingCategory>

#include <algorithm>

#include "core/utils/json.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcKitchenMemory, "orvo.kitchen.memory")

QString kPreference() { return QString::fromLatin1(KitchenSnapshotStorage::kPreferenceKey); }

// Finds the entry or appends one at 0, keeping insertion order. The reference holds only until the
// next append, which may move the vector's elements, so it should be used at once.
double& entryFor(KitchenQuantities& quantities, const QString& signature) {
  for (auto& [key, quantity] : quantities) {
    if (key == signature) return quantity;
  }
  quantities.emplace_back(signature, 0.0);
  return quantities.back().second;
}

}  // namespace

// Product 12 named "Tea" with the option "Sugar" and the note "Hot" gives
// "p:12|n:tea|a:sugar|d:hot". The signatures are stored between runs, so a change to this format
// would make items already sent look new and send them to the kitchen again.
QString kitchenLineSignature(const CartLine& line) {
  QStringList names;
  if (line.foodOptions) {
    for (const InvoiceAddonGroup& group : line.foodOptions->addons) {
      for (const InvoiceAddonOption& option : group.options) {
        const QString name = option.name.trimmed().toLower();
        if (!name.isEmpty()) names << name;
      }
    }
    // The flat names are a fallback only, so an add-on present in both forms does not enter the
    // signature twice.
    if (names.isEmpty()) {
      for (const CartFlatAddon& addon : line.foodOptions->flatAddons) {
        const QString name = addon.name.trimmed().toLower();
        if (!name.isEmpty()) names << name;
      }
    }
  }
  // Sorting makes the order of choosing irrelevant. Repeated names stay, so an option taken twice
  // gives another signature than the same option taken once.
  std::sort(names.begin(), names.end());
  const QString note = line.foodOptions && line.foodOptions->note ? line.foodOptions->note->trimmed().toLower() : QString();
  return QStringLiteral("p:") + line.product.id + QStringLiteral("|n:") + line.product.name.trimmed().toLower() +
         QStringLiteral("|a:") + names.join(QLatin1Char(',')) + QStringLiteral("|d:") + note;
}

KitchenQuantities buildKitchenQtyBySignature(const QList<CartLine>& lines) {
  KitchenQuantities quantities;
  // Two lines of 2 and 1 with the same signature end up as one entry of 3.
  for (const CartLine& line : lines) entryFor(quantities, kitchenLineSignature(line)) += line.quantity;
  return quantities;
}

KitchenSnapshotStorage::KitchenSnapshotStorage(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

std::vector<std::pair<QString, KitchenQuantities>> KitchenSnapshotStorage::readAll() const {
  // After a refused write the stored text is older than the memory, so the memory answers for all
  // orders.
  if (held_) return *held_;
  std::vector<std::pair<QString, KitchenQuantities>> orders;
  const std::optional<QString> text = preferences_->getString(kPreference());
  if (!text || text->isEmpty()) return orders;
  const Json decoded = readJson(text->toStdString());
  if (decoded.is_discarded() || !decoded.is_object()) return orders;
  for (const auto& [orderKey, inner] : decoded.items()) {
    // One malformed order is skipped and the others are still read.
    if (!inner.is_object()) continue;
    KitchenQuantities quantities;
    for (const auto& [signature, value] : inner.items()) {
      quantities.emplace_back(QString::fromStdString(signature), parseNumber(jsonTextForm(value)).value_or(0.0));
    }
    orders.emplace_back(QString::fromStdString(orderKey), std::move(quantities));
  }
  return orders;
}

KitchenQuantities KitchenSnapshotStorage::readForDraft(const QString& orderKey) const {
  for (auto& [key, quantities] : readAll()) {
    if (key == orderKey) return quantities;
  }
  return {};
}

bool KitchenSnapshotStorage::holds(const QString& orderKey) const {
  for (const auto& [key, quantities] : readAll()) {
    if (key == orderKey) return true;
  }
  return false;
}

void KitchenSnapshotStorage::writeForDraft(const QString& orderKey, const KitchenQuantities& quantities) {
  // Starting from readAll brings in the orders held in memory as well, so a write that succeeds
  // stores those too.
  auto orders = readAll();
  auto found = std::find_if(orders.begin(), orders.end(), [&](const auto& order) { return order.first == orderKey; });
  if (found != orders.end()) {
    found->second = quantities;
  } else {
    orders.emplace_back(orderKey, quantities);
  }
  writeAll(orders);
}

void KitchenSnapshotStorage::clearDraft(const QString& orderKey) {
  // No memory kept at all: nothing to clear, and no write (the first sale after a start would wait on one).
  if (!held_ && !preferences_->contains(kPreference())) return;
  auto orders = readAll();
  std::erase_if(orders, [&](const auto& order) { return order.first == orderKey; });
  writeAll(orders);
}

bool KitchenSnapshotStorage::saveHeld() {
  if (!held_) return true;
  // A copy, because writeAll assigns or resets held_ while it works with the list it was given.
  const std::vector<std::pair<QString, KitchenQuantities>> orders = *held_;
  writeAll(orders);
  // writeAll returns no result; whether held_ is still set tells if the write was refused.
  return !held_;
}

void KitchenSnapshotStorage::writeAll(const std::vector<std::pair<QString, KitchenQuantities>>& orders) {
  Json all = Json::object();
  for (const auto& [orderKey, quantities] : orders) {
    Json inner = Json::object();
    for (const auto& [signature, quantity] : quantities) inner[signature.toStdString()] = quantity;
    all[orderKey.toStdString()] = std::move(inner);
  }
  if (!preferences_->setString(kPreference(), QString::fromStdString(all.dump()))) {
    // The full set is held, not just the changed order, since readAll uses it in place of the
    // stored text.
    held_ = orders;
    qCWarning(lcKitchenMemory).noquote() << "[kitchen] memory held for the run: the disk refused the write";
    return;
  }
  // The text just stored contains everything that was held, so the memory can go.
  held_.reset();
}

// Only reads the storage: until the returned quantities are stored with writeForDraft, another
// call with the same lines gives the same deltas. With 2 sent and 5 now in the cart the delta is
// 3; with 2 sent and 1 now there is none, but the returned quantities say 1.
std::pair<KitchenQuantities, std::vector<KitchenDelta>> computeKitchenDeltasForDraft(
    const QString& orderKey, const QList<CartLine>& lines, const KitchenSnapshotStorage& storage) {
  const KitchenQuantities sent = storage.readForDraft(orderKey);
  KitchenQuantities current = buildKitchenQtyBySignature(lines);
  std::vector<KitchenDelta> deltas;
  for (const auto& [signature, quantity] : current) {
    double before = 0;
    for (const auto& [key, value] : sent) {
      if (key == signature) {
        before = value;
        break;
      }
    }
    const double difference = quantity - before;
    // The small margin absorbs rounding in sums of fractions: 0.1 + 0.2 comes out slightly above
    // 0.3 and must not count as something new to send.
    if (difference <= 1e-9) continue;
    // The first matching line stands for all lines of its signature, so its own quantity may
    // differ from the delta: unsent lines of 2 and 1 give the line of 2 with a delta of 3.
    for (const CartLine& line : lines) {
      if (kitchenLineSignature(line) == signature) {
        deltas.push_back({line, difference});
        break;
      }
    }
  }
  return {std::move(current), std::move(deltas)};
}

}  // namespace orvo
