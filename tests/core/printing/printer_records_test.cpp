/*
 * Checks how printer records and kitchen ticket font sizes are read from JSON, written to it and
 * compared, without a database or a device. Most tests walk a table of inputs with their expected
 * values and pass the case's name or text to the failure message. Reading is lenient about words,
 * numbers and missing members, which fall back to defaults or are clamped, but a text member of
 * the wrong type makes a record fail. Writing is strict, and what was written must read back as an
 * equal value.
 */
#include <gtest/gtest.h>

#include "core/settings/printers/kot_font_sizes.h"
#include "core/settings/printers/saved_printer_device.h"
#include "printing_test_helpers.h"

namespace orvo {
namespace {

using test::json;

TEST(SavedPrinterDeviceTest, ReadsOlderAndPartialRecords) {
  struct Case {
    const char* name;
    const char* json;
    PrinterConnectionKind kind;
    const char* displayName;
    ThermalPaperWidth paper;
    int port;
  };
  // Whatever is missing or unknown takes a default: TCP, "Printer", 80 mm and port 9100. Words are
  // trimmed and matched without regard to case, and both spellings of 58 mm give mm50. The port
  // 9101.7 is cut to 9101, where rounding would give 9102.
  const Case cases[] = {
      {"windows kind", R"({"kind": "Windows", "displayName": "Front"})", PrinterConnectionKind::usb, "Front",
       ThermalPaperWidth::mm80, 9100},
      {"unknown kind, no name", R"({"kind": "serial"})", PrinterConnectionKind::tcp, "Printer", ThermalPaperWidth::mm80,
       9100},
      {"value names", R"({"kind": "internal", "paperWidth": "mm70", "port": 9101.7})", PrinterConnectionKind::internal,
       "Printer", ThermalPaperWidth::mm70, 9101},
      {"built-in code", R"({"kind": " built-in ", "paperWidth": "58_mm"})", PrinterConnectionKind::internal, "Printer",
       ThermalPaperWidth::mm50, 9100},
      {"chip label", R"({"kind": "tcp", "paperWidth": "58MM", "port": null})", PrinterConnectionKind::tcp, "Printer",
       ThermalPaperWidth::mm50, 9100},
      {"72 mm is unknown", R"({"paperWidth": "72mm"})", PrinterConnectionKind::tcp, "Printer", ThermalPaperWidth::mm80,
       9100},
  };
  for (const Case& c : cases) {
    const SavedPrinterDevice device = SavedPrinterDevice::fromJson(json(c.json));
    EXPECT_EQ(device.kind, c.kind) << c.name;
    EXPECT_EQ(device.displayName, QString::fromUtf8(c.displayName)) << c.name;
    EXPECT_EQ(device.paperWidth, c.paper) << c.name;
    EXPECT_EQ(device.port, c.port) << c.name;
    // One sum stands for four checks, which works as long as a margin is never read as a negative
    // number that could cancel another.
    EXPECT_EQ(device.marginTop + device.marginBottom + device.marginLeft + device.marginRight, 0) << c.name;
    EXPECT_EQ(device.kotFonts, KotFontSizes{}) << c.name;
  }
}

TEST(SavedPrinterDeviceTest, MarginsAreWholeNumbersWithinRange) {
  struct Case {
    const char* value;
    int margin;
  };
  // Margins stay within 0 to 99 and fractions are cut off, so 150 gives 99 and 7.9 gives 7. Text
  // counts if it holds a number; true, null and words give 0. The 1e30 case needs the clamp before
  // the conversion to int, since converting a double that does not fit is undefined in C++.
  const Case cases[] = {{"\"12\"", 12}, {"150", 99}, {"-3", 0}, {"7.9", 7}, {"\" 4 \"", 4}, {"\"wide\"", 0},
                        {"true", 0},    {"null", 0}, {"1e30", 99}};
  for (const Case& c : cases) {
    // The value is pasted into the JSON text as it stands, so the quotes inside a case decide
    // whether the reader sees text or a number.
    const std::string text = std::string(R"({"id": "p", "marginLeft": )") + c.value + "}";
    EXPECT_EQ(SavedPrinterDevice::fromJson(Json::parse(text)).marginLeft, c.margin) << c.value;
  }
}

TEST(SavedPrinterDeviceTest, WritesEveryMemberAndReadsItBack) {
  SavedPrinterDevice device;
  device.id = QStringLiteral("p1");
  device.kind = PrinterConnectionKind::usb;
  device.displayName = QStringLiteral("Front Counter");
  device.queueName = QStringLiteral("EPSON TM-T20");
  device.paperWidth = ThermalPaperWidth::mm50;
  // The 250 milliseconds show that the written time keeps fractions of a second.
  device.connectedAt = QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30, 250), Qt::UTC);
  device.marginTop = 3;
  device.marginRight = 99;
  device.kotFonts = device.kotFonts.copyWith({.item = KotLineStyle{5, false}});

