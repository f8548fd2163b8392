#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/models/pos_payment_method.h"
#include "core/utils/json.h"

namespace orvo {

// The two methods of a cash-plus-card split, cash first when one of them is cash.
struct SplitPaymentPair {
  QString first;
  QString second;

  bool operator==(const SplitPaymentPair&) const = default;
};

// The pair from the methods' keys in list order (empty keys left out, activity not looked at):
// cash and the first of debit, credit or card; else cash and the first other key; else the first two
// keys. Nothing with fewer than two keys.
std::optional<SplitPaymentPair> resolveSplitPaymentPair(const std::vector<PosPaymentMethod>& methods);

// Split rows ({"payment_method": key, "amount": number}) as the back end takes them: keys normalised,
// amounts in whole hundredths, rows of 0.02 or less dropped. Nothing when the list is empty or fewer
// than two rows remain (one method is not a split).
//
// The kept rows add up to their total rounded to two decimals: each row gets the rounded running sum
// less the rounded running sum before it, so 50.005 and 49.995 go out as 50.01 and 49.99 (rounding each
// row alone would send 50.01 and 50.0, one halala more than was paid).
std::optional<Json> normalizeSplitPaymentsForApi(const Json& rows);

// The key of the first method with a non-empty key (activity not looked at); nothing when none has one.
std::optional<QString> pickDefaultOpenPaymentMethod(const std::vector<PosPaymentMethod>& methods);

}  // namespace orvo
