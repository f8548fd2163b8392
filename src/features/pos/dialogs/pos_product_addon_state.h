#pragma once

// The state and rules of the product add-on sheet, apart from its view: the chosen options of each add-on
// group, the note, the unit price with its VAT treatment and tax rate, the line discount and the quantity,
// what the footer shows, the checks of a confirm and the selection a valid confirm answers. The view
// (pos_product_addon_dialog) draws this state and calls these operations.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <map>
#include <optional>
#include <set>

#include "core/models/cart_line.h"
#include "core/models/mgmt_tax_rate.h"
#include "core/models/product.h"
#include "core/models/product_addon_selection.h"
#include "core/models/product_packaging.h"

namespace orvo {

enum class AddonPriceVatMode { unset, excludeVat, includeVat };

// A confirm the sheet refuses: the translated message and whether it shows as an error (red) toast.
struct AddonSheetProblem {
  QString key;
  QVariantMap args;
  bool isError = true;

  bool operator==(const AddonSheetProblem&) const = default;
};

// Net, gross and VAT of one unit at the entered price.
struct AddonResolvedPrice {
  double net = 0;
  double gross = 0;
  double vat = 0;
};

// One unit of the sheet's line in halalas: its price with VAT and what its add-ons add to it; together they
// are what one unit of the line charges.
struct AddonUnitBreakdown {
  qint64 baseCents = 0;
  qint64 addonsCents = 0;

  bool operator==(const AddonUnitBreakdown&) const = default;
};

class PosProductAddonState {
public:
  // `startingUnitPrice` includes VAT; `language` names options and groups in results and messages.
  PosProductAddonState(Product product, std::optional<ProductPackaging> packaging, double startingUnitPrice,
                       std::optional<ProductAddonSelection> initial, QString language);

  const Product& product() const { return product_; }
  const std::optional<ProductPackaging>& packaging() const { return packaging_; }
  const QString& language() const { return language_; }

  // --- options
  // "id:<id>" for an option with an id above 0, else "i:<index>|<name>|<price>".
  static QString optionKey(const AddonOption& option, int index);
  void toggle(const AddonGroup& group, const AddonOption& option, int index);
  bool isChosen(qint64 groupId, const AddonOption& option, int index) const;
  const std::map<qint64, std::set<QString>>& selected() const { return selected_; }

  // --- texts of the fields
  const QString& priceText() const { return priceText_; }
  void setPriceText(const QString& text) { priceText_ = text; }
  const QString& discountText() const { return discountText_; }
  void setDiscountText(const QString& text) { discountText_ = text; }
  const QString& qtyText() const { return qtyText_; }
  const QString& note() const { return note_; }
  void setNote(const QString& text) { note_ = text; }

  // --- quantity
  double quantity() const { return quantity_; }
  // Plus or minus one (never below 0; whole under a packaging without fractions); rewrites the field.
  void stepQty(double delta);
  // The field as typed (kept as it is); the quantity follows it, 0 when it does not read.
  void onQtyTyped(const QString& text);
  bool canDecrease() const { return quantity_ > 1; }

  // --- price and VAT
  double enteredPrice() const;
  double effectiveVatRate() const;
  AddonPriceVatMode vatMode() const { return vatMode_; }
  bool vatButtonsEnabled() const { return effectiveVatRate() > 0; }
  void pressExcludeVat();
  void pressIncludeVat();
  AddonResolvedPrice resolvedPrice() const;
  double baseUnitInclVat() const;
  // An option's price with VAT at the rate in force, to the halala: what its chip shows and what it adds.
  double optionPriceInclVat(double price) const;
  // The chosen options' prices with VAT, each to the halala: what the add-ons add to a unit.
  double addonsTotal() const;
  AddonUnitBreakdown unitBreakdown() const;

  // --- tax rates
  void setTaxRates(QList<MgmtTaxRate> rates);
  const QList<MgmtTaxRate>& taxRates() const { return taxRates_; }
  bool taxRatesLoading() const { return taxRatesLoading_; }
  void setTaxRatesLoading(bool loading) { taxRatesLoading_ = loading; }
  std::optional<MgmtTaxRate> selectedTaxRate() const;
  const QString& selectedTaxCode() const { return selectedTaxCode_; }
  void chooseTaxRate(const QString& code) { selectedTaxCode_ = code; }
  // Picks the default code when none (or an unknown one) is chosen and there are rates.
  void ensureTaxCodeSelected();

  // --- discount
  bool discountIsPercent() const { return discountIsPercent_; }
  double rawDiscountInput() const;
  double undiscountedLineTotal() const;
  double discountedLineTotal() const;
  // Switches the mode (nothing when it is already in force) and limits the typed value for the new mode;
  // answers whether the field's text changed.
  bool switchDiscountMode(bool percent);

  // --- the line
  // The line a confirm puts in the cart (as the cart builds it from buildSelection; its id empty), at the
  // quantity typed, 0 included.
  CartLine lineToAdd() const;
  // What that line costs including VAT, as its invoice prices it, in halalas: the sheet's total, the amount
  // the cart's row, its footer and the stored invoice then show.
  qint64 lineTotalCents() const;

  // --- confirm
  // The first reason a confirm is refused, none when the sheet is valid.
  std::optional<AddonSheetProblem> validate() const;
  ProductAddonSelection buildSelection() const;

  // 2 as "2", 2.5 as "2.5", 0.125 as "0.125" (at most six decimals).
  static QString quantityText(double quantity);
  // "" for 0 or less, "10" for a whole value, else two decimals ("12.50").
  static QString discountValueText(double value);

private:
  bool wholeOnly() const { return packaging_ && !packaging_->allowFractional; }
  double limitedDiscount(bool percent) const;
  void restoreSelection();

  Product product_;
  std::optional<ProductPackaging> packaging_;
  std::optional<ProductAddonSelection> initial_;
  QString language_;

  double quantity_ = 1;
  std::map<qint64, std::set<QString>> selected_;
  QString note_;
  QString qtyText_;
  QString discountText_;
  QString priceText_;
  bool discountIsPercent_ = true;
  AddonPriceVatMode vatMode_ = AddonPriceVatMode::unset;
  QString selectedTaxCode_;
  bool taxRatesLoading_ = false;
  double initialPrice_ = 0;
  QString initialPriceText_;
  // The edited line's own discount, exact, and the text and mode the field opened with.
  double initialDiscount_ = 0;
  QString initialDiscountText_;
  bool initialDiscountIsPercent_ = true;
  QList<MgmtTaxRate> taxRates_;
};

}  // namespace orvo
