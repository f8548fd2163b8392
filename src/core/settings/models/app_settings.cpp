/*
 * Converts the app's settings between an AppSettings value and a JSON object, and derives changed
 * copies. fromJson reads member by member, takes most fallbacks from a default-constructed
 * AppSettings and adjusts a few values on the way in: environment, layout, search choice, toolbar
 * actions and waiter title. toJson writes under the same keys, so a key has to be renamed in both
 * places. copyWith lays optional changes over a copy without those adjustments; the layout is
 * normalized when written, the others when the JSON is next read.
 */
#include "core/settings/models/app_settings.h"

#include "core/config/api_config.h"
#include "core/models/json_writers.h"
#include "core/utils/json_text_form.h"
#include "core/settings/models/pos_screen_layout.h"
#include "core/settings/models/strict_json_fields.h"

namespace orvo {

namespace {

namespace f = settings_json;

// The stored name of a selling layout (see parsePosScreenLayout).
QString storedLayoutName(const QString& text) { return normalizePosScreenLayout(text); }

// A known environment id (trimmed, exact case), else the main environment.
QString knownEnvironment(const QString& text) {
  // Only the stored text is trimmed, not the option ids, and the trimmed form is what gets
  // returned. A stored " x " therefore matches an option "x" but not "X".
  const QString id = text.trimmed();
  for (const ApiEnvironmentOption& option : ApiConfig::environments()) {
    if (option.id == id) return id;
  }
  return ApiConfig::defaultEnvironmentId();
}

// Reads the default search choice. Apart from the two retired values, a text is returned as
// stored, even one this code does not know.
QString defaultSearchOf(const Json& json, const QString& fallback) {
  const QString value = f::text(json, "defaultSearch", fallback);
  // Searching by tag or barcode is no longer offered; those choices fall back to the name.
  if (value == QLatin1String("tag") || value == QLatin1String("barcode")) return fallback;
  return value;
}

// Reads the toolbar actions in their stored order. The fallback applies only when there is no
// list; a stored empty list stays empty, so a toolbar the user has cleared does not regain the
// defaults. Duplicates are kept.
QStringList buttonBarActionsOf(const Json& json, const QStringList& fallback) {
  const Json* list = f::arrayMember(json, "buttonBarActionsV2");
  if (!list) return fallback;
  QStringList actions;
  for (const Json& element : *list) {
    // Elements are turned into text first, so the comparison below and the result both work on the
    // same form.
    QString action = jsonTextForm(element);
    // Cash in and out has its own place and is never a toolbar action.
    if (action == QLatin1String("cash_in_out")) continue;
    actions.append(action);
  }
  return actions;
}

// Reads a list of records under `key`. A missing list gives the fallback and a present one
// replaces it entirely, even when empty; the two are never merged.
template <typename Record>
QList<Record> recordsOf(const Json& json, std::string_view key, const QList<Record>& fallback) {
  const Json* list = f::arrayMember(json, key);
  if (!list) return fallback;
  QList<Record> records;
  for (const Json& element : *list) {
    // One element that is not an object fails the whole read instead of being skipped. This relies
    // on f::wrongType not returning, since nothing after it keeps the element from
    // Record::fromJson.
    if (!element.is_object()) f::wrongType(key, "a list of objects");
    records.append(Record::fromJson(element));
  }
  return records;
}

// Reads a flag that is on unless it is explicitly switched off. Only the boolean false gives
// false; a missing member, true, the number 0 and the text "false" all give true, and a wrong type
// raises no error.
bool lenientTrueFlag(const Json& json, std::string_view key) {
  const Json* value = f::presentMember(json, key);
  return !(value && value->is_boolean() && !value->get<bool>());
}

// Keeps a missing member apart from an empty text: the first gives nullopt, the second a present
// but empty value. Calling f::text alone would merge the two through its fallback.
std::optional<QString> optionalTextOf(const Json& json, std::string_view key) {
  if (!f::presentMember(json, key)) return std::nullopt;
  return f::text(json, key, QString());
}

// Overwrites the field only when a change is set. What counts is presence, not the value, so a
// change to false, 0 or an empty text is applied. T is deduced from both arguments, so the field
// and the content of its change must have exactly the same type.
template <typename T>
void take(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}

}  // namespace

// The order is the order of the list. "cash_in_out" must stay out of it, because
// buttonBarActionsOf drops that action on reading and the defaults would then not survive being
// written and read back.
QStringList AppSettings::defaultButtonBarActions() {
  return {QStringLiteral("customer"),     QStringLiteral("waiter"),      QStringLiteral("discount"),
          QStringLiteral("transactions"), QStringLiteral("cash_drawer"), QStringLiteral("last_order"),
          QStringLiteral("last_kot")};
}

// Sets layoutSelected to false explicitly, so the result does not depend on the member's own
// default. fromJson does not come through here: its fallback for a missing "layoutSelected" is the
// default-constructed value.
AppSettings AppSettings::builtIn() {
  AppSettings s;
  s.layoutSelected = false;
  return s;
}

// Ignores case but not surrounding spaces: "RTL" counts, " rtl" does not. Any other text gives
// false.
bool AppSettings::isRtl() const { return writingDirection.toLower() == QLatin1String("rtl"); }

// Builds a new value from a JSON object; a missing member does not fail the read. Anything other
// than an object is refused at once, before a member is looked up. Since the result is a local
// returned at the end, a reader that throws leaves the caller without a half-filled value.
AppSettings AppSettings::fromJson(const Json& json) {
  if (!json.is_object()) f::wrongType("settings", "an object");
  // The fallbacks come from a default-constructed value, so the defaults are kept with the members
  // and are not repeated here.
  const AppSettings d;
  AppSettings s;
  s.languageCode = f::text(json, "languageCode", d.languageCode);
  // The empty fallback leaves a missing environment to knownEnvironment, which picks the main one,
  // instead of using the member's default.
  s.apiEnvironment = knownEnvironment(f::text(json, "apiEnvironment", QString()));
  s.writingDirection = f::text(json, "writingDirection", d.writingDirection);
  s.colorScheme = f::text(json, "colorScheme", d.colorScheme);
  // As with the environment, a missing layout is passed on as empty text, and
  // normalizePosScreenLayout decides which layout that means.
  s.layout = storedLayoutName(f::text(json, "layout", QString()));
  s.layoutSelected = f::flag(json, "layoutSelected", d.layoutSelected);
  s.gridRows = f::integer(json, "gridRows", d.gridRows);
  s.gridColumns = f::integer(json, "gridColumns", d.gridColumns);
  s.enableVirtualKeyboard = f::flag(json, "enableVirtualKeyboard", d.enableVirtualKeyboard);
  s.zoom = f::text(json, "zoom", d.zoom);
  s.productCardSizePercent = f::integer(json, "productCardSizePercent", d.productCardSizePercent);
  // The two panel widths are read as reals, unlike the grid and card sizes, so a width such as
  // 320.5 can keep its fraction.
  s.tablePickerPanelWidth = f::real(json, "tablePickerPanelWidth", d.tablePickerPanelWidth);
  s.orderTabsPanelWidth = f::real(json, "orderTabsPanelWidth", d.orderTabsPanelWidth);
  s.showCloseButton = f::flag(json, "showCloseButton", d.showCloseButton);
  s.clickToClose = f::flag(json, "clickToClose", d.clickToClose);
  s.slideIn = f::flag(json, "slideIn", d.slideIn);
  s.messageDurationSec = f::integer(json, "messageDurationSec", d.messageDurationSec);
  s.messagePosition = f::text(json, "messagePosition", d.messagePosition);
  s.showCashInOnStart = f::flag(json, "showCashInOnStart", d.showCashInOnStart);
  s.selectBusinessDayOnStart = f::flag(json, "selectBusinessDayOnStart", d.selectBusinessDayOnStart);
  // The key is "buttonBarActionsV2", not the member's name; toJson uses the same one.
  s.buttonBarActions = buttonBarActionsOf(json, d.buttonBarActions);
  s.useFloorPlans = f::flag(json, "useFloorPlans", d.useFloorPlans);
  s.sounds = f::flag(json, "sounds", d.sounds);
  s.defaultSearch = defaultSearchOf(json, d.defaultSearch);
  s.showSearchOptions = f::flag(json, "showSearchOptions", d.showSearchOptions);
  s.hideProductsUntilSearch = f::flag(json, "hideProductsUntilSearch", d.hideProductsUntilSearch);
  s.barcodeScannerEnabled = f::flag(json, "barcodeScannerEnabled", d.barcodeScannerEnabled);
  s.defaultDiscountType = f::text(json, "defaultDiscountType", d.defaultDiscountType);
  s.separateRowForEachItem = f::flag(json, "separateRowForEachItem", d.separateRowForEachItem);
  s.preventSaleBelowCost = f::flag(json, "preventSaleBelowCost", d.preventSaleBelowCost);
  s.preventNegativeInventory = f::flag(json, "preventNegativeInventory", d.preventNegativeInventory);
  s.priceList = f::text(json, "priceList", d.priceList);
  s.singleUser = f::flag(json, "singleUser", d.singleUser);
  s.displayReceiptPrintDialog = f::flag(json, "displayReceiptPrintDialog", d.displayReceiptPrintDialog);
  s.promptInvoiceSmsAfterSale = f::flag(json, "promptInvoiceSmsAfterSale", d.promptInvoiceSmsAfterSale);
  s.showInvoiceSmsButton = f::flag(json, "showInvoiceSmsButton", d.showInvoiceSmsButton);
  s.showInvoiceWhatsappButton = f::flag(json, "showInvoiceWhatsappButton", d.showInvoiceWhatsappButton);
  // The stored key differs from the member's name. toJson writes "showSaveDraftOnPos" too, and
  // changing either side alone would make a stored choice fall back to the default.
  s.showSaveDraftWithoutOrderType = f::flag(json, "showSaveDraftOnPos", d.showSaveDraftWithoutOrderType);
  // Unlike the other flags, this one does not consult the defaults in `d`: whatever the member's
  // default is, a missing or non-boolean value reads as true.
  s.autoPrintSessionSummaryOnClose = lenientTrueFlag(json, "autoPrintSessionSummaryOnClose");
  s.requireCashierSessionForSale = f::flag(json, "requireCashierSessionForSale", d.requireCashierSessionForSale);
  s.logoutOnSessionClose = f::flag(json, "logoutOnSessionClose", d.logoutOnSessionClose);
  s.defaultDueDateDays = f::integer(json, "defaultDueDateDays", d.defaultDueDateDays);
  s.mergeItemsOnReceipt = f::flag(json, "mergeItemsOnReceipt", d.mergeItemsOnReceipt);
  s.singleItemDiscountAllowed = f::flag(json, "singleItemDiscountAllowed", d.singleItemDiscountAllowed);
  s.shortcutKeysPaymentConfirmation =
      f::flag(json, "shortcutKeysPaymentConfirmation", d.shortcutKeysPaymentConfirmation);
  s.requireReasonOnVoid = f::flag(json, "requireReasonOnVoid", d.requireReasonOnVoid);
  s.trackUnconfirmedVoidedItems = f::flag(json, "trackUnconfirmedVoidedItems", d.trackUnconfirmedVoidedItems);
  s.enableCustomOrderName = f::flag(json, "enableCustomOrderName", d.enableCustomOrderName);
  s.orderNameRequired = f::flag(json, "orderNameRequired", d.orderNameRequired);
  s.requestOrderNameAutomatically = f::flag(json, "requestOrderNameAutomatically", d.requestOrderNameAutomatically);
  s.enableServiceTypeSelection = f::flag(json, "enableServiceTypeSelection", d.enableServiceTypeSelection);
  s.requestServiceTypeAutomatically =
      f::flag(json, "requestServiceTypeAutomatically", d.requestServiceTypeAutomatically);
  s.defaultServiceType = f::text(json, "defaultServiceType", d.defaultServiceType);
  // Trimmed after the fallback is applied, so the default is trimmed as well. A title of only
  // spaces becomes empty and is not replaced by the default.
  s.waiterTitle = f::text(json, "waiterTitle", d.waiterTitle).trimmed();
  s.printLargeOrderNumberOnReceipt =
      f::flag(json, "printLargeOrderNumberOnReceipt", d.printLargeOrderNumberOnReceipt);
  s.passcodeRequireReleaseTable = f::flag(json, "passcodeRequireReleaseTable", d.passcodeRequireReleaseTable);
  s.passcodeRequireReleaseOpenInvoice =
      f::flag(json, "passcodeRequireReleaseOpenInvoice", d.passcodeRequireReleaseOpenInvoice);
  s.passcodeRequireOpenSession = f::flag(json, "passcodeRequireOpenSession", d.passcodeRequireOpenSession);
  s.passcodeRequireCloseSession = f::flag(json, "passcodeRequireCloseSession", d.passcodeRequireCloseSession);
  s.passcodeRequireReturnRefundInvoice =
      f::flag(json, "passcodeRequireReturnRefundInvoice", d.passcodeRequireReturnRefundInvoice);
  s.passcodeRequireViewCashierSession =
      f::flag(json, "passcodeRequireViewCashierSession", d.passcodeRequireViewCashierSession);
  s.passcodeRequireCashInOut = f::flag(json, "passcodeRequireCashInOut", d.passcodeRequireCashInOut);
  s.enableCashInOut = f::flag(json, "enableCashInOut", d.enableCashInOut);
  s.displayItemsWithTaxIncluded = f::flag(json, "displayItemsWithTaxIncluded", d.displayItemsWithTaxIncluded);
  s.discountApplyRule = f::text(json, "discountApplyRule", d.discountApplyRule);
  s.productSorting = f::text(json, "productSorting", d.productSorting);
  s.allowNegativePrice = f::flag(json, "allowNegativePrice", d.allowNegativePrice);
  s.useDefaultTaxRate = f::flag(json, "useDefaultTaxRate", d.useDefaultTaxRate);
  s.defaultTaxRateId = f::text(json, "defaultTaxRateId", d.defaultTaxRateId);
  s.costPriceBasedMarkup = f::flag(json, "costPriceBasedMarkup", d.costPriceBasedMarkup);
  s.autoUpdateCostPriceOnPurchase = f::flag(json, "autoUpdateCostPriceOnPurchase", d.autoUpdateCostPriceOnPurchase);
  s.updateSalePriceBasedOnMarkup = f::flag(json, "updateSalePriceBasedOnMarkup", d.updateSalePriceBasedOnMarkup);
  s.enableMovingAveragePrice = f::flag(json, "enableMovingAveragePrice", d.enableMovingAveragePrice);
  s.defaultDocumentNumberFormat = f::text(json, "defaultDocumentNumberFormat", d.defaultDocumentNumberFormat);
  // The record type of both lists is deduced from the fallback argument, so changing a member's
  // element type also changes which fromJson is called.
  s.documentFormatOverrides = recordsOf(json, "documentFormatOverrides", d.documentFormatOverrides);
  s.printJobs = recordsOf(json, "printJobs", d.printJobs);
  // There is no default for the template: without the key it stays unset, and toJson then leaves
  // the key out again.
  s.receiptPosTemplateId = optionalTextOf(json, "receiptPosTemplateId");
  return s;
}

// Writes the settings under the keys that fromJson reads. Values equal to their defaults are
// written too, so a later change of a default does not affect settings that were already written.
// A new setting needs a line here, in fromJson and in copyWith.
Json AppSettings::toJson() const {
  Json j = Json::object();
  j["languageCode"] = jsonText(languageCode);
  // Written without checking it against the known environments; that happens in fromJson. An
  // unknown id is therefore written here but read back as the main environment.
  j["apiEnvironment"] = jsonText(apiEnvironment);
  j["writingDirection"] = jsonText(writingDirection);
  j["colorScheme"] = jsonText(colorScheme);
  // Normalized again on the way out, because copyWith takes a layout name as given.
  j["layout"] = jsonText(storedLayoutName(layout));
  j["layoutSelected"] = layoutSelected;
  j["gridRows"] = gridRows;
  j["gridColumns"] = gridColumns;
  j["enableVirtualKeyboard"] = enableVirtualKeyboard;
  j["zoom"] = jsonText(zoom);
  j["productCardSizePercent"] = productCardSizePercent;
  j["tablePickerPanelWidth"] = tablePickerPanelWidth;
  j["orderTabsPanelWidth"] = orderTabsPanelWidth;
  j["showCloseButton"] = showCloseButton;
  j["clickToClose"] = clickToClose;
  j["slideIn"] = slideIn;
  j["messageDurationSec"] = messageDurationSec;
  j["messagePosition"] = jsonText(messagePosition);
  j["showCashInOnStart"] = showCashInOnStart;
  j["selectBusinessDayOnStart"] = selectBusinessDayOnStart;
  // Starts as an array, so an empty toolbar is written as [] and read back as empty; a missing
  // list would bring back the defaults. A "cash_in_out" entry is not filtered here, but it
  // disappears on the next read.
  Json actions = Json::array();
  for (const QString& action : buttonBarActions) actions.push_back(jsonText(action));
  j["buttonBarActionsV2"] = std::move(actions);
  j["useFloorPlans"] = useFloorPlans;
  j["sounds"] = sounds;
  j["defaultSearch"] = jsonText(defaultSearch);
  j["showSearchOptions"] = showSearchOptions;
  j["hideProductsUntilSearch"] = hideProductsUntilSearch;
  j["barcodeScannerEnabled"] = barcodeScannerEnabled;
  j["defaultDiscountType"] = jsonText(defaultDiscountType);
  j["separateRowForEachItem"] = separateRowForEachItem;
  j["preventSaleBelowCost"] = preventSaleBelowCost;
  j["preventNegativeInventory"] = preventNegativeInventory;
  j["priceList"] = jsonText(priceList);
  j["singleUser"] = singleUser;
  j["displayReceiptPrintDialog"] = displayReceiptPrintDialog;
  j["promptInvoiceSmsAfterSale"] = promptInvoiceSmsAfterSale;
  j["showInvoiceSmsButton"] = showInvoiceSmsButton;
  j["showInvoiceWhatsappButton"] = showInvoiceWhatsappButton;
  j["showSaveDraftOnPos"] = showSaveDraftWithoutOrderType;
  j["autoPrintSessionSummaryOnClose"] = autoPrintSessionSummaryOnClose;
  j["requireCashierSessionForSale"] = requireCashierSessionForSale;
  j["logoutOnSessionClose"] = logoutOnSessionClose;
  j["defaultDueDateDays"] = defaultDueDateDays;
  j["mergeItemsOnReceipt"] = mergeItemsOnReceipt;
  j["singleItemDiscountAllowed"] = singleItemDiscountAllowed;
  j["shortcutKeysPaymentConfirmation"] = shortcutKeysPaymentConfirmation;
  j["requireReasonOnVoid"] = requireReasonOnVoid;
  j["trackUnconfirmedVoidedItems"] = trackUnconfirmedVoidedItems;
  j["enableCustomOrderName"] = enableCustomOrderName;
  j["orderNameRequired"] = orderNameRequired;
  j["requestOrderNameAutomatically"] = requestOrderNameAutomatically;
  j["enableServiceTypeSelection"] = enableServiceTypeSelection;
  j["requestServiceTypeAutomatically"] = requestServiceTypeAutomatically;
  j["defaultServiceType"] = jsonText(defaultServiceType);
  // Written untrimmed: a title of " Host " set through copyWith keeps its spaces until fromJson
  // reads it back as "Host".
  j["waiterTitle"] = jsonText(waiterTitle);
  j["printLargeOrderNumberOnReceipt"] = printLargeOrderNumberOnReceipt;
  j["displayItemsWithTaxIncluded"] = displayItemsWithTaxIncluded;
  j["discountApplyRule"] = jsonText(discountApplyRule);
  j["productSorting"] = jsonText(productSorting);
  j["allowNegativePrice"] = allowNegativePrice;
  j["useDefaultTaxRate"] = useDefaultTaxRate;
  j["defaultTaxRateId"] = jsonText(defaultTaxRateId);
  j["costPriceBasedMarkup"] = costPriceBasedMarkup;
  j["autoUpdateCostPriceOnPurchase"] = autoUpdateCostPriceOnPurchase;
  j["updateSalePriceBasedOnMarkup"] = updateSalePriceBasedOnMarkup;
  j["enableMovingAveragePrice"] = enableMovingAveragePrice;
  j["defaultDocumentNumberFormat"] = jsonText(defaultDocumentNumberFormat);
  // Both record lists are written even when empty, for the same reason as the toolbar actions: an
  // empty list has to stay distinct from a missing one.
  Json overrides = Json::array();
  for (const DocumentFormatOverride& o : documentFormatOverrides) overrides.push_back(o.toJson());
  j["documentFormatOverrides"] = std::move(overrides);
  Json jobs = Json::array();
  for (const PrintJobSetting& job : printJobs) jobs.push_back(job.toJson());
  j["printJobs"] = std::move(jobs);
  // The key is left out when no template is set, which optionalTextOf reads back as unset. A set
  // but empty id is written and stays set.
  if (receiptPosTemplateId) j["receiptPosTemplateId"] = jsonText(*receiptPosTemplateId);
  j["passcodeRequireReleaseTable"] = passcodeRequireReleaseTable;
  j["passcodeRequireReleaseOpenInvoice"] = passcodeRequireReleaseOpenInvoice;
  j["passcodeRequireOpenSession"] = passcodeRequireOpenSession;
  j["passcodeRequireCloseSession"] = passcodeRequireCloseSession;
  j["passcodeRequireReturnRefundInvoice"] = passcodeRequireReturnRefundInvoice;
  j["passcodeRequireViewCashierSession"] = passcodeRequireViewCashierSession;
  j["passcodeRequireCashInOut"] = passcodeRequireCashInOut;
  j["enableCashInOut"] = enableCashInOut;
  return j;
}

// Returns a changed copy and leaves this object as it is. Changes are applied as given, without
// the checks of fromJson. For example, with gridRows 4 and gridColumns 5, a change that sets only
// gridRows to 6 gives 6 and 5.
AppSettings AppSettings::copyWith(const Changes& c) const {
  AppSettings s = *this;
  take(s.languageCode, c.languageCode);
  take(s.apiEnvironment, c.apiEnvironment);
  take(s.writingDirection, c.writingDirection);
  take(s.colorScheme, c.colorScheme);
  // The layout and layoutSelected are independent here: changing the layout does not mark it as
  // selected, so a caller that wants both has to set both.
  take(s.layout, c.layout);
  take(s.layoutSelected, c.layoutSelected);
  take(s.gridRows, c.gridRows);
  take(s.gridColumns, c.gridColumns);
  take(s.enableVirtualKeyboard, c.enableVirtualKeyboard);
  take(s.zoom, c.zoom);
  take(s.productCardSizePercent, c.productCardSizePercent);
  take(s.tablePickerPanelWidth, c.tablePickerPanelWidth);
  take(s.orderTabsPanelWidth, c.orderTabsPanelWidth);
  take(s.showCloseButton, c.showCloseButton);
  take(s.clickToClose, c.clickToClose);
  take(s.slideIn, c.slideIn);
  take(s.messageDurationSec, c.messageDurationSec);
  take(s.messagePosition, c.messagePosition);
  take(s.showCashInOnStart, c.showCashInOnStart);
  take(s.selectBusinessDayOnStart, c.selectBusinessDayOnStart);
  // A set list replaces the whole current list, so a caller adding one action has to pass the
  // existing ones along with it. The same holds for documentFormatOverrides and printJobs below.
  take(s.buttonBarActions, c.buttonBarActions);
  take(s.useFloorPlans, c.useFloorPlans);
  take(s.sounds, c.sounds);
  take(s.defaultSearch, c.defaultSearch);
  take(s.showSearchOptions, c.showSearchOptions);
  take(s.hideProductsUntilSearch, c.hideProductsUntilSearch);
  take(s.barcodeScannerEnabled, c.barcodeScannerEnabled);
  take(s.defaultDiscountType, c.defaultDiscountType);
  take(s.separateRowForEachItem, c.separateRowForEachItem);
  take(s.preventSaleBelowCost, c.preventSaleBelowCost);
  take(s.preventNegativeInventory, c.preventNegativeInventory);
  take(s.priceList, c.priceList);
  take(s.singleUser, c.singleUser);
  take(s.displayReceiptPrintDialog, c.displayReceiptPrintDialog);
  take(s.promptInvoiceSmsAfterSale, c.promptInvoiceSmsAfterSale);
  take(s.showInvoiceSmsButton, c.showInvoiceSmsButton);
  take(s.showInvoiceWhatsappButton, c.showInvoiceWhatsappButton);
  take(s.showSaveDraftWithoutOrderType, c.showSaveDraftWithoutOrderType);
  take(s.autoPrintSessionSummaryOnClose, c.autoPrintSessionSummaryOnClose);
  take(s.requireCashierSessionForSale, c.requireCashierSessionForSale);
  take(s.logoutOnSessionClose, c.logoutOnSessionClose);
  take(s.defaultDueDateDays, c.defaultDueDateDays);
  take(s.mergeItemsOnReceipt, c.mergeItemsOnReceipt);
  take(s.singleItemDiscountAllowed, c.singleItemDiscountAllowed);
  take(s.shortcutKeysPaymentConfirmation, c.shortcutKeysPaymentConfirmation);
  take(s.requireReasonOnVoid, c.requireReasonOnVoid);
  take(s.trackUnconfirmedVoidedItems, c.trackUnconfirmedVoidedItems);
  take(s.enableCustomOrderName, c.enableCustomOrderName);
  take(s.orderNameRequired, c.orderNameRequired);
  take(s.requestOrderNameAutomatically, c.requestOrderNameAutomatically);
  take(s.enableServiceTypeSelection, c.enableServiceTypeSelection);
  take(s.requestServiceTypeAutomatically, c.requestServiceTypeAutomatically);
  take(s.defaultServiceType, c.defaultServiceType);
  take(s.waiterTitle, c.waiterTitle);
  take(s.printLargeOrderNumberOnReceipt, c.printLargeOrderNumberOnReceipt);
  take(s.passcodeRequireReleaseTable, c.passcodeRequireReleaseTable);
  take(s.passcodeRequireReleaseOpenInvoice, c.passcodeRequireReleaseOpenInvoice);
  take(s.passcodeRequireOpenSession, c.passcodeRequireOpenSession);
  take(s.passcodeRequireCloseSession, c.passcodeRequireCloseSession);
  take(s.passcodeRequireReturnRefundInvoice, c.passcodeRequireReturnRefundInvoice);
  take(s.passcodeRequireViewCashierSession, c.passcodeRequireViewCashierSession);
  take(s.passcodeRequireCashInOut, c.passcodeRequireCashInOut);
  take(s.enableCashInOut, c.enableCashInOut);
  take(s.displayItemsWithTaxIncluded, c.displayItemsWithTaxIncluded);
  take(s.discountApplyRule, c.discountApplyRule);
  take(s.productSorting, c.productSorting);
  take(s.allowNegativePrice, c.allowNegativePrice);
  take(s.useDefaultTaxRate, c.useDefaultTaxRate);
  take(s.costPriceBasedMarkup, c.costPriceBasedMarkup);
  take(s.autoUpdateCostPriceOnPurchase, c.autoUpdateCostPriceOnPurchase);
  take(s.updateSalePriceBasedOnMarkup, c.updateSalePriceBasedOnMarkup);
  take(s.enableMovingAveragePrice, c.enableMovingAveragePrice);
  take(s.defaultDocumentNumberFormat, c.defaultDocumentNumberFormat);
  take(s.documentFormatOverrides, c.documentFormatOverrides);
  take(s.printJobs, c.printJobs);
  // This member is itself optional, so the change is assigned directly and not through take(). An
  // unset change keeps the current template id.
  if (c.receiptPosTemplateId) s.receiptPosTemplateId = c.receiptPosTemplateId;
  return s;
}

}  // namespace orvo
