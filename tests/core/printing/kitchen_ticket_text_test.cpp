/*
 * Checks the text form of kitchen tickets and the choice of printers they go to. Cart deltas or
 * invoice rows become a text with a marker line, "key:value" header lines, the items between two
 * "---" lines and a total, and the parser turns such a text back into fields. The routing tests
 * group deltas under keys made of printer ids joined by "|", then resolve those keys to saved
 * printers. They share a fixture whose facade holds the printers, so save() has to run before
 * anything is routed. Ids are compared in a normalised form throughout, since categories, cart
 * lines and printers may write the same id differently.
 */
#include <gtest/gtest.h>

#include <QMap>

#include <chrono>
#include <memory>

#include "core/repositories/kitchen_snapshot.h"
#include "core/models/pos_category.h"
#include "core/printing/category_kot_routing.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/printer_facade.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/windows_spooler_service.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/settings/printers/printer_settings_store.h"
#include "platform/async/fake_clock.h"
#include "platform/prefs/preference_store.h"
#include "platform/system/fake_print_queues.h"
#include "printing_test_helpers.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::json;
using test::runTask;

// The name also serves as the id of both the line and the product, so lines meant to be distinct
// need different names.
CartLine lineOf(const QString& name, std::optional<QString> categoryId = std::nullopt,
                std::optional<CartLineFoodOptions> options = std::nullopt) {
  Product product;
  product.id = name;
  product.name = name;
  product.categoryId = std::move(categoryId);
  return CartLine{.id = name, .product = product, .foodOptions = std::move(options)};
}

// The customer and the time label are left unset: a ticket from this header has a bare "cust:"
// line and takes its time from printedAt, as "05 Mar 2025, 14:07:09".
KitchenSlipHeader headerOf() {
  KitchenSlipHeader header;
  header.reference = QStringLiteral("R-17");
  header.orderTypeLabel = QStringLiteral("Dine In");
  header.tableLine = QStringLiteral("Table No : 4");
  header.statusTitle = QStringLiteral("New Order");
  header.printedAt = QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9));
  return header;
}

// The lines between the second "---" and the end, and between the two "---".
QStringList itemLinesOf(const QString& text) {
  const QStringList lines = text.split(u'\n');
  const qsizetype first = lines.indexOf(QStringLiteral("---"));
  const qsizetype second = lines.indexOf(QStringLiteral("---"), first + 1);
  return lines.mid(first + 1, second - first - 1);
}

TEST(KitchenSlipTextTest, ItemsWithAddOnsNotesAndTheirTotal) {
  CartLineFoodOptions tea;
  // The second option has a blank name and must leave no line on the ticket.
  tea.addons = {InvoiceAddonGroup{1, {InvoiceAddonOption{QStringLiteral("Milk"), 1}, InvoiceAddonOption{QStringLiteral("  "), 0}}}};
  tea.flatAddons = {CartFlatAddon{QStringLiteral("Sugar")}};  // the grouped options win
  tea.note = QStringLiteral("  less sugar  ");
  // Only quantities above zero reach the ticket. Water (0) and Juice (-1) are missing from the
  // items and from the total, which is 2 + 1.5 = 3.5; counting Juice would make it 2.5.
  const std::vector<KitchenDelta> deltas = {
      {lineOf(QStringLiteral(" Tea "), std::nullopt, tea), 2},
      {lineOf(QStringLiteral("Water")), 0},
      {lineOf(QStringLiteral("Juice")), -1},
      {lineOf(QStringLiteral("Cake")), 1.5},
  };
  const QString text = buildKitchenSlipV2FromDeltas(deltas, headerOf());
  EXPECT_EQ(text, QStringLiteral("__KOT_V2__\ntitle:New Order\nkot:R-17\ntype:Dine In\ntable:Table No : 4\n"
                                 "time:05 Mar 2025, 14:07:09\ncust:\n---\n2 x Tea\n+ 1 x Milk\n+ NOTE: less sugar\n"
                                 "1.5 x Cake\n---\ntotal:3.5"));

  CartLineFoodOptions flat;
  // Without grouped options the flat add-ons are printed, and the blank one is skipped here too.
  flat.flatAddons = {CartFlatAddon{QStringLiteral("Ice")}, CartFlatAddon{QStringLiteral(" ")}};
  EXPECT_EQ(formatKitchenAddonLinesForSlip(lineOf(QStringLiteral("Cola"), std::nullopt, flat)),
            QStringList{QStringLiteral("+ 1 x Ice")});
  EXPECT_TRUE(formatKitchenAddonLinesForSlip(lineOf(QStringLiteral("Cola"))).isEmpty());
}

