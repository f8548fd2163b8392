#pragma once

// The rules of the split-payment dialog, apart from its view: which key of the pair is the cash part,
// the remaining and change amounts shown while the cashier types, and the payment a complete answers.
#include <QString>
#include <QVariantMap>

#include <variant>

#include "core/utils/split_payment.h"
#include "features/pos/services/pos_session_dialogs.h"

namespace orvo {

// The cash method is the first key when it is cash, else the second; the card method is the other one
// (with two keys that are not cash, the second one takes the cash part).
struct SplitPaymentMethods {
  QString cash;
  QString card;
};
SplitPaymentMethods splitPaymentMethods(const SplitPaymentPair& pair);

// A field's value: its trimmed text read as a number, 0 when it does not read.
double parseSplitAmount(const QString& text);

// What the view shows while the cashier types; every amount rounded to two decimals.
struct SplitPaymentAmounts {
  double cashTender = 0;
  double cardAmount = 0;
  double remainingAfterCard = 0;  // the total less the card amount, not below 0
  double change = 0;              // the cash tendered less the remaining amount, not below 0
};
SplitPaymentAmounts splitPaymentAmounts(double total, const QString& cashText, const QString& cardText);

// A refused complete: the translation key of the message and its arguments.
struct SplitPaymentError {
  QString key;
  QVariantMap args;

  bool operator==(const SplitPaymentError&) const = default;
};

// The payment for the amounts typed, or why it cannot be made. A card part may exceed the total by at
// most 0.02; amounts of 0.02 or less count as not entered; the cash row of a split carries the part of
// the sale paid in cash (the total less the card), the cash handed over travels as the tendered cash.
std::variant<SplitPaymentResult, SplitPaymentError> buildSplitPaymentResult(const SplitPaymentPair& pair, double total,
                                                                            const QString& cashText,
                                                                            const QString& cardText);

}  // namespace orvo
