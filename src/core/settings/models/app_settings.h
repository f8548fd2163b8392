#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/utils/json.h"
#include "core/settings/models/document_format_override.h"
#include "core/settings/models/pos_screen_layout.h"
#include "core/settings/models/print_job_setting.h"

namespace orvo {

// Every choice made on this terminal, kept as one JSON document (preference "app_settings_v1" and its
// copy in the settings database). Members are in declaration order; a default-constructed record holds
// the value each member reads as when its key is missing. builtIn() is the record used when nothing is
// stored at all: the same values, but with no layout chosen yet.
struct AppSettings {
  QString languageCode = QStringLiteral("en");             // "en" or "ar"
  QString apiEnvironment = QStringLiteral("www");          // an ApiConfig environment id
  QString writingDirection = QStringLiteral("ltr");        // "ltr" or "rtl"
  QString colorScheme = QStringLiteral("light");           // "light" or "dark"
  QString layout = QStringLiteral("visual");               // "visual", "mobile", "gas_station" or "modern"
  bool layoutSelected = true;                              // the user has chosen a layout

  // The selling layout the record names: every reader asks this, never the stored text.
  PosScreenLayout screenLayout() const { return parsePosScreenLayout(layout); }
  int gridRows = 6;
  int gridColumns = 6;
  bool enableVirtualKeyboard = false;
  QString zoom = QStringLiteral("100%");
  int productCardSizePercent = 90;
  double tablePickerPanelWidth = 440.0;  // logical pixels
  double orderTabsPanelWidth = 200.0;    // logical pixels
  bool showCloseButton = false;
  bool clickToClose = false;
  bool slideIn = true;
  int messageDurationSec = 5;
  QString messagePosition = QStringLiteral("top");  // "top", "center" or "bottom"
  bool showCashInOnStart = true;
  bool selectBusinessDayOnStart = true;
  QStringList buttonBarActions = defaultButtonBarActions();  // JSON key "buttonBarActionsV2"
  bool useFloorPlans = true;
  bool sounds = false;
  QString defaultSearch = QStringLiteral("name");  // "name" or "code"
  bool showSearchOptions = true;
  bool hideProductsUntilSearch = false;
  bool barcodeScannerEnabled = false;
  QString defaultDiscountType = QStringLiteral("percentage");  // "percentage" or "amount"
  bool separateRowForEachItem = false;
  bool preventSaleBelowCost = true;
  bool preventNegativeInventory = false;
  QString priceList = QStringLiteral("none");
  bool singleUser = false;
  bool displayReceiptPrintDialog = true;
  bool promptInvoiceSmsAfterSale = false;
  bool showInvoiceSmsButton = true;
  bool showInvoiceWhatsappButton = true;
  bool showSaveDraftWithoutOrderType = false;  // JSON key "showSaveDraftOnPos"
  bool autoPrintSessionSummaryOnClose = true;  // false only when stored as the boolean false
  bool requireCashierSessionForSale = false;
  bool logoutOnSessionClose = false;
  int defaultDueDateDays = 0;
  bool mergeItemsOnReceipt = true;
  bool singleItemDiscountAllowed = true;
  bool shortcutKeysPaymentConfirmation = true;
  bool requireReasonOnVoid = false;
  bool trackUnconfirmedVoidedItems = false;
  bool enableCustomOrderName = true;
  bool orderNameRequired = false;
  bool requestOrderNameAutomatically = true;
  bool enableServiceTypeSelection = true;
  bool requestServiceTypeAutomatically = true;
  QString defaultServiceType = QStringLiteral("dine_in");  // an order type's id or code
  QString waiterTitle;  // trimmed; empty means the standard label
  bool printLargeOrderNumberOnReceipt = false;
  // One passcode switch per passcode action, in the actions' order.
  bool passcodeRequireReleaseTable = false;
  bool passcodeRequireReleaseOpenInvoice = false;
  bool passcodeRequireOpenSession = false;
  bool passcodeRequireCloseSession = false;
  bool passcodeRequireReturnRefundInvoice = false;
  bool passcodeRequireViewCashierSession = false;
  bool passcodeRequireCashInOut = false;
  bool enableCashInOut = true;
  bool displayItemsWithTaxIncluded = false;
  QString discountApplyRule = QStringLiteral("before_tax");  // "before_tax" or "after_tax"
  QString productSorting = QStringLiteral("name");           // "name" or "code"
  bool allowNegativePrice = true;
  bool useDefaultTaxRate = true;
  QString defaultTaxRateId = QStringLiteral("standard_15");  // copyWith does not change it
  bool costPriceBasedMarkup = false;
  bool autoUpdateCostPriceOnPurchase = false;
  bool updateSalePriceBasedOnMarkup = false;
  bool enableMovingAveragePrice = false;
  QString defaultDocumentNumberFormat = QStringLiteral("%YEAR%-%TYPE%-%COUNTER%");
  QList<DocumentFormatOverride> documentFormatOverrides;
  QList<PrintJobSetting> printJobs = PrintJobSetting::defaultJobs();
  std::optional<QString> receiptPosTemplateId;  // the back end's receipt template, when one is chosen