TEST(KitchenSlipTextTest, HeaderValuesStayOnTheirLine) {
  KitchenSlipHeader header = headerOf();
  // A line break inside a value would split it into a second line that the parser could not tie to
  // its key, so it becomes a blank and the ends are trimmed: "R-1 R-2".
  header.reference = QStringLiteral(" R-1\nR-2 ");
  header.customer = QStringLiteral("Sara\nAl-Qahtani");
  // The header still holds printedAt from headerOf(); a time label takes its place.
  header.timeLabel = QStringLiteral("  today 9:15 ");
  // An unset table leaves an empty "table:" line; the line itself stays.
  header.tableLine.reset();
  // No deltas still give a whole ticket, with nothing between the separators and a total of 0.
  // buildKitchenTableFullSlipV2 differs: it returns an empty text when it has no items.
  const QString text = buildKitchenSlipV2FromDeltas({}, header);
  EXPECT_EQ(text, QStringLiteral("__KOT_V2__\ntitle:New Order\nkot:R-1 R-2\ntype:Dine In\ntable:\ntime:today 9:15\n"
                                 "cust:Sara Al-Qahtani\n---\n---\ntotal:0"));
}

TEST(KitchenSlipTextTest, QuantitiesPrintAsTheKitchenReadsThem) {
  struct Case {
    double qty;
    QString text;
  };
  // Quantities are rounded to six decimals and lose trailing zeros, so 2.0000001 reads "2". A
  // positive quantity that would round to nothing, such as 0.0000004, gets as many decimals as it
  // needs. Negative zero prints without its sign.
  const Case cases[] = {
      {2.0, QStringLiteral("2")},          {1.5, QStringLiteral("1.5")},     {1.0 / 3, QStringLiteral("0.333333")},
      {0.0000004, QStringLiteral("0.0000004")},  // a positive quantity never reads as none
      {1e-7, QStringLiteral("0.0000001")}, {2.0000001, QStringLiteral("2")},
      {-0.0, QStringLiteral("0")},
  };
  for (const Case& c : cases) EXPECT_EQ(formatKitchenQty(c.qty), c.text) << c.qty;

  // The total follows the same rule as the item line; six decimals alone would show a total of 0
  // under an item that is there.
  const QString text = buildKitchenSlipV2FromDeltas({{lineOf(QStringLiteral("Tea")), 1e-7}}, headerOf());
  EXPECT_EQ(itemLinesOf(text), QStringList{QStringLiteral("0.0000001 x Tea")});
  EXPECT_TRUE(text.endsWith(QStringLiteral("\ntotal:0.0000001")));
}

TEST(KitchenSlipTextTest, ParsingReadsBackWhatWasWritten) {
  KitchenSlipHeader header = headerOf();
  // The value that comes back is the written one, "Sara A", and not this original: the builder's
  // clean-up of blanks and line breaks can't be undone by parsing.
  header.customer = QStringLiteral(" Sara\nA ");
  CartLineFoodOptions options;
  options.flatAddons = {CartFlatAddon{QStringLiteral("Cheese")}};
  const QString text =
      buildKitchenSlipV2FromDeltas({{lineOf(QStringLiteral("Burger"), std::nullopt, options), 2}}, header);
  const std::optional<ParsedKitchenSlipV2> parsed = parseKitchenSlipV2(text);
  ASSERT_TRUE(parsed);
  // Item lines come back as plain text, with the quantity still in front and add-ons as lines of
  // their own, and the total stays a string.
  EXPECT_EQ(*parsed, (ParsedKitchenSlipV2{QStringLiteral("New Order"), QStringLiteral("R-17"), QStringLiteral("Dine In"),
                                          QStringLiteral("Table No : 4"), QStringLiteral("05 Mar 2025, 14:07:09"),
                                          QStringLiteral("Sara A"),
                                          {QStringLiteral("2 x Burger"), QStringLiteral("+ 1 x Cheese")},
                                          QStringLiteral("2")}));
}

