/*
 * Turns the two texts typed in the split-payment fields into amounts and, on completion, into a
 * payment or a translatable error. The live amounts and the final check both read the texts
 * through parseSplitAmount and round to two decimals, so they start from the same cash and card
 * values. The final check runs in a fixed order: refusals first, then card alone, cash alone, a
 * real split, and last the refusal for too little cash. Nothing is kept between calls.
 */
#include "features/pos/dialogs/pos_split_payment_rules.h"

#include <algorithm>
#include <cmath>

#include "core/models/pos_payment_method.h"
#include "core/utils/money.h"
#include "core/utils/number_parsing.h"

namespace orvo {

namespace {

// Also the slack by which the card may pass the total, and the remainder the card may leave and
// still pay alone.
constexpr double kNotEntered = 0.02;  // amounts up to this count as none

SplitPaymentError error(const char* key, QVariantMap args = {}) {
  return {QString::fromLatin1(key), std::move(args)};
}

}  // namespace

// The first key is tested alone, so with two cash-like keys the first takes the cash part.
SplitPaymentMethods splitPaymentMethods(const SplitPaymentPair& pair) {
  if (isCashLikePaymentMethod(pair.first)) return {pair.first, pair.second};
  return {pair.second, pair.first};
}

// An amount past any number (hundreds of digits, "Infinity") counts as none, like an unreadable one: it would
// show an infinite change and leave the sale without a cash amount to send.
double parseSplitAmount(const QString& text) {
  const double value = parseNumber(text.trimmed()).value_or(0.0);
  return std::isfinite(value) ? value : 0.0;
}

// For a total of 100, card 70 and cash 50, 30 remains and the change is 20. A card above the total
// leaves 0, so all the cash shows as change.
SplitPaymentAmounts splitPaymentAmounts(double total, const QString& cashText, const QString& cardText) {
  SplitPaymentAmounts out;
  out.cashTender = roundMoney2(parseSplitAmount(cashText));
  out.cardAmount = roundMoney2(parseSplitAmount(cardText));
  out.remainingAfterCard = roundMoney2(std::max(0.0, total - out.cardAmount));
  out.change = roundMoney2(std::max(0.0, out.cashTender - out.remainingAfterCard));
  return out;
}

std::variant<SplitPaymentResult, SplitPaymentError> buildSplitPaymentResult(const SplitPaymentPair& pair, double total,
                                                                            const QString& cashText,
                                                                            const QString& cardText) {
  const SplitPaymentMethods methods = splitPaymentMethods(pair);
  const double t = roundMoney2(total);
  const double cash = roundMoney2(parseSplitAmount(cashText));
  const double card = roundMoney2(parseSplitAmount(cardText));

  // Amounts are already in cents, so -0.01 is refused.
  if (cash < -0.001 || card < -0.001) return error("pos.checkout.split_enter_amount");
  if (cash <= kNotEntered && card <= kNotEntered) return error("pos.checkout.split_enter_amount");
  // With a total of 100, a card part of 100.01 passes and 100.03 is refused.
  if (card > t + kNotEntered) {
    return error("pos.checkout.split_card_max", {{QStringLiteral("total"), formatMoney(t)}});
  }
  const double remaining = roundMoney2(std::max(0.0, t - card));
  // The card alone covers the sale, so any cash typed is left out of the result. The second
  // condition keeps a sale of 0.02 or less with no card part from landing here.
  if (remaining <= kNotEntered && card > kNotEntered) {
    return SplitPaymentResult{.paymentMethod = methods.card, .splitRows = std::nullopt, .tenderedCash = std::nullopt};
  }
  // The 0.0001 absorbs floating-point error when the cash exactly equals the remainder.
  if (remaining <= cash + 0.0001) {
    if (card <= kNotEntered) {
      return SplitPaymentResult{.paymentMethod = methods.cash, .splitRows = std::nullopt, .tenderedCash = cash};
    }
    // Here both parts are above 0.02. For a total of 100, card 60 and cash 50, the rows are 40 and
    // 60 and the tendered cash is 50.
    Json rows = Json::array();
    rows.push_back(Json{{"payment_method", methods.cash.toStdString()}, {"amount", remaining}});
    rows.push_back(Json{{"payment_method", methods.card.toStdString()}, {"amount", card}});
    std::optional<Json> normalized = normalizeSplitPaymentsForApi(rows);
    if (!normalized) return error("pos.checkout.split_build_failed");
    return SplitPaymentResult{.paymentMethod = methods.cash, .splitRows = std::move(normalized), .tenderedCash = cash};
  }
  // The message names what the cash must cover, not the shortfall: total 100, card 60 and cash 30
  // gives 40.
  return error("pos.checkout.split_cash_cover", {{QStringLiteral("amount"), formatMoney(remaining)}});
}

}  // namespace orvo
