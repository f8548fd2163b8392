#pragma once

#include <QString>

#include "core/utils/json.h"

namespace orvo {

struct CashierSession;

// The card sales of a session from its raw record, wherever the back end put them (0 or more):
//  1. the first present of "card_sales", "card_sale", "card_payments", "card_payment", "card_total",
//     when above 0;
//  2. else the value of the first print-layout line ("print" -> "sections" -> "lines") whose title
//     ("title", else "label") names card sales, even 0;
//  3. else the magnitudes of the ledger's card rows ("transactions"; method "debit", "credit", "card"
//     or "mada", or a label naming one), refunds left out, when above 0;
//  4. else 0.
double cardSalesFromSessionRaw(const Json& raw);

// The title names card sales, in English ("card sale(s)") or Arabic.
bool isCardSalesTitle(const QString& title);

// The refreshed session with the previous copy's summary figures kept where the refreshed one has
// none (not above 0), the previous card sales and ledger kept where the refreshed record lacks them,
// and each typed field the refreshed one's when present, else the previous one's.
CashierSession preserveSessionSummaryTotals(const CashierSession& refreshed, const CashierSession& previous);

// The payment method value sent with a sale: the key trimmed and in lower case, "card" sent as "debit".
QString toApiPaymentMethod(const QString& key);

}  // namespace orvo