TEST(KitchenSlipTextTest, ParsingTexts) {
  struct Case {
    const char* name;
    QString text;
    std::optional<ParsedKitchenSlipV2> parsed;
  };
  // The long case fixes several rules at once. A header key with blanks before it is not
  // recognised, so the title falls back to "New Order"; keys match in any case and the later one
  // wins, so "KOT: A2 " replaces "A1" and keeps its leading blank but not its trailing one. Item
  // lines are treated likewise, and empty ones are dropped. A missing total reads "0.00". In the
  // last case "title:" is present but empty and stays empty: the fallback is for an absent key
  // only.
  const Case cases[] = {
      {"not a ticket", QStringLiteral("hello\n---\n1 x Tea"), std::nullopt},
      {"marker in lower case", QStringLiteral("__kot_v2__\n---\n1 x Tea"), std::nullopt},
      {"empty text", QString(), std::nullopt},
      {"blanks around the marker, carriage returns, a header line with blanks before it, a later key, no total",
       QStringLiteral("  __KOT_V2__ \r\n  title:Ignored\r\nkot:A1\r\nKOT: A2 \r\nweird line\r\n---\r\n  + 1 x Ice  \r\n\r\n3 x Tea\r\n---\r\nsomething"),
       ParsedKitchenSlipV2{QStringLiteral("New Order"), QStringLiteral(" A2"), QString(), QString(), QString(), QString(),
                           {QStringLiteral("  + 1 x Ice"), QStringLiteral("3 x Tea")}, QStringLiteral("0.00")}},
      {"total with blanks and in any case", QStringLiteral("__KOT_V2__\ntitle:\n---\n1 x Tea\n---\nTOTAL:  1 "),
       ParsedKitchenSlipV2{QString(), QString(), QString(), QString(), QString(), QString(), {QStringLiteral("1 x Tea")},
                           QStringLiteral("1")}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseKitchenSlipV2(c.text), c.parsed) << c.name;
}

TEST(KitchenSlipTextTest, AWholeTableTicketFromInvoiceRows) {
  FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(11, 7, 9), Qt::UTC));  // 14:07:09 in Riyadh
  // In order: the text "2" counts as 2; "lots" is no number and counts as 1; a narration stands in
  // for the name, and its quantity of 0 becomes 0.000001 so that the row still prints; a row with
  // no name at all prints as "Product #"; a row whose name is there but blank is dropped, along
  // with its 5.
  const QList<Json> rows = {
      json(R"({"product_name": " Shawarma ", "quantity": "2", "addons": [{"id": 3, "options": [{"name": "Garlic", "price": 1}]}]})"),
      json(R"({"name": "Tea", "quantity": "lots"})"),
      json(R"({"narration": "Note: no ice", "quantity": 0})"),
      json(R"({"quantity": 1})"),
      json(R"({"product_name": "  ", "quantity": 5})"),
  };
  // The blank reference prints as "?", and the bare table number " 7 " is trimmed and gets the
  // "Table No : " label.
  const QString text = buildKitchenTableFullSlipV2(json(R"({"customer": {"name": " Sara "}})"), QStringLiteral("  "), rows,
                                                   QStringLiteral(" 7 "), QStringLiteral("Dine In"), clock);
  const std::optional<ParsedKitchenSlipV2> parsed = parseKitchenSlipV2(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->kot, QStringLiteral("?"));
  EXPECT_EQ(parsed->table, QStringLiteral("Table No : 7"));
  EXPECT_EQ(parsed->time, QStringLiteral("05 Mar 2025, 14:07:09"));
  EXPECT_EQ(parsed->cust, QStringLiteral("Sara"));
  // The narration "Note: no ice" shows up twice, as the item's name and as a note line under it.
  EXPECT_EQ(parsed->itemLines, (QStringList{QStringLiteral("2 x Shawarma"), QStringLiteral("+ 1 x Garlic"),
                                            QStringLiteral("1 x Tea"), QStringLiteral("0.000001 x Note: no ice"),
                                            QStringLiteral("+ NOTE: no ice"), QStringLiteral("1 x Product #")}));
  EXPECT_EQ(parsed->total, QStringLiteral("4.000001"));

  EXPECT_TRUE(buildKitchenTableFullSlipV2(Json::object(), QStringLiteral("R"), {}, QString(), QStringLiteral("Dine In"), clock)
                  .isEmpty());
  // The only row has an empty name and is dropped, which leaves no items, so the result is the
  // same as for no rows.
  EXPECT_TRUE(buildKitchenTableFullSlipV2(Json::object(), QStringLiteral("R"), {json(R"({"name": ""})")}, QString(),
                                          QStringLiteral("Dine In"), clock)
                  .isEmpty());
}