  // Every member but defaultTaxRateId; an absent change keeps the current value (so copyWith cannot
  // clear receiptPosTemplateId).
  struct Changes {
    std::optional<QString> languageCode{};
    std::optional<QString> apiEnvironment{};
    std::optional<QString> writingDirection{};
    std::optional<QString> colorScheme{};
    std::optional<QString> layout{};
    std::optional<bool> layoutSelected{};
    std::optional<int> gridRows{};
    std::optional<int> gridColumns{};
    std::optional<bool> enableVirtualKeyboard{};
    std::optional<QString> zoom{};
    std::optional<int> productCardSizePercent{};
    std::optional<double> tablePickerPanelWidth{};
    std::optional<double> orderTabsPanelWidth{};
    std::optional<bool> showCloseButton{};
    std::optional<bool> clickToClose{};
    std::optional<bool> slideIn{};
    std::optional<int> messageDurationSec{};
    std::optional<QString> messagePosition{};
    std::optional<bool> showCashInOnStart{};
    std::optional<bool> selectBusinessDayOnStart{};
    std::optional<QStringList> buttonBarActions{};
    std::optional<bool> useFloorPlans{};
    std::optional<bool> sounds{};
    std::optional<QString> defaultSearch{};
    std::optional<bool> showSearchOptions{};
    std::optional<bool> hideProductsUntilSearch{};
    std::optional<bool> barcodeScannerEnabled{};
    std::optional<QString> defaultDiscountType{};
    std::optional<bool> separateRowForEachItem{};
    std::optional<bool> preventSaleBelowCost{};
    std::optional<bool> preventNegativeInventory{};
    std::optional<QString> priceList{};
    std::optional<bool> singleUser{};
    std::optional<bool> displayReceiptPrintDialog{};
    std::optional<bool> promptInvoiceSmsAfterSale{};
    std::optional<bool> showInvoiceSmsButton{};
    std::optional<bool> showInvoiceWhatsappButton{};
    std::optional<bool> showSaveDraftWithoutOrderType{};
    std::optional<bool> autoPrintSessionSummaryOnClose{};
    std::optional<bool> requireCashierSessionForSale{};
    std::optional<bool> logoutOnSessionClose{};
    std::optional<int> defaultDueDateDays{};
    std::optional<bool> mergeItemsOnReceipt{};
    std::optional<bool> singleItemDiscountAllowed{};
    std::optional<bool> shortcutKeysPaymentConfirmation{};
    std::optional<bool> requireReasonOnVoid{};
    std::optional<bool> trackUnconfirmedVoidedItems{};
    std::optional<bool> enableCustomOrderName{};
    std::optional<bool> orderNameRequired{};
    std::optional<bool> requestOrderNameAutomatically{};
    std::optional<bool> enableServiceTypeSelection{};
    std::optional<bool> requestServiceTypeAutomatically{};
    std::optional<QString> defaultServiceType{};
    std::optional<QString> waiterTitle{};
    std::optional<bool> printLargeOrderNumberOnReceipt{};
    std::optional<bool> passcodeRequireReleaseTable{};
    std::optional<bool> passcodeRequireReleaseOpenInvoice{};
    std::optional<bool> passcodeRequireOpenSession{};
    std::optional<bool> passcodeRequireCloseSession{};
    std::optional<bool> passcodeRequireReturnRefundInvoice{};
    std::optional<bool> passcodeRequireViewCashierSession{};
    std::optional<bool> passcodeRequireCashInOut{};
    std::optional<bool> enableCashInOut{};
    std::optional<bool> displayItemsWithTaxIncluded{};
    std::optional<QString> discountApplyRule{};
    std::optional<QString> productSorting{};
    std::optional<bool> allowNegativePrice{};
    std::optional<bool> useDefaultTaxRate{};
    std::optional<bool> costPriceBasedMarkup{};
    std::optional<bool> autoUpdateCostPriceOnPurchase{};
    std::optional<bool> updateSalePriceBasedOnMarkup{};
    std::optional<bool> enableMovingAveragePrice{};
    std::optional<QString> defaultDocumentNumberFormat{};
    std::optional<QList<DocumentFormatOverride>> documentFormatOverrides{};
    std::optional<QList<PrintJobSetting>> printJobs{};
    std::optional<QString> receiptPosTemplateId{};
  };

  // The seven toolbar actions, in their order of preference.
  static QStringList defaultButtonBarActions();
  // The record used when nothing is stored: every default, and no layout chosen yet.
  static AppSettings builtIn();

  // Reads a stored document (a JSON object). Each member must have the JSON type of its kind or be
  // null; a member of another type throws RecordFormatError and nothing is read. Unknown keys are
  // ignored. See the .cpp for the per-member rules (environment, layout, toolbar actions, search).
  static AppSettings fromJson(const Json& json);
  // The stored document: members in declaration order up to printJobs, then receiptPosTemplateId
  // (only when set), then the seven passcode switches and enableCashInOut. The layout is written in
  // its stored name.
  Json toJson() const;
  AppSettings copyWith(const Changes& changes) const;

  // The writing direction, lower-cased, is "rtl".
  bool isRtl() const;

  bool operator==(const AppSettings&) const = default;
};

}  // namespace orvo
