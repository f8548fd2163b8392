/*
 * Draws the general settings page from one AppSettings draft and turns the user's edits into
 * changed copies of it. render() builds the page body section by section from draft(), and
 * draftChanged() runs it again, so the controls here hold nothing that has to outlive a redraw.
 * Drop-down callbacks return a changed record to addDropdownRow, while the steppers and the chips
 * pass theirs to change() themselves. The callbacks call draft() when they fire, so an edit is
 * laid over the draft of that moment and not over the one that was drawn.
 */
#include "features/settings/views/general_settings_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/config/api_config.h"
#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "features/pos/session_ui/flow_layout.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

namespace {

using Items = QList<SettingsDropdown::Item>;

// Each pair is a stored value and a caption key. Only the caption is translated; the value goes
// into the draft as it stands, so {"en", "settings.general.language_en"} saves "en" whatever
// language the page is shown in.
Items translatedItems(std::initializer_list<std::pair<const char*, const char*>> entries) {
  Items items;
  for (const auto& [value, key] : entries) items.append({QString::fromLatin1(value), settingsText(key)});
  return items;
}

// One on/off row: key finds the caption, field points to the AppSettings member the switch stands
// for, and hint says that a help text exists under the same key with "_hint" added. Set hint only
// when that translation exists, because addSwitches does not check for it.
struct SwitchRow {
  const char* key;
  bool AppSettings::*field;
  bool hint;
};

}  // namespace

// The list is built on the first call and shared by later ones, so the returned reference stays
// valid. Its order is the order of the chips on the page. It holds caption keys rather than
// translated text, which lets render() translate them afresh at each redraw. The ids are what the
// draft's buttonBarActions stores, so renaming one would orphan saved choices.
const QList<ButtonBarActionDef>& GeneralSettingsView::buttonBarActions() {
  static const QList<ButtonBarActionDef> list = {
      {QStringLiteral("customer"), LineIcon::person, QStringLiteral("pos.toolbar.customer")},
      {QStringLiteral("waiter"), LineIcon::conciergeBell, QStringLiteral("pos.toolbar.waiter")},
      {QStringLiteral("discount"), LineIcon::percent, QStringLiteral("pos.toolbar.discount")},
      {QStringLiteral("transactions"), LineIcon::longReceipt, QStringLiteral("pos.toolbar.transactions")},
      {QStringLiteral("cash_drawer"), LineIcon::till, QStringLiteral("pos.toolbar.cash_drawer")},
      {QStringLiteral("last_order"), LineIcon::printer, QStringLiteral("pos.toolbar.last_order")},
      {QStringLiteral("last_kot"), LineIcon::printer, QStringLiteral("pos.toolbar.last_kot")},
  };
  return list;
}

// Works on a copy and leaves the given record alone. With ["customer", "discount"], toggling
// "customer" gives ["discount"], and toggling it again gives ["discount", "customer"]: an action
// that is put back goes to the end, not to its old place. removeAll also clears an id that was
// stored twice, so one click is enough to switch it off.
AppSettings GeneralSettingsView::toggledAction(const AppSettings& settings, const QString& actionId) {
  QStringList actions = settings.buttonBarActions;
  if (actions.contains(actionId)) {
    actions.removeAll(actionId);
  } else {
    actions.append(actionId);
  }
  return settings.copyWith({.buttonBarActions = actions});
}

GeneralSettingsView::GeneralSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                                         QWidget* parent)
    : SettingsSectionView(container, std::move(draft), std::move(onChange), parent), page_(this) {
  setObjectName(QStringLiteral("generalSettingsView"));
  render();
}