TEST(CategoryKotRoutingTest, IdsInOneForm) {
  struct Case {
    std::optional<QString> id;
    QString normalised;
  };
  // An empty result means "no id", and blank, "null" and zero in any notation all give it. Whole
  // numbers lose leading zeros, decimals and exponents, so "012" and "1.2e1" are both "12"; "7.5"
  // is not whole and stays. Other text is only trimmed. The twenty-digit id has to come back digit
  // for digit, which a trip through a double would not manage.
  const Case cases[] = {
      {std::nullopt, QString()},
      {QStringLiteral("  "), QString()},
      {QStringLiteral("null"), QString()},
      {QStringLiteral("0"), QString()},
      {QStringLiteral("0.0"), QString()},
      {QStringLiteral(" 7.0 "), QStringLiteral("7")},
      {QStringLiteral("012"), QStringLiteral("12")},
      {QStringLiteral("1.2e1"), QStringLiteral("12")},
      {QStringLiteral("7.5"), QStringLiteral("7.5")},
      {QStringLiteral(" A12 "), QStringLiteral("A12")},
      {QStringLiteral("12345678901234567890"), QStringLiteral("12345678901234567890")},
  };
  for (const Case& c : cases) EXPECT_EQ(CategoryKotRouting::normalizeId(c.id), c.normalised) << c.id.value_or("none").toStdString();
}

class CategoryRoutingTest : public ::testing::Test {
protected:
  // The id is kept exactly as given, so a test can save a printer under an odd spelling such as
  // "012".
  static SavedPrinterDevice printer(const QString& id) {
    SavedPrinterDevice device;
    device.id = id;
    device.displayName = id;
    device.host = QStringLiteral("host-") + id;
    return device;
  }

  static PosCategory category(const QString& id, std::optional<QString> printerId) {
    PosCategory entry;
    entry.id = id;
    entry.name = id;
    entry.kotPrinterId = std::move(printerId);
    return entry;
  }

  static QStringList idsOf(const QList<SavedPrinterDevice>& printers) {
    QStringList ids;
    for (const SavedPrinterDevice& p : printers) ids << p.id;
    return ids;
  }

  static QStringList namesOf(const std::vector<KitchenDelta>& deltas) {
    QStringList names;
    for (const KitchenDelta& d : deltas) names << d.line.product.name;
    return names;
  }

  // Both lists are given in each call, so a test states all the printers it relies on; an empty
  // kitchen list is what brings the receipt printers into play.
  void save(QList<SavedPrinterDevice> kitchen, QList<SavedPrinterDevice> receipt) {
    runTask(facade_.saveKitchenPrinters(std::move(kitchen)));
    runTask(facade_.saveInvoicePrinters(std::move(receipt)));
  }

