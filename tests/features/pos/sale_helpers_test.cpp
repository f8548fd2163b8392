// Quantity texts of fuel and cart lines, and the kitchen memory of open orders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/repositories/kitchen_snapshot.h"
#include "features/pos/services/gas_station_quantity.h"
#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

TEST(SaleQuantities, InvoiceAndFuelQuantities) {
  struct ApiCase {
    double quantity;
    const char* json;
  };
  // Quantities are rounded to six decimals, and a negative one becomes 0. For example, 2.0000004
  // rounds to 2.000000 and is written as 2, while 0.1234567 becomes 0.123457.
  const ApiCase api[] = {{2.0000004, "2"}, {1.5, "1.5"}, {0, "0"}, {-3, "0"}, {0.1234567, "0.123457"}, {3, "3"}};
  for (const ApiCase& c : api) EXPECT_EQ(formatQuantityForApi(c.quantity).dump(), c.json) << c.quantity;
  // The number must be an integer in the JSON itself; a double of the same value would be written
  // as 2.0.
  EXPECT_TRUE(formatQuantityForApi(2.0000004).is_number_integer());

  struct FuelCase {
    double amount, unitPrice, rate, litres;
  };
  // The amount includes VAT, so the tax comes off before dividing: 115 / 1.15 = 100, and 100 / 2 =
  // 50 litres. A unit price of 0 gives 0 litres instead of a division by zero.
  const FuelCase fuel[] = {{115, 2, 15, 50}, {100, 2, 0, 50}, {0, 2, 15, 0}, {115, 0, 15, 0}, {10, 3, 0, 3.333333}};
  for (const FuelCase& c : fuel) EXPECT_DOUBLE_EQ(fuelQuantityForInvoice(c.amount, c.unitPrice, c.rate), c.litres) << c.amount;
  EXPECT_DOUBLE_EQ(computeFuelQuantityFromAmount(10, 3), 3.333333);
  EXPECT_EQ(computeFuelQuantityFromAmount(10, 0), 0);

  struct TextCase {
    double quantity;
    QString text;
  };
  // Two decimals are shown unless they round to a whole number, which then stands alone: 2.9996
  // gives 3 and 1.004 gives 1, but 2.5 keeps its zero as 2.50.
  const TextCase texts[] = {{2.9996, "3"}, {2.5, "2.50"}, {0, "0"}, {1.004, "1"}, {1.25, "1.25"}};
  for (const TextCase& c : texts) EXPECT_EQ(formatCartQuantity(c.quantity), c.text) << c.quantity;

  struct UnitCase {
    QString unit, symbol;
  };
  // Blanks and case do not matter, an empty unit counts as litres, and a unit outside the litre
  // spellings is shown in capitals.
  const UnitCase units[] = {{" Litre ", "L"}, {"", "L"}, {"LTR", "L"}, {"l", "L"}, {"gal", "GAL"}, {" kg", "KG"}};
  for (const UnitCase& c : units) EXPECT_EQ(fuelUnitSymbol(c.unit), c.symbol) << c.unit.toStdString();
  EXPECT_EQ(formatGasStationDisplayUnitPrice(QStringLiteral("liter"), 2.18), QStringLiteral("SAR 2.180000 /L"));
  EXPECT_EQ(formatGasStationDisplayLiters(QStringLiteral("gal"), 0), QStringLiteral("0.000000 GAL"));
  Product petrol;
  // The card shows the price without VAT: 2.507 / 1.15 = 2.18, written with six decimals.
  petrol.price = 2.507;
  petrol.vatRate = 15;
  EXPECT_EQ(formatGasStationProductCardPrice(petrol), QStringLiteral("2.180000"));
}

CartLine lineOf(const char* id, const char* name, double quantity, std::vector<QString> addons = {},
                std::optional<QString> note = std::nullopt) {
  CartLine line{.id = QString::fromLatin1(id), .quantity = quantity};
  line.product.id = QString::fromLatin1(id);
  line.product.name = QString::fromLatin1(name);
  // Food options are set only when there is something to put in them. A note alone still brings a
  // group without add-ons, which must not change the signature.
  if (!addons.empty() || note) {
    CartLineFoodOptions options;
    InvoiceAddonGroup group{1, {}};
    for (const QString& addon : addons) group.options.push_back({addon, 1});
    options.addons = {group};
    options.note = note;
    line.foodOptions = options;
  }
  return line;
}