  const Json written = device.toJson();
  // The keys are joined as they are iterated, so their order is checked too; a JSON object that
  // sorted its keys would start with bluetoothAddress.
  QStringList keys;
  for (auto it = written.begin(); it != written.end(); ++it) keys << QString::fromStdString(it.key());
  EXPECT_EQ(keys.join(QLatin1Char(',')),
            QStringLiteral("id,kind,displayName,queueName,host,port,bluetoothAddress,paperWidth,connectedAt,marginTop,"
                           "marginBottom,marginLeft,marginRight,kotFonts"));
  EXPECT_EQ(written["kind"], "USB");
  EXPECT_EQ(written["paperWidth"], "50mm");
  EXPECT_EQ(written["connectedAt"], "2024-03-01T09:15:30.250Z");
  // An unset text member is written as null, not left out.
  EXPECT_TRUE(written["host"].is_null());
  EXPECT_EQ(SavedPrinterDevice::fromJson(written), device);
}

TEST(SavedPrinterDeviceTest, ATextMemberOfAnotherTypeMakesTheRecordUnreadable) {
  EXPECT_ANY_THROW(SavedPrinterDevice::fromJson(json(R"({"id": 5})")));
  // Unlike a margin, a port given as text is an error, while a null port merely takes the default.
  EXPECT_ANY_THROW(SavedPrinterDevice::fromJson(json(R"({"id": "a", "port": "9100"})")));
  // An unparsable time is only missing.
  EXPECT_FALSE(SavedPrinterDevice::fromJson(json(R"({"id": "a", "connectedAt": "yesterday"})")).connectedAt);
}

