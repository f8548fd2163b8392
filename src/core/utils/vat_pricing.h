#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/models/invoice_addon_group.h"
#include "core/utils/json.h"

namespace orvo {

// VAT rates are percentages (15 means 15 %), never fractions. Every rate read from a record is
// limited to 0..15. A record is a product-like JSON object as the back end sends it; its "price"
// excludes VAT and "price_incl_vat" includes it. Nothing here rounds.

// The rate limited to 0..15; NaN, infinities and negative rates give 0.
double clampVatRate(double rate);

// The first readable rate among the candidates (nullptr and JSON null are skipped): a finite
// number; a text holding "<number>%" (the first such match); or a text that parses as a number once
// every "," is removed. The result is clamped. Nothing when no candidate reads.
std::optional<double> tryVatRateFromValues(const std::vector<const Json*>& candidates);

// The rate of a record from "vat_rate", "tax_rate", "tax_percent", "tax_percentage", then the
// "tax" object's "rate", "percentage", "vat_rate", "percent", "tax_rate"; 0 when none reads.
double vatRateFromRecord(const Json& record);

// The tax code from "tax_code", "taxCode", "vat_tax_code", then the "tax" object's "code" (or its
// "tax_code" when "code" is absent); texts are trimmed and "null" in any case counts as none.
// The empty text when the record has none.
QString taxCodeFromRecord(const Json& record);

// Unit price including VAT: "price_incl_vat" when above 0, else "price" × (1 + rate / 100) when
// "price" is above 0, else "display_price_incl_vat" when above 0, else 0.
double productUnitPriceInclVat(const Json& record, double vatRatePercent);

// Unit price excluding VAT: "price" when above 0; otherwise the price including VAT divided by
// (1 + rate / 100) (unchanged at rate 0); 0 when there is no price or the rate is negative or NaN.
double productUnitPriceExclVat(const Json& record, double vatRatePercent);

// The sum of every option price of every group (prices exclude VAT); 0 for no groups.
double addonOptionsTotalExclVat(const std::vector<InvoiceAddonGroup>& groups);

// A rate as labelled for people: "15%" for a whole rate, the shortest decimal form otherwise
// ("7.5%").
QString vatRateLabel(double rate);

}  // namespace orvo
