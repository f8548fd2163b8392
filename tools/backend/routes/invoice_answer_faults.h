#pragma once

// A sale whose answer is lost: the local back end stores the invoice as usual and then holds its answer
// back (past the client's time limit) or drops the connection without answering. For tests and the demo
// (POST /dev/invoices/lose-answer, see invoice_routes.cpp).
#include <QString>

namespace orvo::backend {

class LocalBackend;

enum class LostInvoiceAnswer { hold, drop };

// The next `times` sales of the branch that are created as issued invoices ("create") or issue a draft
// ("issue"), or drafts saved ("draft": created or updated), are stored and their answers lost: held for
// `holdMs` milliseconds, or dropped.
void loseNextInvoiceAnswer(LocalBackend& backend, const QString& companyId, const QString& branchId,
                           const QString& action, LostInvoiceAnswer mode, int holdMs = 60000, int times = 1);

}  // namespace orvo::backend
