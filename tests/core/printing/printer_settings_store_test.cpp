/*
 * Checks how PrinterSettingsStore loads, imports, saves and recovers, against a real SQLite
 * database and in-memory preferences. Loading a fresh database copies the older preferences into
 * printer_devices and settings_kv once; after that the database decides, and the preferences only
 * fill in options without a row. Saves have to change the rows and the lists in memory together,
 * or neither. The tests look at both sides: the store's getters, and the tables read directly
 * through SQL. A second store over the same preferences and database plays the part of another
 * container or the next start.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <SQLiteCpp/Statement.h>

#include "core/database/pos_settings_database.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/settings/printers/printer_settings_store.h"
#include "platform/prefs/preference_store.h"
#include "platform/sqlite/sqlite_database.h"
#include "printing_test_helpers.h"
#include "support/qcoro_test.h"
#include "support/quarantine.h"

namespace orvo {
namespace {

using Store = PrinterSettingsStore;
using test::runTask;

SavedPrinterDevice storedTcpPrinter(const QString& id, const QString& host, int port = 9100) {
  SavedPrinterDevice device;
  device.id = id;
  device.kind = PrinterConnectionKind::tcp;
  device.displayName = id;
  device.host = host;
  device.port = port;
  return device;
}

// The queue serves as display name and queue name alike.
SavedPrinterDevice queuePrinter(const QString& id, const QString& queue) {
  SavedPrinterDevice device;
  device.id = id;
  device.kind = PrinterConnectionKind::usb;
  device.displayName = queue;
  device.queueName = queue;
  return device;
}

// Builds the same JSON array of records that the import reads from the older preferences.
QString listText(const QList<SavedPrinterDevice>& printers) {
  Json list = Json::array();
  for (const SavedPrinterDevice& printer : printers) list.push_back(printer.toJson());
  return QString::fromStdString(list.dump());
}

QStringList storedIdsOf(const QList<SavedPrinterDevice>& printers) {
  QStringList ids;
  for (const SavedPrinterDevice& printer : printers) ids << printer.id;
  return ids;
}

// Stores made in one test share the preferences and the database, so what one of them saves is
// there for the next to load.
class PrinterSettingsStoreTest : public ::testing::Test {
protected:
  std::unique_ptr<Store> newStore() { return std::make_unique<Store>(prefs_, db_.database()); }

  // Older preferences: two receipt printers, one kitchen printer, 58 mm paper and 3 kitchen copies.
  void storeLegacyPreferences() {
    // "r2" is put before "r1" so that a list sorted by id would be noticed.
    prefs_->setString(QString::fromLatin1(Store::kLegacyInvoicePrintersPref),
                      listText({storedTcpPrinter(QStringLiteral("r2"), QStringLiteral("10.0.0.2")),
                                queuePrinter(QStringLiteral("r1"), QStringLiteral("Front Counter"))}));
    prefs_->setString(QString::fromLatin1(Store::kLegacyKitchenPrintersPref),
                      listText({storedTcpPrinter(QStringLiteral("k1"), QStringLiteral("10.0.0.9"))}));
    prefs_->setString(QString::fromLatin1(Store::kPaperWidthKey), QStringLiteral("58_mm"));
    prefs_->setInt(QString::fromLatin1(Store::kKitchenQtyKey), 3);
  }

  // Waits for the asynchronous opening of the database and gives the handle that the SQL helpers
  // below run their work on.
  std::shared_ptr<SqliteDatabase> handle() { return runTask(db_.database()->database()); }

  // No row gives nullopt, which keeps a missing key apart from an empty value. The key is copied
  // into a string that the lambda owns, so the work does not depend on the caller's pointer.
  std::optional<QString> kv(const char* key) {
    const std::string name = key;
    return runTask(handle()->run([name](SQLite::Database& c) -> std::optional<QString> {
      SQLite::Statement q(c, "SELECT value FROM settings_kv WHERE key = ?");
      q.bind(1, name);
      if (!q.executeStep()) return std::nullopt;
      return QString::fromStdString(q.getColumn(0).getString());
    }));
  }

  void putKv(const char* key, const QString& value) {
    const std::string name = key;
    const std::string text = value.toStdString();
    runTask(handle()->run([name, text](SQLite::Database& c) {
      // REPLACE lets a test overwrite a key that already has a row.
      SQLite::Statement q(c, "INSERT OR REPLACE INTO settings_kv (key, value) VALUES (?, ?)");
      q.bind(1, name);
      q.bind(2, text);
      q.exec();
    }));
  }

  // role:id:paper of every row, in role and saved order.
  QStringList rows() {
    return runTask(handle()->run([](SQLite::Database& c) {
      QStringList out;
      // Sorting by role puts "invoice" before "kitchen", and sort_order then gives the saved order
      // within each role.
      SQLite::Statement q(c, "SELECT role, id, paper_width FROM printer_devices ORDER BY role, sort_order");
      while (q.executeStep()) {
        out << QString::fromStdString(q.getColumn(0).getString() + ":" + q.getColumn(1).getString() + ":" +
                                      q.getColumn(2).getString());
      }
      return out;
    }));
  }

  // Counts every row inserted into printer_devices from now on.
  void countInserts() {
    runTask(handle()->run([](SQLite::Database& c) {
      c.exec("CREATE TABLE inserted (n INTEGER)");
      // A trigger also counts rows that are deleted again later, so a second import that replaced
      // the first one's rows would still show; counting the table's rows would miss it.
      c.exec("CREATE TRIGGER count_inserts AFTER INSERT ON printer_devices BEGIN INSERT INTO inserted VALUES (1); END");
    }));
  }
  // Needs countInserts() first, as that creates the table read here.
  int inserts() {
    return runTask(handle()->run([](SQLite::Database& c) {
      SQLite::Statement q(c, "SELECT COUNT(*) FROM inserted");
      q.executeStep();
      return q.getColumn(0).getInt();
    }));
  }

  std::shared_ptr<PreferenceStore> prefs_ = PreferenceStore::inMemory();
  test::SettingsDatabaseFixture db_;
};

TEST_F(PrinterSettingsStoreTest, AFreshDatabaseImportsTheOlderPreferences) {
  storeLegacyPreferences();
  auto store = newStore();
  runTask(store->ensureLoaded());

  EXPECT_EQ(storedIdsOf(store->invoicePrinters()), (QStringList{"r2", "r1"}));
  EXPECT_EQ(storedIdsOf(store->kitchenPrinters()), (QStringList{"k1"}));
  EXPECT_EQ(store->paperWidth(), ThermalPaperWidth::mm50);
  EXPECT_EQ(store->kitchenPrintQty(), 3);
  // The text is copied as it was stored, although the store reads it as mm50.
  EXPECT_EQ(kv(Store::kPaperWidthKey), QStringLiteral("58_mm"));
  // The preference was a number; in settings_kv it is text.
  EXPECT_EQ(kv(Store::kKitchenQtyKey), QStringLiteral("3"));
  // The import leaves the older preferences where they are, so their presence cannot tell whether
  // it has already run.
  EXPECT_TRUE(prefs_->contains(QString::fromLatin1(Store::kLegacyInvoicePrintersPref)));
  EXPECT_TRUE(prefs_->contains(QString::fromLatin1(Store::kLegacyKitchenPrintersPref)));
}

TEST_F(PrinterSettingsStoreTest, ADatabaseWithPrintersIsNotImportedInto) {
  // Saved while the preferences are still empty. The older ones turn up afterwards, and the next
  // load has to ignore them for both roles, even though the kitchen has no rows.
  runTask(newStore()->setInvoicePrinters({storedTcpPrinter(QStringLiteral("own"), QStringLiteral("10.0.0.7"))}));
  storeLegacyPreferences();
  auto next = newStore();
  runTask(next->ensureLoaded());
  EXPECT_EQ(storedIdsOf(next->invoicePrinters()), (QStringList{"own"}));
  EXPECT_TRUE(next->kitchenPrinters().isEmpty());
}

TEST_F(PrinterSettingsStoreTest, RemovedPrintersStayRemovedAtTheNextStart) {
  storeLegacyPreferences();
  auto store = newStore();
  runTask(store->ensureLoaded());
  runTask(store->setInvoicePrinters({}));
  runTask(store->setKitchenPrinters({}));
  // The table is now as empty as in a fresh database, so an import that went by the number of rows
  // alone would bring the removed printers back.
  EXPECT_TRUE(rows().isEmpty());

  // The next start of the program: the older preferences are still there.
  auto reopened = db_.reopen();
  Store next(prefs_, reopened);
  runTask(next.ensureLoaded());
  EXPECT_TRUE(next.invoicePrinters().isEmpty());
  EXPECT_TRUE(next.kitchenPrinters().isEmpty());
}

TEST_F(PrinterSettingsStoreTest, LoadsRunningAtTheSameTimeImportOnce) {
  storeLegacyPreferences();
  // The counter has to be in place before any load starts, or the first inserts would be missed.
  countInserts();
  auto first = newStore();
  auto second = newStore();  // another container over the same database
  // QCoro tasks start when they are called, so all three loads are under way before the first is
  // awaited. They cover two callers of one store and a second store on the same database.
  auto a = first->ensureLoaded();
  auto b = first->ensureLoaded();
  auto c = second->ensureLoaded();
  runTask(std::move(a));
  runTask(std::move(b));
  runTask(std::move(c));
  // Two receipt printers and one kitchen printer; a second import would make it 6.
  EXPECT_EQ(inserts(), 3);
  // The second store must see the imported printers whichever store did the import.
  EXPECT_EQ(storedIdsOf(second->invoicePrinters()), (QStringList{"r2", "r1"}));
}

TEST_F(PrinterSettingsStoreTest, StoredOptionsLoadWithinTheirRules) {
  struct Case {
    const char* name;
    std::optional<QString> paper;
    std::optional<QString> arabic;
    std::optional<QString> qty;
    ThermalPaperWidth expectedPaper;
    ArabicPrintMode expectedArabic;
    int expectedQty;
  };
  // The number of copies stays within 1 to 99: "0" gives 1, "250" gives 99, and "many", which is
  // no number, gives 1. An unknown width falls back to 80 mm and an unknown Arabic mode to image.
  const Case cases[] = {
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, ThermalPaperWidth::mm80, ArabicPrintMode::image, 1},
      {"58_mm, text", QStringLiteral("58_mm"), QStringLiteral(" TEXT "), QStringLiteral("0"), ThermalPaperWidth::mm50,
       ArabicPrintMode::text, 1},
      {"70mm, other word", QStringLiteral("70mm"), QStringLiteral("bitmap"), QStringLiteral("250"),
       ThermalPaperWidth::mm70, ArabicPrintMode::image, 99},
      {"unknown width", QStringLiteral("72mm"), QStringLiteral("image"), QStringLiteral("many"), ThermalPaperWidth::mm80,
       ArabicPrintMode::image, 1},
  };
  for (const Case& c : cases) {
    // A database of its own for each case keeps the rows of one case out of the next.
    test::SettingsDatabaseFixture db;
    auto handle = runTask(db.database()->database());
    // Capturing the case by reference works because runTask waits for the work to finish before
    // the loop moves on.
    runTask(handle->run([&c](SQLite::Database& conn) {
      // Marked as imported, so only these rows count.
      conn.exec("INSERT INTO settings_kv (key, value) VALUES ('printer_prefs_imported_v1', '1')");
      const auto put = [&conn](const char* key, const std::optional<QString>& value) {
        // No value means no row at all, which is how the first case reaches the defaults.
        if (!value) return;
        SQLite::Statement q(conn, "INSERT INTO settings_kv (key, value) VALUES (?, ?)");
        q.bind(1, key);
        q.bind(2, value->toStdString());
        q.exec();
      };
      put(Store::kPaperWidthKey, c.paper);
      put(Store::kArabicModeKey, c.arabic);
      put(Store::kKitchenQtyKey, c.qty);
    }));
    // Empty preferences, since an option without a row would otherwise be looked up there.
    Store store(PreferenceStore::inMemory(), db.database());
    runTask(store.ensureLoaded());
    EXPECT_EQ(store.paperWidth(), c.expectedPaper) << c.name;
    EXPECT_EQ(store.arabicPrintMode(), c.expectedArabic) << c.name;
    EXPECT_EQ(store.kitchenPrintQty(), c.expectedQty) << c.name;
  }
}

TEST_F(PrinterSettingsStoreTest, OptionsWithoutARowComeFromThePreferences) {
  // With the import marked as done, these options are not copied, so the store can only get them
  // by falling back to the preferences at load.
  putKv(Store::kImportedKey, QStringLiteral("1"));
  prefs_->setString(QString::fromLatin1(Store::kArabicModeKey), QStringLiteral("text"));
  // Stored as text here but as a number in storeLegacyPreferences(); the store has to read both.
  prefs_->setString(QString::fromLatin1(Store::kKitchenQtyKey), QStringLiteral("4"));
  auto store = newStore();
  runTask(store->ensureLoaded());
  EXPECT_EQ(store->arabicPrintMode(), ArabicPrintMode::text);
  EXPECT_EQ(store->kitchenPrintQty(), 4);
}

TEST_F(PrinterSettingsStoreTest, TheFirstReceiptPrinterIsKeptUnderTheLegacyKeys) {
  auto store = newStore();
  runTask(store->setInvoicePrinters({queuePrinter(QStringLiteral("q"), QStringLiteral("EPSON TM-T20"))}));
  // A TCP printer now comes first. It supplies host and port, and the odd port 9101 shows that the
  // value is really its own, while the queue key must go on naming the queue of "q".
  runTask(store->setInvoicePrinters({storedTcpPrinter(QStringLiteral("t"), QStringLiteral("10.0.0.5"), 9101),
                                     queuePrinter(QStringLiteral("q"), QStringLiteral("EPSON TM-T20"))}));
  EXPECT_EQ(kv(Store::kLegacyHostKey), QStringLiteral("10.0.0.5"));
  EXPECT_EQ(kv(Store::kLegacyPortKey), QStringLiteral("9101"));
  EXPECT_EQ(kv(Store::kLegacyQueueKey), QStringLiteral("EPSON TM-T20"));
}

TEST_F(PrinterSettingsStoreTest, ThePaperWidthRewritesEveryPrinterOfBothRoles) {
  auto store = newStore();
  runTask(store->setInvoicePrinters({storedTcpPrinter(QStringLiteral("a"), QStringLiteral("h1")),
                                     storedTcpPrinter(QStringLiteral("b"), QStringLiteral("h2"))}));
  runTask(store->setKitchenPrinters({storedTcpPrinter(QStringLiteral("k"), QStringLiteral("h3"))}));
  runTask(store->setPaperWidth(ThermalPaperWidth::mm70));
  // One call changes the rows of both roles, the stored option and the lists in memory.
  EXPECT_EQ(rows(), (QStringList{"invoice:a:70mm", "invoice:b:70mm", "kitchen:k:70mm"}));
  EXPECT_EQ(kv(Store::kPaperWidthKey), QStringLiteral("70mm"));
  EXPECT_EQ(store->kitchenPrinters().first().paperWidth, ThermalPaperWidth::mm70);

  // Emptying one role must not touch the rows of the other.
  runTask(store->setKitchenPrinters({}));
  EXPECT_EQ(rows(), (QStringList{"invoice:a:70mm", "invoice:b:70mm"}));
}

TEST_F(PrinterSettingsStoreTest, RowsRoundTripWithEveryField) {
  SavedPrinterDevice device = queuePrinter(QStringLiteral("q"), QStringLiteral("Kitchen Line"));
  device.connectedAt = QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::UTC);
  device.marginTop = 4;
  device.marginLeft = 12;
  device.kotFonts = device.kotFonts.copyWith({.total = KotLineStyle{6, false}});
  runTask(newStore()->setKitchenPrinters({device}));
  // Reopening makes the comparison below rest on what the database holds, not on the lists of the
  // store that saved it.
  auto reopened = db_.reopen();
  Store next(prefs_, reopened);
  runTask(next.ensureLoaded());
  // Has to stop the test on failure, because first() on an empty list is not allowed.
  ASSERT_EQ(next.kitchenPrinters().size(), 1);
  EXPECT_EQ(next.kitchenPrinters().first(), device);
}

TEST_F(PrinterSettingsStoreTest, AFailedSaveChangesNeitherTheRowsNorTheLists) {
  auto store = newStore();
  runTask(store->setInvoicePrinters({storedTcpPrinter(QStringLiteral("a"), QStringLiteral("h1"))}));
  runTask(handle()->run([](SQLite::Database& c) {
    // The trigger refuses the second printer of the save, so the failure comes partway through.
    // ABORT takes back only the failing statement in SQLite; earlier changes of the same
    // transaction go only when it is rolled back.
    c.exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON printer_devices WHEN NEW.id = 'bad' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }));
  EXPECT_ANY_THROW(runTask(store->setInvoicePrinters({storedTcpPrinter(QStringLiteral("b"), QStringLiteral("h2")),
                                                      storedTcpPrinter(QStringLiteral("bad"), QStringLiteral("h3"))})));
  EXPECT_EQ(rows(), (QStringList{"invoice:a:80mm"}));
  // The list in memory may change only once the write has succeeded, or it would show printers
  // that the next start does not find.
  EXPECT_EQ(storedIdsOf(store->invoicePrinters()), (QStringList{"a"}));
}

TEST_F(PrinterSettingsStoreTest, AFailedLoadIsTriedAgain) {
  // The same store is used before and after the repair, so a failed load must not be remembered as
  // the final result.
  db_.makeUnavailable();
  auto store = newStore();
  EXPECT_ANY_THROW(runTask(store->ensureLoaded()));
  EXPECT_FALSE(store->isLoaded());
  // QFile::remove deletes files and not directories, so what stood at the folder's path was a
  // plain file; with it gone the database can be opened.
  QFile::remove(db_.folder());
  runTask(store->ensureLoaded());
  EXPECT_TRUE(store->isLoaded());
}

// The store may go (its provider disposed at sign-out, a container rebuilt) while a change it started is
// still loading or writing on the worker. The change goes on without it: it lands in the file, and what the
// load and the write bring back goes into memory the change holds itself, never into the store that went.
TEST_F(PrinterSettingsStoreTest, AChangeGoesOnWhenItsStoreIsGone) {
  // The functions are plain pointers, which works because the lambdas capture nothing. The task
  // they return is the store's own, so nothing of the lambda has to outlive the call.
  struct Case {
    const char* name;
    QCoro::Task<void> (*change)(Store& store);
    bool (*holdsTheChange)(const Store& next);  // a store loaded afterwards
  };
  const Case cases[] = {
      {"receipt printers",
       [](Store& store) {
         return store.setInvoicePrinters({storedTcpPrinter(QStringLiteral("t"), QStringLiteral("10.0.0.5"))});
       },
       [](const Store& next) { return storedIdsOf(next.invoicePrinters()) == QStringList{QStringLiteral("t")}; }},
      {"paper width", [](Store& store) { return store.setPaperWidth(ThermalPaperWidth::mm50); },
       [](const Store& next) { return next.paperWidth() == ThermalPaperWidth::mm50; }},
      {"arabic print mode", [](Store& store) { return store.setArabicPrintMode(ArabicPrintMode::text); },
       [](const Store& next) { return next.arabicPrintMode() == ArabicPrintMode::text; }},
  };
  for (const Case& c : cases) {
    test::SettingsDatabaseFixture db;
    const std::shared_ptr<PreferenceStore> prefs = PreferenceStore::inMemory();
    const auto quarantine = std::make_shared<test::Quarantine>();
    auto store = test::makeQuarantined<Store>(quarantine, prefs, db.database());
    // The task is kept but not awaited yet, so the change is suspended halfway when the store
    // goes.
    QCoro::Task<void> changing = c.change(*store);
    // If the change had already finished here, dropping the store afterwards would prove nothing.
    ASSERT_FALSE(changing.isReady()) << c.name << ": the first load is out on the worker";

    store.reset();
    // The change is resumed without its store; touching a member of it from here on would be a use
    // after its end.
    runTask(std::move(changing));
    // A new store has no memory of the change, so it can only show what reached the database.
    Store next(prefs, db.database());
    runTask(next.ensureLoaded());
    EXPECT_TRUE(c.holdsTheChange(next)) << c.name;
  }
}

}  // namespace
}  // namespace orvo
