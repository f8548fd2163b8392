/*
 * Finds a session's card sales in a loosely shaped JSON record and merges a refreshed session with
 * the copy held before it. cardSalesFromSessionRaw tries the summary keys, the print layout and
 * the ledger in turn and stops at the first that answers. preserveSessionSummaryTotals uses the
 * same lookup on both records to decide whether the earlier card figure has to be carried over.
 */
#include "core/utils/session_totals.h"

#include <array>
#include <cmath>

#include "core/models/cashier_session.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"

namespace orvo {
namespace {

QString lowerTrimmed(const Json& object, JsonKeys keys) { return readTrimmedText(object, keys).toLower(); }

// An empty result means that no line matched, which sends the caller on to the ledger; a matching
// line ends the search even when its value is 0.
std::optional<double> cardSalesFromPrintLayout(const Json& raw) {
  const Json* print = firstPresent(raw, "print");
  if (!print || !print->is_object()) return std::nullopt;
  const Json* sections = firstPresent(*print, "sections");
  if (!sections || !sections->is_array()) return std::nullopt;
  for (const Json& section : *sections) {
    const Json* lines = section.is_object() ? firstPresent(section, "lines") : nullptr;
    if (!lines || !lines->is_array()) continue;
    for (const Json& line : *lines) {
      if (line.is_object() && isCardSalesTitle(lowerTrimmed(line, {"title", "label"}))) {
        return parseMoney(firstPresentValue(line, "value"));
      }
    }
  }
  return std::nullopt;
}

double cardSalesFromLedger(const Json& raw) {
  const Json* rows = firstPresent(raw, "transactions");
  if (!rows || !rows->is_array()) return 0;
  double sum = 0;
  for (const Json& row : *rows) {
    if (!row.is_object()) continue;
    const QString method = lowerTrimmed(row, {"method", "payment_method"});
    const QString type = lowerTrimmed(row, "type");
    const QString label = lowerTrimmed(row, "label");
    const bool byMethod = method == QLatin1String("debit") || method == QLatin1String("credit") ||
                          method == QLatin1String("card") || method == QLatin1String("mada");
    const bool byLabel = label.contains(QLatin1String("card")) || label.contains(QLatin1String("debit")) ||
                         label.contains(QLatin1String("credit")) || label.contains(QLatin1String("mada"));
    if (!byMethod && !byLabel) continue;
    // Refunds are tested after the card match because a refund row can name a card as well, and
    // its magnitude would otherwise be added as a sale.
    if (type.contains(QLatin1String("refund")) || label.contains(QLatin1String("refund"))) continue;
    // Signs are dropped row by row, so rows of -20 and 30 add up to 50, not 10.
    const double amount = std::abs(parseMoney(firstPresentValue(row, "amount")));
    if (amount > 0) sum += amount;
  }
  return sum;
}

double moneyAt(const Json& raw, std::string_view key) { return parseMoney(firstPresentValue(raw, key)); }

}  // namespace

double cardSalesFromSessionRaw(const Json& raw) {
  // Only the first key present is read: with "card_sales" 0 and "card_total" 50 the summary is 0
  // and the search moves on to the print layout.
  const double summary = parseMoney(firstPresentValue(raw, {"card_sales", "card_sale", "card_payments", "card_payment",
                                                            "card_total"}));
  if (summary > 0) return summary;
  if (const std::optional<double> printed = cardSalesFromPrintLayout(raw)) return *printed;
  const double ledger = cardSalesFromLedger(raw);
  return ledger > 0 ? ledger : 0;
}

bool isCardSalesTitle(const QString& title) {
  const QString text = title.trimmed().toLower();
  if (text.isEmpty()) return false;
  if (text.contains(QLatin1String("card sale"))) return true;  // "card sales" included
  // The Arabic word for sales and the stem of the word for card must both occur, in either order;
  // the stem covers singular and plural.
  return text.contains(QStringLiteral("مبيعات")) && text.contains(QStringLiteral("بطاق"));
}

CashierSession preserveSessionSummaryTotals(const CashierSession& refreshed, const CashierSession& previous) {
  // Members are written into this copy below, so it starts as an empty object when the refreshed
  // record is not an object.
  Json raw = refreshed.raw.is_object() ? refreshed.raw : Json::object();
  const Json& old = previous.raw;
  static constexpr std::array<std::string_view, 11> kKeys = {
      "card_sales", "card_sale", "card_payments", "card_payment", "card_total", "cash_sales",
      "cash_in",    "opening_cash", "cash_refunds", "cash_out", "expected_cash"};
  for (std::string_view key : kKeys) {
    // A refreshed "cash_in" of 0 gives way to an earlier 200, but a refreshed 150 stays. The
    // negated test also skips an earlier value that is NaN.
    if (moneyAt(raw, key) > 0 || !(moneyAt(old, key) > 0)) continue;
    // An absent key reads as 0 and was skipped above, so the pointer is set here. The JSON value
    // is copied as it was, not as the parsed number.
    raw[std::string(key)] = *firstPresent(old, key);
  }
  const double previousCard = cardSalesFromSessionRaw(old);
  // Runs after the loop, which may already have supplied a card figure. It covers a total that the
  // earlier record held only in its print layout or ledger, and stores it under the first key the
  // lookup reads.
  if (previousCard > 0 && !(cardSalesFromSessionRaw(raw) > 0)) raw["card_sales"] = previousCard;
  // The earlier ledger is taken whole or not at all; mixing rows of both records could count a
  // sale twice.
  if (!firstPresent(raw, "transactions")) {
    if (const Json* rows = firstPresent(old, "transactions"); rows && rows->is_array()) raw["transactions"] = *rows;
  }

  CashierSession merged;
  // Unlike the typed fields below, the id has no fallback to the previous session.
  merged.id = refreshed.id;
  merged.openingCash = refreshed.openingCash ? refreshed.openingCash : previous.openingCash;
  merged.businessShiftId = refreshed.businessShiftId ? refreshed.businessShiftId : previous.businessShiftId;
  merged.openedAt = refreshed.openedAt ? refreshed.openedAt : previous.openedAt;
  merged.closedAt = refreshed.closedAt ? refreshed.closedAt : previous.closedAt;
  merged.status = refreshed.status ? refreshed.status : previous.status;
  merged.raw = std::move(raw);
  return merged;
}

QString toApiPaymentMethod(const QString& key) {
  const QString method = key.trimmed().toLower();
  return method == QLatin1String("card") ? QStringLiteral("debit") : method;
}

}  // namespace orvo