  // This has to stay above facade_: members are built in the order they are declared, and the
  // facade's initialiser takes the database from here. They are destroyed in reverse, so the
  // database also outlives the facade.
  test::SettingsDatabaseFixture db_;
  PrinterFacade facade_{std::make_shared<PrinterSettingsStore>(PreferenceStore::inMemory(), db_.database()),
                        std::make_shared<PosReceiptTransport>(
                            std::make_shared<WindowsSpoolerService>(std::make_shared<FakePrintQueues>()),
                            std::make_shared<TcpPrinterClient>())};
};

TEST_F(CategoryRoutingTest, EachCategoryReachesItsOwnPrinter) {
  // Printers saved under ids written another way than the categories name them.
  save({printer(QStringLiteral("012")), printer(QStringLiteral("3")), printer(QStringLiteral("7"))},
       {printer(QStringLiteral("r1"))});
  const QMap<QString, PosCategory> categories = {
      {QStringLiteral("1"), category(QStringLiteral("1"), QStringLiteral("12"))},     // saved as "012"
      {QStringLiteral("2"), category(QStringLiteral("2"), QStringLiteral(" 3.0 "))},  // saved as "3"
      {QStringLiteral("3"), category(QStringLiteral("3"), QStringLiteral("7"))},
      {QStringLiteral("4"), category(QStringLiteral("4"), QStringLiteral("7.0"))},     // the same printer as "7"
      {QStringLiteral("5"), category(QStringLiteral("5"), QStringLiteral("99"))},      // not saved
      {QStringLiteral("6"), category(QStringLiteral("6"), std::nullopt)},
  };
  // The lines spell their category ids freely as well: "01" finds category "1" and "4.0" finds
  // category "4". Burger thus goes from "01" to category "1", to printer "12", to the printer
  // saved as "012".
  const std::vector<KitchenDelta> deltas = {
      {lineOf(QStringLiteral("Salad"), QStringLiteral("2")), 1},
      {lineOf(QStringLiteral("Burger"), QStringLiteral("01")), 1},
      {lineOf(QStringLiteral("Tea"), QStringLiteral("3")), 1},
      {lineOf(QStringLiteral("Coffee"), QStringLiteral("4.0")), 1},
      {lineOf(QStringLiteral("Cake"), QStringLiteral("5")), 1},
      {lineOf(QStringLiteral("Water"), QStringLiteral("6")), 1},
      {lineOf(QStringLiteral("Bread"), std::nullopt), 1},
      {lineOf(QStringLiteral("Fries"), QStringLiteral("1")), 1},
  };
  const KitchenDeltaGroups groups = CategoryKotRouting::groupDeltasByPrinterTargets(categories, deltas, facade_);
  // Groups stand in the order their first line appears, so Salad's printer leads. Fries comes last
  // of all but joins Burger's group, which keeps the count at four.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].first, QStringLiteral("3"));
  EXPECT_EQ(namesOf(groups[0].second), QStringList{QStringLiteral("Salad")});
  EXPECT_EQ(groups[1].first, QStringLiteral("12"));
  EXPECT_EQ(namesOf(groups[1].second), (QStringList{QStringLiteral("Burger"), QStringLiteral("Fries")}));
  // Categories 3 and 4 write this printer as "7" and "7.0"; without one form for both, it would
  // get two tickets.
  EXPECT_EQ(groups[2].first, QStringLiteral("7"));
  EXPECT_EQ(namesOf(groups[2].second), (QStringList{QStringLiteral("Tea"), QStringLiteral("Coffee")}));
  EXPECT_EQ(groups[3].first, QStringLiteral("12|3|7"));  // the general kitchen printers, in text order
  // Three different reasons lead here: Cake's printer 99 is not saved, Water's category names no
  // printer, and Bread has no category.
  EXPECT_EQ(namesOf(groups[3].second), (QStringList{QStringLiteral("Cake"), QStringLiteral("Water"), QStringLiteral("Bread")}));

  // Keys carry the normalised id, while the device found keeps the id it was saved under.
  EXPECT_EQ(idsOf(CategoryKotRouting::targetsForKey(QStringLiteral("12"), facade_)), QStringList{QStringLiteral("012")});
  EXPECT_EQ(idsOf(CategoryKotRouting::targetsForKey(QStringLiteral("3"), facade_)), QStringList{QStringLiteral("3")});
}