TEST(KitchenMemory, SignaturesAndDeltas) {
  struct SignatureCase {
    const char* name;
    CartLine a, b;
    bool same;
  };
  // The signature trims add-ons and ignores their case and order. The first pair also differs in
  // quantity, 1 against 2, and still matches, because the quantity is stored beside the signature
  // and not in it.
  const SignatureCase signatures[] = {
      {"add-ons in another order", lineOf("17", "Burger", 1, {"Cheese", "Onion"}), lineOf("17", "Burger", 2, {" onion", "cheese"}), true},
      {"a note", lineOf("17", "Burger", 1), lineOf("17", "Burger", 1, {}, QStringLiteral("no salt")), false},
      {"a blank note", lineOf("17", "Burger", 1), lineOf("17", "Burger", 1, {}, QStringLiteral("  ")), true},
      {"another product", lineOf("17", "Burger", 1), lineOf("18", "Burger", 1), false},
  };
  for (const SignatureCase& c : signatures) {
    EXPECT_EQ(kitchenLineSignature(c.a) == kitchenLineSignature(c.b), c.same) << c.name;
  }
  // The exact text matters because stored snapshots are keyed by it. After a change of format,
  // lines already sent would no longer be recognised and would go to the kitchen again.
  EXPECT_EQ(kitchenLineSignature(lineOf("17", " Burger ", 1)), QStringLiteral("p:17|n:burger|a:|d:"));

  std::shared_ptr<PreferenceStore> prefs = PreferenceStore::inMemory();
  KitchenSnapshotStorage storage(prefs);
  struct DeltaCase {
    const char* name;
    double sent;
    double now;
    std::optional<double> delta;
  };
  // The delta is what was added since the last ticket: 3 - 2 = 1. A reduced line gives no delta,
  // not a negative one, and a difference of 5e-10 counts as rounding noise.
  const DeltaCase deltas[] = {
      {"two sent, three now", 2, 3, 1}, {"three sent, two now", 3, 2, {}}, {"never sent", 0, 2, 2},
      {"a difference below 1e-9", 1, 1.0000000005, {}},
  };
  for (const DeltaCase& c : deltas) {
    // All cases share one storage and one key, so what the previous case sent has to go first.
    storage.clearDraft(QStringLiteral("k"));
    // A sent quantity of 0 stands for an order with no entry at all, not for an entry of zero.
    if (c.sent > 0) storage.writeForDraft(QStringLiteral("k"), {{kitchenLineSignature(lineOf("5", "Tea", 1)), c.sent}});
    // The first result lists the present quantities whether or not anything changed; the second
    // holds just the lines with something new for the kitchen.
    const auto [current, found] = computeKitchenDeltasForDraft(QStringLiteral("k"), {lineOf("5", "Tea", c.now)}, storage);
    EXPECT_DOUBLE_EQ(current.at(0).second, c.now) << c.name;
    if (c.delta) {
      ASSERT_EQ(found.size(), 1u) << c.name;
      EXPECT_DOUBLE_EQ(found[0].qty, *c.delta) << c.name;
    } else {
      EXPECT_TRUE(found.empty()) << c.name;
    }
  }

  struct StoredCase {
    const char* name;
    QString text;
    std::size_t orders;
    double firstQuantity;
  };
  // Damaged text must read as no memory, not as an error. In the third case "b" is dropped because
  // 7 is not an object, which leaves one order, and the text "1.5" is read as a number. In the
  // last case the line stays, with quantity 0.
  const StoredCase stored[] = {
      {"not JSON", QStringLiteral("{oops"), 0, 0},
      {"a list", QStringLiteral("[1,2]"), 0, 0},
      {"a quantity as text", QStringLiteral(R"({"a":{"s":"1.5"},"b":7})"), 1, 1.5},
      {"a quantity that is no number", QStringLiteral(R"({"a":{"s":"x"}})"), 1, 0},
  };
  for (const StoredCase& c : stored) {
    // The text goes straight into the preferences, past the storage's own writer, which would not
    // produce such content.
    prefs->setString(QString::fromLatin1(KitchenSnapshotStorage::kPreferenceKey), c.text);
    const auto all = storage.readAll();
    ASSERT_EQ(all.size(), c.orders) << c.name;
    if (c.orders) {
      EXPECT_DOUBLE_EQ(all[0].second.at(0).second, c.firstQuantity) << c.name;
    }
  }
  // Clearing an order that was never written leaves the others.
  prefs->setString(QString::fromLatin1(KitchenSnapshotStorage::kPreferenceKey), QStringLiteral(R"({"a":{"s":2}})"));
  storage.clearDraft(QStringLiteral("nothing"));
  EXPECT_EQ(storage.readForDraft(QStringLiteral("a")).size(), 1u);
}

