/*
 * Builds the whole section from the draft, once at construction and again whenever a new draft
 * arrives. A control never writes to the draft: it passes a changed copy to change(), and the
 * owner's setDraft() brings the record back and triggers the next render. What the user sees after
 * an edit therefore depends on the owner returning the record.
 */
#include "features/settings/views/products_settings_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "features/settings/widgets/settings_controls.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

// The base class does not call draftChanged() while it is being constructed, so the first render
// is started here. The draft parameter has been moved from by then; render() reads the stored one
// through draft().
ProductsSettingsView::ProductsSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                                           QWidget* parent)
    : SettingsSectionView(container, std::move(draft), std::move(onChange), parent), page_(this) {
  setObjectName(QStringLiteral("productsSettingsView"));
  render();
}

void ProductsSettingsView::render() {
  QWidget* body = page_.newBody();
  // The cast is unchecked, so newBody() has to keep returning a widget whose layout is a
  // QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(body->layout());
  // Used only to read starting values during this call. The callbacks ask draft() again when they
  // run, so a sorting change made after a tax change starts from the record that already holds the
  // tax change.
  const AppSettings& s = draft();

  auto* pricing = new SettingsSection(settingsText("settings.products.title"), {}, body);
  pricing->setLink(settingsText("settings.general.learn_more"), {});
  addSwitchRow(pricing, "settings.products.tax_included", &AppSettings::displayItemsWithTaxIncluded);
  // The first string of each pair is what goes into the record and the second is the translated
  // text. Renaming a first string would leave records that already hold the old one without a
  // matching choice.
  addDropdownRow(pricing, "settings.products.discount_apply_rule", s.discountApplyRule,
                 {{QStringLiteral("before_tax"), settingsText("settings.products.before_tax")},
                  {QStringLiteral("after_tax"), settingsText("settings.products.after_tax")}},
                 [this](const QString& v) { return draft().copyWith({.discountApplyRule = v}); });
  addDropdownRow(pricing, "settings.products.sorting", s.productSorting,
                 {{QStringLiteral("name"), settingsText("settings.products.sort_name")},
                  {QStringLiteral("code"), settingsText("settings.products.sort_code")}},
                 [this](const QString& v) { return draft().copyWith({.productSorting = v}); });
  addSwitchRow(pricing, "settings.products.allow_negative_price", &AppSettings::allowNegativePrice);
  column->addWidget(pricing);

  auto* defaults = new SettingsSection(settingsText("settings.products.defaults"), {}, body);
  // There is no row helper for a checkbox, so this one calls change() itself and gets its object
  // name by hand, following the helpers' pattern of using the last part of the row's key.
  auto* standardRate = new SettingsCheckbox(
      s.useDefaultTaxRate, [this](bool on) { change(draft().copyWith({.useDefaultTaxRate = on})); },
      settingsText("settings.products.tax_rate_standard"), defaults);
  standardRate->setObjectName(QStringLiteral("default_tax_rate"));
  defaults->addWidget(new SettingsFormRow(settingsText("settings.products.default_tax_rate"), standardRate, {}, defaults));
  addSwitchRow(defaults, "settings.products.cost_markup", &AppSettings::costPriceBasedMarkup);
  addSwitchRow(defaults, "settings.products.auto_update_cost", &AppSettings::autoUpdateCostPriceOnPurchase);
  // addSwitchRow always makes a plain row, so the indented one is put together here; switchSetter
  // still gives its switch the same edit path as the others.
  defaults->addWidget(new SettingsIndentedFormRow(
      settingsText("settings.products.update_sale_markup"),
      settingsSwitch(QStringLiteral("update_sale_markup"), s.updateSalePriceBasedOnMarkup,
                     switchSetter(&AppSettings::updateSalePriceBasedOnMarkup), defaults),
      defaults));
  column->addWidget(defaults);

  auto* average = new SettingsSection(settingsText("settings.products.moving_average"), {}, body);
  // A form row takes a single control widget, so the switch and the link are wrapped in one. The
  // stretch after them keeps the pair together at the leading edge.
  auto* averageRow = new QWidget(average);
  auto* line = new QHBoxLayout(averageRow);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(16);
  line->addWidget(settingsSwitch(QStringLiteral("enable_moving_average"), s.enableMovingAveragePrice,
                                 switchSetter(&AppSettings::enableMovingAveragePrice), averageRow));
  line->addWidget(new SettingsTextLink(settingsText("settings.products.whats_this"), {}, averageRow));
  line->addStretch(1);
  average->addWidget(new SettingsFormRow(settingsText("settings.products.enable_moving_average"), averageRow, {}, average));
  column->addWidget(average);
}

}  // namespace orvo