TEST_F(CategoryRoutingTest, KeysAndTheirPrinters) {
  save({printer(QStringLiteral("12")), printer(QStringLiteral("3")), printer(QStringLiteral("7"))}, {printer(QStringLiteral("r1"))});
  // An id of "0" normalises to none, so that printer adds nothing to the key.
  EXPECT_EQ(CategoryKotRouting::targetKey({printer(QStringLiteral("12")), printer(QStringLiteral("3")), printer(QStringLiteral("0"))}),
            QStringLiteral("12|3"));
  struct Case {
    QString key;
    QStringList ids;
  };
  // A printer named twice is returned once, and empty parts are skipped. The key's order counts,
  // not the saved one: "3|12" gives 3 before 12. When no part matches a saved printer, or the key
  // is blank, all the kitchen printers come back in their saved order. Receipt printers can be
  // reached by id too, as "r1" shows.
  const Case cases[] = {
      {QStringLiteral("7|7.0"), {QStringLiteral("7")}},
      {QStringLiteral("3|12"), {QStringLiteral("3"), QStringLiteral("12")}},
      {QStringLiteral("||3"), {QStringLiteral("3")}},
      {QStringLiteral("44|55"), {QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("7")}},
      {QStringLiteral("  "), {QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("7")}},
      {QStringLiteral("r1"), {QStringLiteral("r1")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(CategoryKotRouting::targetsForKey(c.key, facade_)), c.ids) << c.key.toStdString();
  }
}

TEST_F(CategoryRoutingTest, WithoutKitchenPrintersTicketsGoToTheReceiptPrinters) {
  save({}, {printer(QStringLiteral("r1")), printer(QStringLiteral("r2"))});
  // The category asks for "k9", which is not saved, so the line needs the general printers, and
  // with no kitchen printers those are the receipt printers.
  const QMap<QString, PosCategory> categories = {{QStringLiteral("1"), category(QStringLiteral("1"), QStringLiteral("k9"))}};
  const KitchenDeltaGroups groups = CategoryKotRouting::groupDeltasByPrinterTargets(
      categories, {{lineOf(QStringLiteral("Tea"), QStringLiteral("1")), 1}}, facade_);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].first, QStringLiteral("r1|r2"));
  // The fallback key must resolve to the same printers again, though neither of them is a kitchen
  // printer.
  EXPECT_EQ(idsOf(CategoryKotRouting::targetsForKey(groups[0].first, facade_)),
            (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));
}

TEST_F(CategoryRoutingTest, ACategoryIsFoundUnderItsOwnIdBeforeItsKey) {
  // Both entries lay claim to "5": the first through its map key, as "05" normalises to "5", the
  // second through its own id. The own id must win, or lines of category 5 would print at "k8".
  const QMap<QString, PosCategory> categories = {
      {QStringLiteral("05"), category(QStringLiteral("8"), QStringLiteral("k8"))},
      {QStringLiteral("x"), category(QStringLiteral("5"), QStringLiteral("k5"))},
  };
  const QMap<QString, PosCategory> lookup = CategoryKotRouting::buildLookup(categories);
  EXPECT_EQ(lookup.value(QStringLiteral("5")).kotPrinterId, QStringLiteral("k5"));
  // Losing the claim to "5" does not remove the first category; it is still found under its own
  // id.
  EXPECT_EQ(lookup.value(QStringLiteral("8")).kotPrinterId, QStringLiteral("k8"));
  EXPECT_EQ(CategoryKotRouting::categoryForLine(lookup, {lineOf(QStringLiteral("T"), QStringLiteral("5.0")), 1})->id,
            QStringLiteral("5"));
  // A category id of "0" means none, so the line has no category even though the field is set.
  EXPECT_FALSE(CategoryKotRouting::categoryForLine(lookup, {lineOf(QStringLiteral("T"), QStringLiteral("0")), 1}));
}

}  // namespace
}  // namespace orvo
