#pragma once

#include <QDateTime>

#include "backend/json.h"

namespace orvo::backend {

// A deterministic list of issued invoices for tests of the invoice lists, ids 1..count, newest first by
// their creation time relative to `now` (UTC): the newest third today, the next fifth yesterday (at least
// one each while there are invoices), the rest one a day from three days back. Invoice n is "R<1000+n>"
// with the IRN "<1000+n>", for "Customer n" with the phone "05000000" + two digits of n, simplified
// except every fifth (a tax invoice), paid except every fourth (open). Each has three lines: "Tea" ×3,
// "Coffee" ×1 and "Cake" ×2, stored without their returned quantities, as invoices issued before returns
// were recorded are.
Json generateIssuedInvoices(int count, const QDateTime& now);

}  // namespace orvo::backend
