/*
 * Holds what the cashier has entered on the add-on sheet and turns it into a price, a discount, a
 * refusal or a cart line. The constructor fills the fields from an earlier selection if there is
 * one, and the setters and toggles then change texts, option keys and modes. Amounts are not
 * cached: each query reads the field texts again and works up from unit price and VAT rate to
 * add-ons, quantity and discount. validate answers whether a confirm may pass, and buildSelection
 * packs the result without checking it. lineToAdd builds on buildSelection, so the total in
 * halalas comes from the line pricing code and not from the sums in doubles.
 */
#include "features/pos/dialogs/pos_product_addon_state.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "core/utils/fixed_decimals.h"
#include "core/utils/money.h"
#include "core/utils/number_parsing.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/services/pos_discount_utils.h"
#include "features/pos/services/pos_line_amounts.h"

namespace orvo {

namespace {

// Used for VAT rates and also for option prices when a stored option is matched to the catalogue.
constexpr double kRateTolerance = 0.0001;
// A net price comes from a division, so it may miss a packaging limit by a rounding error; this
// much is forgiven on either side.
constexpr double kLimitSlack = 1e-9;

bool near(double a, double b, double tolerance) { return std::abs(a - b) < tolerance; }

double roundHalfAway(double value) { return std::round(value); }

// A typed number: trimmed, 0 when it does not read.
double readNumber(const QString& text) { return parseNumber(text.trimmed()).value_or(0.0); }

}  // namespace

// Each text is kept beside the exact number it was made from, so that an untouched field can give
// back the exact number instead of its rounded text. A percent discount above 0 wins over an
// amount; with neither, the field opens empty in percent mode. restoreSelection comes last because
// it reads product_ and initial_.
PosProductAddonState::PosProductAddonState(Product product, std::optional<ProductPackaging> packaging,
                                           double startingUnitPrice, std::optional<ProductAddonSelection> initial,
                                           QString language)
    : product_(std::move(product)),
      packaging_(std::move(packaging)),
      initial_(std::move(initial)),
      language_(std::move(language)) {
  quantity_ = initial_ ? initial_->quantity : 1.0;
  qtyText_ = quantityText(quantity_);
  if (initial_ && initial_->foodOptions.note) note_ = *initial_->foodOptions.note;
  initialPrice_ = startingUnitPrice;
  initialPriceText_ = formatMoney(startingUnitPrice);
  priceText_ = initialPriceText_;
  if (initial_ && initial_->discountPercent && *initial_->discountPercent > 0) {
    discountIsPercent_ = true;
    initialDiscount_ = *initial_->discountPercent;
  } else if (initial_ && initial_->discountAmount && *initial_->discountAmount > 0) {
    discountIsPercent_ = false;
    initialDiscount_ = *initial_->discountAmount;
  }
  discountText_ = discountValueText(initialDiscount_);
  initialDiscountText_ = discountText_;
  initialDiscountIsPercent_ = discountIsPercent_;
  restoreSelection();
}

// The index in the second form keeps apart two options with the same name and price, and 17 digits
// keep different doubles different. The index must therefore be the option's position in
// group.options wherever a key is made, or a chosen option no longer matches.
QString PosProductAddonState::optionKey(const AddonOption& option, int index) {
  if (option.id && *option.id > 0) return QStringLiteral("id:") + QString::number(*option.id);
  return QStringLiteral("i:") + QString::number(index) + QLatin1Char('|') + option.name + QLatin1Char('|') +
         QString::number(option.price, 'g', 17);
}

// Finds stored options again by name and price, since their keys are not part of the selection.
// Groups that are gone from the product and names that no longer match are dropped silently.
void PosProductAddonState::restoreSelection() {
  if (!initial_) return;
  for (const InvoiceAddonGroup& stored : initial_->foodOptions.addons) {
    const auto group = std::find_if(product_.addonGroups.begin(), product_.addonGroups.end(),
                                    [&](const AddonGroup& g) { return g.id == stored.id; });
    if (group == product_.addonGroups.end()) continue;
    // Positions already matched in this group, so two stored options of the same name land on two
    // different catalogue options.
    std::set<int> taken;
    for (const InvoiceAddonOption& storedOption : stored.options) {
      const QString name = storedOption.name.trimmed();
      std::optional<int> firstByName;
      std::optional<int> chosen;
      for (int i = 0; i < static_cast<int>(group->options.size()); ++i) {
        if (taken.contains(i)) continue;
        const AddonOption& option = group->options[static_cast<size_t>(i)];
        const QString english = option.nameEn ? option.nameEn->trimmed() : QString();
        // buildSelection stores the display name of the language in use, so the stored name is
        // compared with both names of the option.
        const bool byName = name == option.name.trimmed() || (!english.isEmpty() && name == english);
        if (!byName) continue;
        // An equal price settles the match; otherwise the first free option of that name stands
        // in. With Large at 3 and a second Large at 2, a stored Large at 2 takes the second, and a
        // stored Large at 5 takes the first.
        if (near(option.price, storedOption.price, kRateTolerance)) {
          chosen = i;
          break;
        }
        if (!firstByName) firstByName = i;
      }
      if (!chosen) chosen = firstByName;
      if (!chosen) continue;
      taken.insert(*chosen);
      selected_[group->id].insert(optionKey(group->options[static_cast<size_t>(*chosen)], *chosen));
    }
  }
}

// In a single-choice group a tap on the chosen option clears it, and a tap on another replaces it.
// The group's entry stays in the map with an empty set after clearing, which is why validate and
// buildSelection test for an empty set as well as a missing entry.
void PosProductAddonState::toggle(const AddonGroup& group, const AddonOption& option, int index) {
  const QString key = optionKey(option, index);
  std::set<QString> set = selected_.contains(group.id) ? selected_.at(group.id) : std::set<QString>{};
  if (group.isMultiSelect()) {
    if (set.contains(key)) {
      set.erase(key);
    } else {
      set.insert(key);
    }
  } else if (set.contains(key)) {
    set.clear();
  } else {
    set = {key};
  }
  selected_[group.id] = std::move(set);
}

bool PosProductAddonState::isChosen(qint64 groupId, const AddonOption& option, int index) const {
  const auto found = selected_.find(groupId);
  return found != selected_.end() && found->second.contains(optionKey(option, index));
}

// Under a whole-only packaging the sum is rounded with halves going up: 2.5 plus 1 gives 3.5 and
// becomes 4. A step down from 0.5 stops at 0.
void PosProductAddonState::stepQty(double delta) {
  double next = std::max(0.0, quantity_ + delta);
  if (wholeOnly()) next = roundHalfAway(next);
  quantity_ = next;
  qtyText_ = quantityText(next);
}

// The text is not rewritten, so the cursor and half-typed numbers are left alone. Under a
// whole-only packaging "2.5" stays in the field while the quantity becomes 3.
void PosProductAddonState::onQtyTyped(const QString& text) {
  qtyText_ = text;
  double value = readNumber(text);
  if (wholeOnly() && value > 0) value = roundHalfAway(value);
  quantity_ = value;
}

// Commas are dropped as thousands separators, so "1,250.5" reads as 1250.5; the discount field
// treats a comma as a decimal point instead. A text that then equals the opening one gives the
// exact starting price, not the number parsed from it.
double PosProductAddonState::enteredPrice() const {
  QString text = priceText_.trimmed();
  text.remove(QLatin1Char(','));
  if (text.isEmpty()) return 0;
  if (text == initialPriceText_ && initialPrice_ > 0) return initialPrice_;
  return parseNumber(text).value_or(0.0);
}

std::optional<MgmtTaxRate> PosProductAddonState::selectedTaxRate() const {
  if (selectedTaxCode_.isEmpty()) return std::nullopt;
  for (const MgmtTaxRate& rate : taxRates_) {
    if (rate.code == selectedTaxCode_) return rate;
  }
  return std::nullopt;
}

// The chosen rate comes first, then the edited line's own, then the product's. The sheet can
// therefore price the line before any tax rates have arrived.
double PosProductAddonState::effectiveVatRate() const {
  if (const std::optional<MgmtTaxRate> rate = selectedTaxRate()) return rate->vatRate;
  if (initial_) return initial_->vatRate;
  return product_.vatRate;
}

// A second press returns to unset, which resolvedPrice treats the same way as excludeVat. At a
// rate of 0 the press is ignored.
void PosProductAddonState::pressExcludeVat() {
  if (!vatButtonsEnabled()) return;
  vatMode_ = vatMode_ == AddonPriceVatMode::excludeVat ? AddonPriceVatMode::unset : AddonPriceVatMode::excludeVat;
}

void PosProductAddonState::pressIncludeVat() {
  if (!vatButtonsEnabled()) return;
  vatMode_ = vatMode_ == AddonPriceVatMode::includeVat ? AddonPriceVatMode::unset : AddonPriceVatMode::includeVat;
}

// Only includeVat takes the entered price as net and adds VAT; the other two modes take it as
// gross and split the VAT out. At 15%, 115 gives net 100 and VAT 15, but under includeVat it gives
// gross 132.25 and VAT 17.25. Without a positive price all three parts are 0.
AddonResolvedPrice PosProductAddonState::resolvedPrice() const {
  const double p = enteredPrice();
  if (p <= 0) return {};
  const double rate = effectiveVatRate();
  const double factor = rate > 0 ? 1 + rate / 100 : 1;
  if (vatMode_ == AddonPriceVatMode::includeVat) {
    const double gross = p * factor;
    return {.net = p, .gross = gross, .vat = gross - p};
  }
  const double net = p / factor;
  return {.net = net, .gross = p, .vat = p - net};
}

double PosProductAddonState::baseUnitInclVat() const {
  return enteredPrice() > 0 ? resolvedPrice().gross : product_.price;
}

double PosProductAddonState::optionPriceInclVat(double price) const {
  return addonOptionPriceInclVat(price, effectiveVatRate());
}

// Walks the product's options rather than the stored keys, so a key that matches no option adds
// nothing.
double PosProductAddonState::addonsTotal() const {
  double total = 0;
  for (const AddonGroup& group : product_.addonGroups) {
    for (int i = 0; i < static_cast<int>(group.options.size()); ++i) {
      const AddonOption& option = group.options[static_cast<size_t>(i)];
      if (isChosen(group.id, option, i)) total += optionPriceInclVat(option.price);
    }
  }
  return total;
}

void PosProductAddonState::setTaxRates(QList<MgmtTaxRate> rates) {
  taxRates_ = std::move(rates);
  ensureTaxCodeSelected();
}

// Keeps a chosen code that is still in the list. Otherwise it tries the product's tax code, then a
// rate equal to the line's or product's, then 0 or 15, and at last the first rate. For a line at
// 5% with no 5% rate in the list, the fallback looked for is 15.
void PosProductAddonState::ensureTaxCodeSelected() {
  if (taxRates_.isEmpty()) return;
  if (!selectedTaxCode_.isEmpty() && selectedTaxRate()) return;
  const auto pick = [this](auto&& test) -> bool {
    for (const MgmtTaxRate& rate : taxRates_) {
      if (test(rate)) {
        selectedTaxCode_ = rate.code;
        return true;
      }
    }
    return false;
  };
  const QString productCode = product_.taxCode.trimmed();
  if (!productCode.isEmpty() && pick([&](const MgmtTaxRate& r) { return r.code == productCode; })) return;
  const double v = initial_ ? initial_->vatRate : product_.vatRate;
  if (pick([&](const MgmtTaxRate& r) { return near(r.vatRate, v, kRateTolerance); })) return;
  const double fallback = near(v, 0, kRateTolerance) ? 0.0 : 15.0;
  if (pick([&](const MgmtTaxRate& r) { return near(r.vatRate, fallback, kRateTolerance); })) return;
  selectedTaxCode_ = taxRates_.front().code;
}

double PosProductAddonState::rawDiscountInput() const {
  // The field shows the line's discount with two decimals: left as it opened, the exact value counts, as
  // an untouched price does.
  if (initialDiscount_ > 0 && discountIsPercent_ == initialDiscountIsPercent_ &&
      discountText_ == initialDiscountText_) {
    // A discount of 33.333 opens as "33.33" and still counts as 33.333. The mode is compared too,
    // because the same text means a different discount in the other mode.
    return initialDiscount_;
  }
  QString text = discountText_.trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  return parseNumber(text).value_or(0.0);
}

double PosProductAddonState::undiscountedLineTotal() const { return (baseUnitInclVat() + addonsTotal()) * quantity_; }

double PosProductAddonState::limitedDiscount(bool percent) const {
  return clampDiscountInput(percent, undiscountedLineTotal(), rawDiscountInput());
}

// On a total of 200, an input of 10 leaves 180 in percent mode and 190 in amount mode. The last
// step keeps a rounding error from giving a total below 0.
double PosProductAddonState::discountedLineTotal() const {
  const double total = undiscountedLineTotal();
  const double raw = rawDiscountInput();
  if (raw <= 0 || total <= 0) return total;
  const double d = limitedDiscount(discountIsPercent_);
  const double result = discountIsPercent_ ? total - d / 100 * total : total - d;
  return std::max(0.0, result);
}

// The number is carried over, not converted: 10 percent becomes an amount of 10, as far as the
// limit allows. The mode is set first so that rawDiscountInput no longer takes the untouched value
// of the old mode. False can also follow a real change of mode, when the text happens to stay the
// same.
bool PosProductAddonState::switchDiscountMode(bool percent) {
  if (percent == discountIsPercent_) return false;
  discountIsPercent_ = percent;
  const QString text = discountValueText(limitedDiscount(percent));
  if (text == discountText_) return false;
  discountText_ = text;
  return true;
}

// The order decides which message the cashier sees first: required groups, then whole quantity,
// then price limits. A missing choice is reported as a plain notice, the others as errors.
std::optional<AddonSheetProblem> PosProductAddonState::validate() const {
  for (const AddonGroup& group : product_.addonGroups) {
    if (!group.isRequired) continue;
    const auto found = selected_.find(group.id);
    if (found == selected_.end() || found->second.empty()) {
      return AddonSheetProblem{QStringLiteral("pos.addons.required_group"),
                               {{QStringLiteral("group"), group.displayName(language_)}},
                               false};
    }
  }
  // Typed positive and stepped quantities are already rounded, but the constructor takes an edited
  // line's quantity as it is, so a line opened at 1.5 is caught here.
  if (wholeOnly() && std::abs(quantity_ - std::round(quantity_)) > 1e-9) {
    return AddonSheetProblem{QStringLiteral("pos.packaging.qty_whole_only"), {}, true};
  }
  if (packaging_) {
    // The limits apply to the net price: 115 with 15% VAT inside is checked as 100. Without a
    // positive price the net is 0, so a minimum above 0 refuses the confirm.
    const double net = resolvedPrice().net;
    const QVariantMap limits{
        {QStringLiteral("min"), formatMoney(packaging_->minPrice.value_or(0.0))},
        {QStringLiteral("max"), formatMoney(packaging_->maxPrice.value_or(0.0))},
    };
    if (packaging_->minPrice && *packaging_->minPrice > net + kLimitSlack) {
      return AddonSheetProblem{QStringLiteral("pos.packaging.price_below_min"), limits, true};
    }
    if (packaging_->maxPrice && *packaging_->maxPrice < net - kLimitSlack) {
      return AddonSheetProblem{QStringLiteral("pos.packaging.price_above_max"), limits, true};
    }
  }
  return std::nullopt;
}

// Groups and options come out in the product's order, not in the order of tapping, and option
// prices are passed on without VAT added. It also runs for each total shown, through lineToAdd, so
// it has to cope with a sheet that would not pass validate.
ProductAddonSelection PosProductAddonState::buildSelection() const {
  CartLineFoodOptions food;
  for (const AddonGroup& group : product_.addonGroups) {
    const auto found = selected_.find(group.id);
    if (found == selected_.end() || found->second.empty()) continue;
    InvoiceAddonGroup chosen{.id = group.id, .options = {}};
    for (int i = 0; i < static_cast<int>(group.options.size()); ++i) {
      const AddonOption& option = group.options[static_cast<size_t>(i)];
      if (!found->second.contains(optionKey(option, i))) continue;
      const QString name = option.displayName(language_);
      chosen.options.push_back(InvoiceAddonOption{.name = name, .price = option.price});
      food.flatAddons.push_back(CartFlatAddon{.name = name});
    }
    if (!chosen.options.empty()) food.addons.push_back(std::move(chosen));
  }
  const QString note = note_.trimmed();
  if (!note.isEmpty()) food.note = note;

  ProductAddonSelection out;
  out.quantity = quantity_ > 0 ? quantity_ : 1.0;
  out.foodOptions = std::move(food);
  // Without a positive price in the field the line keeps its catalogue price (the totals shown used it
  // too); an edited price of 0 would put the line in the cart for nothing.
  const AddonResolvedPrice price = resolvedPrice();
  if (enteredPrice() > 0) {
    out.editedUnitPriceExclVat = price.net;
    out.editedUnitPriceInclVat = price.gross;
  }
  out.vatRate = effectiveVatRate();
  if (!selectedTaxCode_.isEmpty()) out.taxCode = selectedTaxCode_;
  // Limited against the line the cart gets: a quantity erased to 0 comes back as 1, and an amount is
  // then held to that line's total rather than passed on unlimited.
  const double lineTotal = (baseUnitInclVat() + addonsTotal()) * out.quantity;
  const double discount = clampDiscountInput(discountIsPercent_, lineTotal, rawDiscountInput());
  if (discount > 0) {
    if (discountIsPercent_) {
      out.discountPercent = discount;
    } else {
      out.discountAmount = discount;
    }
  }
  return out;
}

// The quantity here may be 0, while the selection it is built from falls back to 1; an erased
// quantity therefore shows no line total but confirms as one unit.
CartLine PosProductAddonState::lineToAdd() const {
  const ProductAddonSelection selection = buildSelection();
  CartLine line{.id = QString(),
                .product = reratedProduct(product_, selection.taxCode, selection.vatRate),
                .quantity = std::max(0.0, quantity_),
                .discountPercent = selection.discountPercent,
                .discountAmount = selection.discountAmount,
                .foodOptions = selection.foodOptions};
  // The packaging price is a starting point that an entered price replaces below. It uses the VAT
  // rate of the product already rerated above, so line.product has to be set first.
  if (packaging_) {
    line.productPackagingId = packaging_->id;
    line.packagingUnitName = packaging_->unitName;
    line.editedUnitPriceExclVat = packaging_->salePrice;
    line.editedUnitPriceInclVat = packagingUnitPriceInclVat(*packaging_, line.product.vatRate);
  }
  if (selection.editedUnitPriceExclVat && selection.editedUnitPriceInclVat) {
    line.editedUnitPriceExclVat = selection.editedUnitPriceExclVat;
    line.editedUnitPriceInclVat = selection.editedUnitPriceInclVat;
  }
  return line;
}

qint64 PosProductAddonState::lineTotalCents() const { return posLineAmountCents(lineToAdd()); }

// Prices the same line with and without its add-ons and takes the difference, so the two parts add
// up exactly to the unit price even after rounding.
AddonUnitBreakdown PosProductAddonState::unitBreakdown() const {
  const CartLine line = lineToAdd();
  CartLine base = line;
  base.foodOptions.reset();
  const qint64 baseCents = posLineUnitCents(base);
  return {.baseCents = baseCents, .addonsCents = posLineUnitCents(line) - baseCents};
}

QString PosProductAddonState::quantityText(double quantity) {
  // The bound keeps the conversion to a 64-bit integer in range.
  if (quantity == std::floor(quantity) && std::abs(quantity) < 1e15) return QString::number(static_cast<qint64>(quantity));
  QString text = formatFixed(quantity, 6);
  static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
  // Cuts "2.500000" to "2.5" and "0.000000" to "0". The test for a point protects the zeros of a
  // whole number such as "100".
  if (text.contains(QLatin1Char('.'))) text.remove(trailing);
  return text;
}

QString PosProductAddonState::discountValueText(double value) {
  if (value <= 0) return {};
  if (value == std::floor(value) && value < 1e15) return QString::number(static_cast<qint64>(value));
  return formatDecimal(value, 2);
}

}  // namespace orvo
