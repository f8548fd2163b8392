#pragma once

// A request that moves money whose answer is lost: the local back end acts on it as usual (stores the
// invoice, returns the lines, cancels, records the cash movement, closes the session) and then holds its
// answer back (past the client's time limit) or drops the connection without answering. For tests and the
// demo (POST /dev/invoices/lose-answer, see invoice_routes.cpp).
#include <QString>

#include <functional>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/json.h"

namespace orvo::backend {

class LocalBackend;

enum class LostInvoiceAnswer { hold, drop };

// The next `times` sales of the branch that are created as issued invoices ("create") or issue a draft
// ("issue"), or drafts saved ("draft": created or updated), are stored and their answers lost: held for
// `holdMs` milliseconds, or dropped. So are the next returns ("return"), cancels ("cancel"), cash movements
// recorded ("cash_movement") and sessions closed ("close").
void loseNextInvoiceAnswer(LocalBackend& backend, const QString& companyId, const QString& branchId,
                           const QString& action, LostInvoiceAnswer mode, int holdMs = 60000, int times = 1);

// The branch forgets every idempotency key it kept (a back end restarted, or keys past their time): a
// request under a key it held is acted on again, as a new one.
void forgetIdempotencyKeys(LocalBackend& backend, const QString& companyId, const QString& branchId);

// A proxy in front of the back end drops the "Idempotency-Key" header of the next `times` requests of the
// action ("create", "issue", "return", "cancel", "cash_movement" or "close"): the back end acts on them as
// unkeyed requests and names no key back.
void dropNextSaleKeyHeader(LocalBackend& backend, const QString& companyId, const QString& branchId,
                           const QString& action, int times = 1);

// The next `times` requests of the action go to the back end, which acts on them as usual (storing a valid
// sale, returning, cancelling, ...), and the till gets `answer` in place of the back end's: what a proxy answers after forwarding the
// sale (its page, or JSON of its own such as a 422), naming no key back.
void answerNextSaleAfterStoring(LocalBackend& backend, const QString& companyId, const QString& branchId,
                                const QString& action, const HttpResponse& answer, int times = 1);

// The route of a request that moves money (its action as above): acted on at most once for its
// "Idempotency-Key" (onceForKey), behind the proxy faults pending for the action.
HttpResponse moneyRequestOnce(LocalBackend& backend, const HttpRequest& request, const char* action,
                              const std::function<HttpResponse(const HttpRequest&)>& route);

// The answer a route gives once it has acted on a request of the action, lost when a lost answer is
// pending for it (loseNextInvoiceAnswer).
HttpResponse loseAnswerWhenPending(LocalBackend& backend, const HttpRequest& request, const char* action,
                                   HttpResponse answer);

// A create's fresh answer (201, no replay) naming `invoice`: given in place of a sale's answer (with
// LocalBackend::failNext, nothing stored; or answerNextSaleAfterStoring), it names another invoice than the
// sale.
HttpResponse createdAnswerNaming(const Json& invoice);

}  // namespace orvo::backend
