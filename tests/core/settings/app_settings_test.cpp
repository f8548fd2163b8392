/*
 * Pins how stored settings documents become AppSettings records and how records go back to JSON.
 * Reads go through AppSettings::fromJson, which fills absent members from defaults, normalises
 * some texts and rejects members of the wrong JSON type. Writes go through toJson, where key order
 * and number forms are compared as text, and one round trip joins both directions. copyWith and
 * isPrintJobEnabled are checked on records built in code. The tests share no state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/models/record_format_error.h"
#include "core/settings/models/app_settings.h"

namespace orvo {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// A read of {} differs from builtIn() in one field: layoutSelected is true after the read and
// false in the built-in record. Setting it back with copyWith makes the two equal, so the
// remaining fields that equality compares hold the same defaults on both paths.
TEST(AppSettingsRecord, EmptyDocumentReadsAsTheBuiltInRecordWithALayoutChosen) {
  const AppSettings read = AppSettings::fromJson(Json::object());
  EXPECT_TRUE(read.layoutSelected);
  EXPECT_FALSE(AppSettings::builtIn().layoutSelected);
  EXPECT_EQ(read.copyWith({.layoutSelected = false}), AppSettings::builtIn());

  // Order counts here as well as content. The null case in the next test relies on the same seven
  // defaults but checks just their number.
  EXPECT_EQ(read.buttonBarActions, (QStringList{"customer", "waiter", "discount", "transactions", "cash_drawer",
                                                "last_order", "last_kot"}));
  // ASSERT ends the test on a wrong count, so index 3 is not used on a shorter list.
  ASSERT_EQ(read.printJobs.size(), 5);
  EXPECT_EQ(read.printJobs[3].id, "kitchen_ticket");
  EXPECT_FALSE(read.printJobs[3].enabled);
  EXPECT_EQ(read.printJobs[3].config, PrinterConfig());
  EXPECT_EQ(read.tablePickerPanelWidth, 440.0);
  EXPECT_EQ(read.defaultDocumentNumberFormat, "%YEAR%-%TYPE%-%COUNTER%");
  // The optional id reads as no value when its key is absent, not as an empty text.
  EXPECT_FALSE(read.receiptPosTemplateId.has_value());
}

// The texts follow different rules. apiEnvironment is trimmed but case-sensitive: "  dunel  " is
// accepted while "DUNEL" becomes "www". layout also ignores case and separators, so "  Gas-Station
// " and "GASSTATION" both give "gas_station", and the unknown "list" gives "visual". waiterTitle
// is trimmed and otherwise kept as written.
TEST(AppSettingsRecord, MembersAreReadByTheirOwnRules) {
  struct Case {
    const char* document;
    // Takes the finished record, so a case can check several fields, or none beyond the one it is
    // about.
    std::function<void(const AppSettings&)> check;
  };
  // The first case drops "cash_in_out" and turns the number 5 into the text "5". An empty array is
  // a real choice and stays empty, while null counts as absent and brings the defaults back. Among
  // the flags, autoPrintSessionSummaryOnClose is switched off by a JSON false, not by "no" or 0,
  // and a true showSaveDraftOnPos overrides an explicit false in showSaveDraftWithoutOrderType.
  const Case cases[] = {
      {R"({"buttonBarActionsV2": ["cash_in_out", "waiter", 5]})",
       [](const AppSettings& s) { EXPECT_EQ(s.buttonBarActions, (QStringList{"waiter", "5"})); }},
      {R"({"buttonBarActionsV2": []})", [](const AppSettings& s) { EXPECT_TRUE(s.buttonBarActions.isEmpty()); }},
      {R"({"buttonBarActionsV2": null})", [](const AppSettings& s) { EXPECT_EQ(s.buttonBarActions.size(), 7); }},
      {R"({"printJobs": []})",
       [](const AppSettings& s) {
         // The five default jobs do not come back for an empty array, and a lookup in the empty
         // list answers false.
         EXPECT_TRUE(s.printJobs.isEmpty());
         EXPECT_FALSE(isPrintJobEnabled(s.printJobs, QStringLiteral("receipt")));
       }},
      {R"({"apiEnvironment": "  dunel  "})", [](const AppSettings& s) { EXPECT_EQ(s.apiEnvironment, "dunel"); }},
      {R"({"apiEnvironment": "DUNEL"})", [](const AppSettings& s) { EXPECT_EQ(s.apiEnvironment, "www"); }},
      {R"({"apiEnvironment": "staging"})", [](const AppSettings& s) { EXPECT_EQ(s.apiEnvironment, "www"); }},
      {R"({"apiEnvironment": ""})", [](const AppSettings& s) { EXPECT_EQ(s.apiEnvironment, "www"); }},
      {R"({"layout": "  Gas-Station "})", [](const AppSettings& s) { EXPECT_EQ(s.layout, "gas_station"); }},
      {R"({"layout": "GASSTATION"})", [](const AppSettings& s) { EXPECT_EQ(s.layout, "gas_station"); }},
      {R"({"layout": "Modern"})", [](const AppSettings& s) { EXPECT_EQ(s.layout, "modern"); }},
      {R"({"layout": "list"})", [](const AppSettings& s) { EXPECT_EQ(s.layout, "visual"); }},
      {R"({"layout": ""})", [](const AppSettings& s) { EXPECT_EQ(s.layout, "visual"); }},
      {R"({"defaultSearch": "barcode"})", [](const AppSettings& s) { EXPECT_EQ(s.defaultSearch, "name"); }},
      {R"({"defaultSearch": "tag"})", [](const AppSettings& s) { EXPECT_EQ(s.defaultSearch, "name"); }},
      {R"({"defaultSearch": "code"})", [](const AppSettings& s) { EXPECT_EQ(s.defaultSearch, "code"); }},
      {R"({"autoPrintSessionSummaryOnClose": "no"})",
       [](const AppSettings& s) { EXPECT_TRUE(s.autoPrintSessionSummaryOnClose); }},
      {R"({"autoPrintSessionSummaryOnClose": 0})",
       [](const AppSettings& s) { EXPECT_TRUE(s.autoPrintSessionSummaryOnClose); }},
      {R"({"autoPrintSessionSummaryOnClose": false})",
       [](const AppSettings& s) { EXPECT_FALSE(s.autoPrintSessionSummaryOnClose); }},
      {R"({"waiterTitle": "  Head waiter  "})", [](const AppSettings& s) { EXPECT_EQ(s.waiterTitle, "Head waiter"); }},
      {R"({"zoom": "", "priceList": null})",
       [](const AppSettings& s) {
         EXPECT_EQ(s.zoom, "");  // an empty text stays empty
         // Null falls back to the default, unlike the empty text above.
         EXPECT_EQ(s.priceList, "none");
       }},
      {R"({"tablePickerPanelWidth": 500, "orderTabsPanelWidth": 180.5})",
       [](const AppSettings& s) {
         // A width may be written as an integer: 500 reads as 500.0. The reverse does not hold,
         // since gridRows refuses 6.5 in the next test.
         EXPECT_EQ(s.tablePickerPanelWidth, 500.0);
         EXPECT_EQ(s.orderTabsPanelWidth, 180.5);
       }},
      {R"({"showSaveDraftOnPos": true, "showSaveDraftWithoutOrderType": false})",
       [](const AppSettings& s) { EXPECT_TRUE(s.showSaveDraftWithoutOrderType); }},
      {R"({"printJobs": [{"id": "receipt", "enabled": true, "printerName": "EPSON", "config": {"paperSize": "80_mm"}}]})",
       [](const AppSettings& s) {
         // A failed ASSERT returns from this lambda alone, so the later cases still run.
         ASSERT_EQ(s.printJobs.size(), 1);
         EXPECT_TRUE(s.printJobs[0].enabled);
         EXPECT_EQ(s.printJobs[0].printerName, "EPSON");
         EXPECT_EQ(s.printJobs[0].config.paperSize, "80_mm");
         // The document gives just paperSize, so a partial config is completed with defaults
         // instead of being rejected.
         EXPECT_EQ(s.printJobs[0].config.numberOfCopies, 1);
       }},
      {R"({"receiptPosTemplateId": "tpl-9", "unknownKey": [1, 2]})",
       [](const AppSettings& s) { EXPECT_EQ(s.receiptPosTemplateId, QStringLiteral("tpl-9")); }},
  };
  for (const Case& c : cases) {
    // The checks fail inside lambdas, so the trace is what tells which document was being read.
    SCOPED_TRACE(c.document);
    c.check(AppSettings::fromJson(parse(c.document)));
  }
}

// A wrong type is not treated like null or an unknown text: there is no fallback and no partly
// filled record. The rule reaches into nested values too, so a numberOfCopies of "2" inside the
// config of one print job fails the entire settings read.
TEST(AppSettingsRecord, AMemberOfAnotherJsonTypeFailsTheWholeRead) {
  const char* documents[] = {
      R"({"gridRows": 6.5})",
      R"({"gridRows": "6"})",
      R"({"zoom": 100})",
      R"({"layoutSelected": "true"})",
      R"({"layout": 3})",
      R"({"apiEnvironment": true})",
      R"({"waiterTitle": ["x"]})",
      R"({"tablePickerPanelWidth": "440"})",
      R"({"buttonBarActionsV2": "customer"})",
      R"({"printJobs": {}})",
      R"({"printJobs": [1]})",
      R"({"documentFormatOverrides": ["x"]})",
      R"({"documentFormatOverrides": [{"format": 7}]})",
      R"({"printJobs": [{"config": []}]})",
      R"({"printJobs": [{"config": {"numberOfCopies": "2"}}]})",
      R"({"receiptPosTemplateId": 5})",
  };
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    // Passes for RecordFormatError or a type derived from it. An exception of the JSON library
    // escaping from fromJson would fail here.
    EXPECT_THROW(AppSettings::fromJson(parse(document)), RecordFormatError);
  }
}

// The comparison covers names, order and count, so adding, renaming or moving a key in toJson
// means changing the expected list as well.
TEST(AppSettingsRecord, WritesItsKeysInTheStoredOrder) {
  AppSettings settings;
  // Without a value this key is left out of the document, and the list below would be one key too
  // long.
  settings.receiptPosTemplateId = QStringLiteral("tpl-1");
  std::vector<std::string> keys;
  // Kept in a variable because items() refers to the document. Looping over items() of a temporary
  // would leave it dangling.
  const Json document = settings.toJson();
  for (const auto& item : document.items()) keys.push_back(item.key());
  const std::vector<std::string> expected = {
      "languageCode", "apiEnvironment", "writingDirection", "colorScheme", "layout", "layoutSelected", "gridRows",
      "gridColumns", "enableVirtualKeyboard", "zoom", "productCardSizePercent", "tablePickerPanelWidth",
      "orderTabsPanelWidth", "showCloseButton", "clickToClose", "slideIn", "messageDurationSec", "messagePosition",
      "showCashInOnStart", "selectBusinessDayOnStart", "buttonBarActionsV2", "useFloorPlans", "sounds",
      "defaultSearch", "showSearchOptions", "hideProductsUntilSearch", "barcodeScannerEnabled",
      "defaultDiscountType", "separateRowForEachItem", "preventSaleBelowCost", "preventNegativeInventory",
      "priceList", "singleUser", "displayReceiptPrintDialog", "promptInvoiceSmsAfterSale", "showInvoiceSmsButton",
      "showInvoiceWhatsappButton", "showSaveDraftOnPos", "autoPrintSessionSummaryOnClose",
      "requireCashierSessionForSale", "logoutOnSessionClose", "defaultDueDateDays", "mergeItemsOnReceipt",
      "singleItemDiscountAllowed", "shortcutKeysPaymentConfirmation", "requireReasonOnVoid",
      "trackUnconfirmedVoidedItems", "enableCustomOrderName", "orderNameRequired", "requestOrderNameAutomatically",
      "enableServiceTypeSelection", "requestServiceTypeAutomatically", "defaultServiceType", "waiterTitle",
      "printLargeOrderNumberOnReceipt", "displayItemsWithTaxIncluded", "discountApplyRule", "productSorting",
      "allowNegativePrice", "useDefaultTaxRate", "defaultTaxRateId", "costPriceBasedMarkup",
      "autoUpdateCostPriceOnPurchase", "updateSalePriceBasedOnMarkup", "enableMovingAveragePrice",
      "defaultDocumentNumberFormat", "documentFormatOverrides", "printJobs", "receiptPosTemplateId",
      "passcodeRequireReleaseTable", "passcodeRequireReleaseOpenInvoice", "passcodeRequireOpenSession",
      "passcodeRequireCloseSession", "passcodeRequireReturnRefundInvoice", "passcodeRequireViewCashierSession",
      "passcodeRequireCashInOut", "enableCashInOut"};
  EXPECT_EQ(keys, expected);

  // A default record now, with no template id. The width must keep its ".0" so that it stays a
  // floating-point number in the text, and the unset id must leave no key behind, not even a null.
  const std::string text = AppSettings().toJson().dump();
  EXPECT_NE(text.find(R"("tablePickerPanelWidth":440.0)"), std::string::npos);
  EXPECT_EQ(text.find("receiptPosTemplateId"), std::string::npos);
  const Json job = PrintJobSetting::defaultJobs().first().toJson();
  // Compares the start of the text, so the keys of config after printerType are not covered here.
  EXPECT_TRUE(job.dump().starts_with(R"({"id":"receipt","enabled":false,"printerName":"","config":{"printerType")"))
      << job.dump();
}

// Changes texts, integers, a fraction, flags, a list and nested records, then compares the record
// as a unit. A field that is written but not read back, or the reverse, shows up as inequality
// once its value differs from the default.
TEST(AppSettingsRecord, ARecordReadBackFromItsDocumentIsEqual) {
  AppSettings s = AppSettings::builtIn();
  s.languageCode = QStringLiteral("ar");
  s.writingDirection = QStringLiteral("rtl");
  s.apiEnvironment = QStringLiteral("dunel");
  s.layout = QStringLiteral("modern");
  s.gridRows = 4;
  s.orderTabsPanelWidth = 212.75;
  s.buttonBarActions = {QStringLiteral("waiter")};
  s.passcodeRequireCashInOut = true;
  s.enableCashInOut = false;
  s.defaultTaxRateId = QStringLiteral("zero");
  s.documentFormatOverrides = {{QStringLiteral("1"), QStringLiteral("invoice"), QStringLiteral("INV-%COUNTER%")}};
  s.printJobs[0].enabled = true;
  s.printJobs[0].printerName = QStringLiteral("Kitchen 1");
  s.printJobs[0].config.marginLeft = 3;
  // Text outside ASCII has to survive both the dump and the parse.
  s.printJobs[0].config.header = QStringLiteral("مرحبا");
  s.receiptPosTemplateId = QStringLiteral("7");
  // Goes through dumped text rather than handing the Json value straight back, so escaping and
  // number formatting are part of the trip.
  EXPECT_EQ(AppSettings::fromJson(Json::parse(s.toJson().dump())), s);
  EXPECT_TRUE(s.isRtl());

  // A layout held in another spelling is written in its stored name.
  s.layout = QStringLiteral("gasstation");
  // The record still holds "gasstation", and a read would return "gas_station". This spelling
  // would therefore break the equality above, which is why it is set after that comparison.
  EXPECT_EQ(s.toJson()["layout"], "gas_station");
}

TEST(AppSettingsRecord, CopiesChangeOnlyWhatTheyAreGiven) {
  AppSettings s;
  s.receiptPosTemplateId = QStringLiteral("tpl");
  // Designated initialisers have to follow the declaration order of the fields, so zoom stands
  // before receiptPosTemplateId.
  const AppSettings copy = s.copyWith({.zoom = QStringLiteral("110%"), .receiptPosTemplateId = std::nullopt});
  EXPECT_EQ(copy.zoom, "110%");
  EXPECT_EQ(copy.receiptPosTemplateId, QStringLiteral("tpl"));  // absent cannot clear it
  // Putting the old zoom back restores equality, which shows that the copy changed no other
  // compared field.
  EXPECT_EQ(copy.copyWith({.zoom = s.zoom}), s);

  PrinterConfig config;
  config.header = QStringLiteral("Shop");
  const PrinterConfig changed = config.copyWith({.numberOfCopies = 2, .marginRight = 4});
  EXPECT_EQ(changed.header, "Shop");
  EXPECT_EQ(changed.numberOfCopies, 2);
  EXPECT_EQ(changed.marginRight, 4);

  // The copy keeps the id of the default job at index 1 and takes the new flag.
  const PrintJobSetting job = PrintJobSetting::defaultJobs()[1].copyWith({.enabled = true});
  EXPECT_EQ(job.id, "credit_payments");
  EXPECT_TRUE(job.enabled);
}

// With duplicate ids the first entry decides, even when it is disabled: {off, on} gives false. Ids
// are compared with case, and an id that is not in the list counts as disabled.
TEST(AppSettingsRecord, PrintJobEnabledTakesTheFirstJobWithTheExactId) {
  PrintJobSetting on;
  on.id = QStringLiteral("receipt");
  on.enabled = true;
  // Copied from the first job so that both share one id and differ in the flag alone.
  PrintJobSetting off = on;
  off.enabled = false;
  EXPECT_TRUE(isPrintJobEnabled({on, off}, QStringLiteral("receipt")));
  EXPECT_FALSE(isPrintJobEnabled({off, on}, QStringLiteral("receipt")));
  EXPECT_FALSE(isPrintJobEnabled({on}, QStringLiteral("Receipt")));
  EXPECT_FALSE(isPrintJobEnabled({on}, QStringLiteral("kitchen_ticket")));
}

}  // namespace
}  // namespace orvo
