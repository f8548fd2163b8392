/*
 * Turns split payment errors and addon sheet problems into one line of text, so a failed
 * GoogleTest comparison shows the message key and its arguments.
 */
#pragma once

// Readable failure messages for the values the dialog tests compare.
#include <QString>
#include <QVariantMap>

#include <ostream>

#include "features/pos/dialogs/pos_product_addon_state.h"
#include "features/pos/dialogs/pos_split_payment_rules.h"
#include "support/qt_print.h"

namespace orvo {

// Appends each argument as " name=value", in key order since QVariantMap is sorted, for example
// "pos.checkout.split_cash_cover amount=40.00".
inline std::string describe(const QString& key, const QVariantMap& args) {
  std::string out = key.toStdString();
  for (auto it = args.begin(); it != args.end(); ++it) {
    out += ' ';
    out += it.key().toStdString();
    out += '=';
    out += it.value().toString().toStdString();
  }
  return out;
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
inline void PrintTo(const SplitPaymentError& error, std::ostream* out) { *out << describe(error.key, error.args); }
inline void PrintTo(const AddonSheetProblem& problem, std::ostream* out) {
  *out << describe(problem.key, problem.args) << (problem.isError ? " (error)" : " (neutral)");
}

}  // namespace orvo
