/*
 * Picks the methods for a split or single payment from the configured keys, and turns entered
 * split rows into two-decimal amounts. Rows are filtered first and rounded afterwards on the
 * running sum, so their order affects which row absorbs a rounding difference.
 */
#include "core/utils/split_payment.h"

#include <QStringList>

#include <cmath>

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"

namespace orvo {

std::optional<SplitPaymentPair> resolveSplitPaymentPair(const std::vector<PosPaymentMethod>& methods) {
  QStringList keys;
  for (const PosPaymentMethod& method : methods) {
    if (!method.methodKey.isEmpty()) keys << method.methodKey;
  }
  if (keys.size() < 2) return std::nullopt;

  std::optional<QString> cash;
  std::optional<QString> card;
  for (const QString& key : keys) {
    if (key == u"cash") cash = key;
    // The first card-like key in the list is kept, whichever of the three it is.
    if (!card && (key == u"debit" || key == u"credit" || key == u"card")) card = key;
  }
  if (cash && card) return SplitPaymentPair{*cash, *card};
  if (cash) {
    for (const QString& key : keys) {
      // Skips repeats of the cash key, so that the pair does not hold cash twice.
      if (key != *cash) return SplitPaymentPair{*cash, key};
    }
  }
  return SplitPaymentPair{keys[0], keys[1]};
}

std::optional<Json> normalizeSplitPaymentsForApi(const Json& rows) {
  struct Row {
    QString method;
    double amount;
  };
  std::vector<Row> kept;
  if (rows.is_array()) {
    for (const Json& row : rows) {
      double amount = numberOf(row, "amount").value_or(0);
      if (!std::isfinite(amount)) amount = 0;
      // The rounded amount is tested but the unrounded one is kept: 0.024 rounds to 0.02 and is
      // dropped, 0.025 rounds to 0.03 and stays.
      if (roundMoney2(amount) <= 0.02) continue;
      kept.push_back({normalizePaymentMethodKey(readText(row, "payment_method")), amount});
    }
  }
  if (kept.size() < 2) return std::nullopt;

  Json out = Json::array();
  double runningSum = 0;
  qint64 centsBefore = 0;
  for (const Row& row : kept) {
    runningSum += row.amount;
    // For 10.005 and 5.005 the running sums are 1001 and 1501 hundredths, so the rows become 10.01
    // and 5.00, which add up to 15.01.
    const qint64 centsAfter = moneyCents(runningSum);
    out.push_back(Json{{"payment_method", row.method.toStdString()},
                       {"amount", static_cast<double>(centsAfter - centsBefore) / 100}});
    centsBefore = centsAfter;
  }
  return out;
}

std::optional<QString> pickDefaultOpenPaymentMethod(const std::vector<PosPaymentMethod>& methods) {
  for (const PosPaymentMethod& method : methods) {
    if (!method.methodKey.isEmpty()) return method.methodKey;
  }
  return std::nullopt;
}

}  // namespace orvo