TEST(SavedPrinterDeviceTest, ListTextsOfOlderVersions) {
  struct Case {
    const char* name;
    std::optional<QString> text;
    QStringList ids;
  };
  // Entries that are not objects or have no id are skipped one by one. An unreadable record is
  // different: the host 7 in the last case costs the whole list, including the good record "b"
  // before it.
  const Case cases[] = {
      {"none", std::nullopt, {}},
      {"empty", QString(), {}},
      {"not JSON", QStringLiteral("[{"), {}},
      {"an object", QStringLiteral(R"({"id": "a"})"), {}},
      {"numbers", QStringLiteral("[1, 2]"), {}},
      {"no ids", QStringLiteral(R"([{"displayName": "x"}, {"id": ""}])"), {}},
      {"in order, others skipped", QStringLiteral(R"([{"id": "b"}, 3, {"id": "a"}, {"name": "c"}])"),
       {QStringLiteral("b"), QStringLiteral("a")}},
      {"one unreadable record", QStringLiteral(R"([{"id": "b"}, {"id": "a", "host": 7}])"), {}},
  };
  for (const Case& c : cases) {
    QStringList ids;
    for (const SavedPrinterDevice& device : SavedPrinterDevice::listFromJsonString(c.text)) ids << device.id;
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

TEST(SavedPrinterDeviceTest, RouteLabelsAndDedupeKeys) {
  struct Case {
    const char* json;
    const char* route;
    const char* key;
  };
  // The key is kind, route, queue name and Bluetooth address, joined by bars. Only the route is
  // put in lower case, so queue "EPSON" gives "USB|epson|EPSON|". The route of a USB printer is
  // its queue name or else its display name; a Bluetooth printer without its own address uses the
  // host.
  const Case cases[] = {
      {R"({"kind": "TCP", "port": 9100})", ":9100", "TCP|:9100||"},
      {R"({"kind": "TCP", "host": "192.168.1.50", "port": 9101})", "192.168.1.50:9101", "TCP|192.168.1.50:9101||"},
      {R"({"kind": "USB", "displayName": "Front", "queueName": "EPSON"})", "EPSON", "USB|epson|EPSON|"},
      {R"({"kind": "USB", "displayName": "Front"})", "Front", "USB|front||"},
      {R"({"kind": "Bluetooth", "displayName": "BT", "host": "AA:BB"})", "AA:BB", "Bluetooth|aa:bb||"},
      {R"({"kind": "Bluetooth", "displayName": "BT", "bluetoothAddress": "11:22"})", "11:22", "Bluetooth|11:22||11:22"},
      {R"({"kind": "Built-in", "displayName": "Inner"})", "Inner", "Built-in|inner||"},
  };
  for (const Case& c : cases) {
    const SavedPrinterDevice device = SavedPrinterDevice::fromJson(json(c.json));
    EXPECT_EQ(device.routeLabel(), QString::fromUtf8(c.route)) << c.json;
    EXPECT_EQ(device.dedupeKey(), QString::fromUtf8(c.key)) << c.json;
  }
}

TEST(PrinterConnectionKindTest, CodesAndWords) {
  struct Case {
    std::optional<QString> text;
    std::optional<PrinterConnectionKind> kind;
  };
  // Unknown text and no text both give no kind here; it is the record reader that turns "serial"
  // into TCP.
  const Case cases[] = {
      {QStringLiteral("usb"), PrinterConnectionKind::usb},     {QStringLiteral(" WINDOWS "), PrinterConnectionKind::usb},
      {QStringLiteral("tcp"), PrinterConnectionKind::tcp},     {QStringLiteral("bluetooth"), PrinterConnectionKind::bluetooth},
      {QStringLiteral("BuiltIn"), PrinterConnectionKind::internal},
      {QStringLiteral("INTERNAL"), PrinterConnectionKind::internal},
      {QStringLiteral("serial"), std::nullopt},                {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(printer_connection_kind::fromCode(c.text), c.kind) << c.text.value_or("none").toStdString();
  // Bluetooth and internal printers can still be read from older records, though they are not
  // offered.
  EXPECT_EQ(printer_connection_kind::availableOnPlatform(),
            (QList<PrinterConnectionKind>{PrinterConnectionKind::usb, PrinterConnectionKind::tcp}));
}

TEST(KotFontSizesTest, LineStylesFromLooseJson) {
  struct Case {
    const char* json;
    KotLineStyle style;
  };
  // Sizes are held within 1 to 8 and fractions are cut, so "12" gives 8, 4.9 gives 4 and 0 gives
  // 1. A bare word is a size name, but a bare number such as 3 is not taken as a size and gives 1.
  // Bold accepts "true" and 1, not "yes".
  const Case cases[] = {
      {R"("Big")", {2, false}},
      {R"("small")", {1, false}},
      {R"(3)", {1, false}},
      {R"({"size": "12"})", {8, false}},
      {R"({"size": " BIG ", "bold": "true"})", {2, true}},
      {R"({"size": 4.9, "bold": 1})", {4, true}},
      {R"({"size": 0, "bold": 0})", {1, false}},
      {R"({"size": [2], "bold": "yes"})", {1, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(KotLineStyle::fromJson(json(c.json)), c.style) << c.json;
  // The clamp applies to copies as well: 40 becomes 8, and bold, which was not named, is kept.
  EXPECT_EQ((KotLineStyle{3, true}.copyWith({.size = 40})), (KotLineStyle{8, true}));
  EXPECT_EQ((KotLineStyle{12, true}).toJson(), json(R"({"size": 8, "bold": true})"));
}

TEST(KotFontSizesTest, TinyTicketsOfOlderVersionsGrowAndOthersStayAsRead) {
  // Item and addon both have size 1, which marks the ticket as tiny. The growth works on the
  // ticket as a whole: four of the eight styles come out at size 2 or 3.
  const KotFontSizes migrated = KotFontSizes::fromJson(json(R"({"item": 1, "addon": 1})"));
  const KotFontSizes expected{{1, false}, {1, false}, {1, false}, {2, false},
                              {2, false}, {3, true},  {2, true},  {1, false}};
  EXPECT_EQ(migrated, expected);

  // An item of size 2 is enough to switch the growth off, so the time, which the text does not
  // mention, stays at size 1.
  const KotFontSizes kept = KotFontSizes::fromJson(json(R"({"item": {"size": 2}, "addon": 1})"));
  EXPECT_EQ(kept.item, (KotLineStyle{2, false}));
  EXPECT_EQ(kept.time, (KotLineStyle{1, false}));

  EXPECT_EQ(KotFontSizes::fromJson(json("[]")), KotFontSizes{});
  // No text, blank text and broken JSON all end in the defaults and none of them throws.
  for (const std::optional<QString>& text : {std::optional<QString>(), std::optional<QString>(QStringLiteral(" ")),
                                             std::optional<QString>(QStringLiteral("{oops"))}) {
    EXPECT_EQ(KotFontSizes::fromJsonString(text), KotFontSizes{});
  }
  // Reading back a customised set must not trigger the growth of tiny tickets.
  const KotFontSizes custom = KotFontSizes{}.copyWith({.title = KotLineStyle{4, false}});
  EXPECT_EQ(KotFontSizes::fromJsonString(custom.toJsonString()), custom);
}

}  // namespace
}  // namespace orvo