// Clearing an order's kitchen memory when none at all is kept writes nothing (the first sale after a start
// would wait on the disk for it); once something is kept, the clear reaches the file.
TEST(KitchenMemory, ClearingWhenNothingIsKeptWritesNothing) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("preferences.json"));
  std::shared_ptr<PreferenceStore> prefs = PreferenceStore::open(file);
  KitchenSnapshotStorage storage(prefs);
  // The file does not exist yet, so its absence after this call proves that nothing was written.
  storage.clearDraft(QStringLiteral("cart-1"));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(storage.holds(QStringLiteral("cart-1")));

  storage.writeForDraft(QStringLiteral("cart-1"), {{QStringLiteral("p:5|n:tea|a:|d:"), 1}});
  storage.writeForDraft(QStringLiteral("cart-2"), {{QStringLiteral("p:5|n:tea|a:|d:"), 2}});
  storage.clearDraft(QStringLiteral("cart-1"));
  // A second store opened on the same file sees what reached the disk, not what the first one
  // holds in memory. The surviving cart-2 shows that a clear removes a single order.
  KitchenSnapshotStorage reread(PreferenceStore::open(file));
  EXPECT_FALSE(reread.holds(QStringLiteral("cart-1")));
  EXPECT_TRUE(reread.holds(QStringLiteral("cart-2")));
}

// What the kitchen was sent is kept while the disk refuses to write it, or the next ticket of the order would
// send it all again; the disk gets it with its next write.
TEST(KitchenMemory, ADiskThatRefusesTheWriteDoesNotMakeTheKitchenForget) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("preferences.json"));
  std::shared_ptr<PreferenceStore> prefs = PreferenceStore::open(file);
  KitchenSnapshotStorage storage(prefs);
  const QString tea = QStringLiteral("p:5|n:tea|a:|d:");
  // This write succeeds, so the file holds a quantity of 1. Reading 3 after the refused write can
  // then only come from memory.
  storage.writeForDraft(QStringLiteral("cart-1"), {{tea, 1}});

  ASSERT_TRUE(QDir().mkpath(file + QStringLiteral(".lock")));  // every write is refused from now on
  storage.writeForDraft(QStringLiteral("cart-1"), {{tea, 3}});
  EXPECT_TRUE(storage.heldInMemory());
  ASSERT_EQ(storage.readForDraft(QStringLiteral("cart-1")).size(), 1u);
  EXPECT_DOUBLE_EQ(storage.readForDraft(QStringLiteral("cart-1"))[0].second, 3);
  // The file still lists cart-1 at this point, so the clear must be remembered as well, or the
  // order would come back on the next read.
  storage.clearDraft(QStringLiteral("cart-1"));
  EXPECT_FALSE(storage.holds(QStringLiteral("cart-1")));

  ASSERT_TRUE(QDir(file + QStringLiteral(".lock")).removeRecursively());
  // One successful write brings the file up to date with everything held back: it adds cart-2 and
  // also removes cart-1, although that clear is not repeated.
  storage.writeForDraft(QStringLiteral("cart-2"), {{tea, 2}});
  EXPECT_FALSE(storage.heldInMemory());
  KitchenSnapshotStorage reread(PreferenceStore::open(file));
  EXPECT_FALSE(reread.holds(QStringLiteral("cart-1")));
  EXPECT_TRUE(reread.holds(QStringLiteral("cart-2")));
}

}  // namespace
}  // namespace orvo