void GeneralSettingsView::render() {
  QWidget* body = page_.newBody();
  auto* column = static_cast<QVBoxLayout*>(body->layout());
  const AppSettings& s = draft();

  auto addSwitches = [&](SettingsSection* section, std::initializer_list<SwitchRow> rows) {
    for (const SwitchRow& row : rows) {
      // For "settings.general.barcode_scanner" this looks up
      // "settings.general.barcode_scanner_hint"; rows without a hint pass an empty string. The
      // namespace is spelled out because plain tr inside a QObject class would find QObject::tr
      // instead.
      const QString hint = row.hint ? orvo::tr(QString::fromLatin1(row.key) + QStringLiteral("_hint")) : QString();
      addSwitchRow(section, row.key, row.field, hint);
    }
  };

  // The server.
  auto* server = new SettingsSection(settingsText("settings.general.api_server"), {}, body);
  Items environments;
  // The environment's id is the stored value; its label is a translation key and is looked up
  // here.
  for (const ApiEnvironmentOption& option : ApiConfig::environments()) environments.append({option.id, orvo::tr(option.labelKey)});
  addDropdownRow(server, "settings.general.api_server", s.apiEnvironment, environments,
                 [this](const QString& id) { return draft().copyWith({.apiEnvironment = id}); },
                 settingsText("settings.general.api_server_hint"));
  column->addWidget(server);

  auto* checkout = new SettingsSection(settingsText("settings.general.checkout"), {}, body);
  addSwitches(checkout, {
                            {"settings.general.prompt_invoice_sms", &AppSettings::promptInvoiceSmsAfterSale, true},
                            {"settings.general.show_invoice_sms_button", &AppSettings::showInvoiceSmsButton, true},
                            {"settings.general.show_invoice_whatsapp_button", &AppSettings::showInvoiceWhatsappButton, true},
                            {"settings.general.show_save_draft_no_order_type", &AppSettings::showSaveDraftWithoutOrderType, true},
                            {"settings.general.auto_print_session_summary", &AppSettings::autoPrintSessionSummaryOnClose, true},
                            {"settings.general.require_cashier_session", &AppSettings::requireCashierSessionForSale, true},
                            {"settings.general.logout_on_session_close", &AppSettings::logoutOnSessionClose, true},
                        });
  column->addWidget(checkout);

  auto* search = new SettingsSection(settingsText("settings.general.product_search"), {}, body);
  addSwitches(search, {
                          {"settings.general.show_search_options", &AppSettings::showSearchOptions, false},
                          {"settings.general.hide_products_until_search", &AppSettings::hideProductsUntilSearch, true},
                          {"settings.general.barcode_scanner", &AppSettings::barcodeScannerEnabled, true},
                          {"settings.general.virtual_keyboard", &AppSettings::enableVirtualKeyboard, true},
                      });
  column->addWidget(search);

  // The application's style.
  auto* style = new SettingsSection(settingsText("settings.general.application_style"), {}, body);
  style->setLink(settingsText("settings.general.learn_more"), {});
  addDropdownRow(style, "settings.general.language", s.languageCode,
                 translatedItems({{"en", "settings.general.language_en"}, {"ar", "settings.general.language_ar"}}),
                 [this](const QString& v) { return draft().copyWith({.languageCode = v}); });
  addDropdownRow(style, "settings.general.writing_direction", s.writingDirection,
                 translatedItems({{"ltr", "settings.general.ltr"}, {"rtl", "settings.general.rtl"}}),
                 [this](const QString& v) { return draft().copyWith({.writingDirection = v}); });
  addDropdownRow(style, "settings.general.color_scheme", s.colorScheme,
                 translatedItems({{"light", "settings.general.light"}, {"dark", "settings.general.dark"}}),
                 [this](const QString& v) { return draft().copyWith({.colorScheme = v}); });
  // The layout is normalized on the way in, so an older or odd stored name can be compared with
  // the four values below, and again on the way out, so the draft receives the normalized form.
  addDropdownRow(style, "settings.general.layout", normalizePosScreenLayout(s.layout),
                 translatedItems({{"visual", "settings.general.visual"},
                                  {"mobile", "settings.general.mobile"},
                                  {"gas_station", "settings.general.gas_station"},
                                  {"modern", "settings.general.modern"}}),
                 [this](const QString& v) { return draft().copyWith({.layout = normalizePosScreenLayout(v)}); });
  // Rows and columns have separate callbacks, each changing one field: going from 3 to 5 rows on a
  // grid with 4 columns writes gridRows = 5 and leaves gridColumns at 4.
  auto* grid = new SettingsRowsColumnsStepper(
      s.gridRows, s.gridColumns, [this](int rows) { change(draft().copyWith({.gridRows = rows})); },
      [this](int columns) { change(draft().copyWith({.gridColumns = columns})); }, style);
  grid->setObjectName(QStringLiteral("rows_columns"));
  style->addWidget(new SettingsFormRow(settingsText("settings.general.rows_columns"), grid, {}, style));
  Items zooms;
  // The zoom is stored as the text shown, percent sign included, so value and caption are the
  // same.
  for (const char* zoom : {"80%", "90%", "100%", "110%", "120%"}) zooms.append({QString::fromLatin1(zoom), QString::fromLatin1(zoom)});
  addDropdownRow(style, "settings.general.zoom", s.zoom, zooms,
                 [this](const QString& v) { return draft().copyWith({.zoom = v}); });
  Items sizes;
  // Offers nine sizes, 70 to 150 in steps of 10. The draft keeps a whole number, so the value is
  // the bare "70" and only the caption reads "70%"; with the sign in the value, toInt() below
  // would fail and give 0.
  for (int percent = 70; percent <= 150; percent += 10) sizes.append({QString::number(percent), QString::number(percent) + u'%'});
  addDropdownRow(style, "settings.general.product_card_size", QString::number(s.productCardSizePercent), sizes,
                 [this](const QString& v) { return draft().copyWith({.productCardSizePercent = v.toInt()}); });
  column->addWidget(style);

  // Toast messages.
  auto* messages = new SettingsSection(settingsText("settings.general.messages"), {}, body);
  addSwitches(messages, {
                            {"settings.general.show_close_button", &AppSettings::showCloseButton, false},
                            {"settings.general.click_to_close", &AppSettings::clickToClose, false},
                            {"settings.general.slide_in", &AppSettings::slideIn, false},
                        });
  // The seconds run from 1 to 60, so the stepper cannot set a duration of zero.
  auto* duration = new SettingsNumberStepper(
      s.messageDurationSec, [this](int seconds) { change(draft().copyWith({.messageDurationSec = seconds})); }, 1, 60, 48,
      messages);
  duration->setObjectName(QStringLiteral("message_duration"));
  messages->addWidget(new SettingsFormRow(settingsText("settings.general.message_duration"), duration, {}, messages));
  addDropdownRow(messages, "settings.general.position", s.messagePosition,
                 translatedItems({{"top", "settings.general.position_top"},
                                  {"center", "settings.general.position_center"},
                                  {"bottom", "settings.general.position_bottom"}}),
                 [this](const QString& v) { return draft().copyWith({.messagePosition = v}); });
  column->addWidget(messages);

  auto* day = new SettingsSection(settingsText("settings.general.business_day"), {}, body);
  addSwitches(day, {
                       {"settings.general.cash_in_on_start", &AppSettings::showCashInOnStart, false},
                       {"settings.general.business_day_on_start", &AppSettings::selectBusinessDayOnStart, false},
                   });
  column->addWidget(day);

  // The button bar: a label row, then the chips under the control column.
  auto* bar = new SettingsSection(settingsText("settings.general.button_bar"), {}, body);
  // The empty widget fills the control side of this row, since the chips get a full row of their
  // own below.
  bar->addWidget(new SettingsFormRow(settingsText("settings.general.button_bar_select"), new QWidget(bar), {}, bar));
  auto* chipsRow = new QWidget(bar);
  auto* chipsLine = new QHBoxLayout(chipsRow);
  chipsLine->setContentsMargins(0, 0, 0, 0);
  // Shifts the chips 228 pixels in, past the label column and its gap. On a mobile layout the
  // shift is left out and the chips start at the row's edge.
  if (!AppAdaptive::isMobile(this)) chipsLine->addSpacing(220 + 8);
  auto* chips = new QWidget(chipsRow);
  chips->setObjectName(QStringLiteral("buttonBarChips"));
  auto* flow = new FlowLayout(chips, 0, 0, 0);
  for (const ButtonBarActionDef& action : buttonBarActions()) {
    QString caption = orvo::tr(action.captionKey);
    // The waiter chip is captioned with the role title kept in the draft, so a renamed role shows
    // here too; the caption key in the list is not used for it.
    if (action.id == QLatin1String("waiter")) caption = waiterRoleTitle(s.waiterTitle);
    // The id is copied into the callback, which outlives this loop. A click toggles it in the
    // current draft, and the chip's selected state is worked out anew from buttonBarActions at the
    // next redraw.
    auto* chip = new SettingsActionChip(action.icon, caption, s.buttonBarActions.contains(action.id),
                                        [this, id = action.id] { change(toggledAction(draft(), id)); }, chips);
    chip->setObjectName(QStringLiteral("chip_") + action.id);
    flow->addWidget(chip);
  }
  chipsLine->addWidget(chips, 1);
  bar->addWidget(chipsRow);
  column->addWidget(bar);
}

}  // namespace orvo
