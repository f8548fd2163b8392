#pragma once

// Small pieces the branch resource routes share: ids for new records, paged list answers, request-body
// texts and validation failures.
#include <QString>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/json.h"

namespace orvo::backend {

// One more than the largest whole-number id in the list (1 for a list without one).
qint64 nextRecordId(const Json& list);

// The text of a body member: a text as it is, a number in decimal; empty for anything else or when absent.
QString bodyText(const Json& body, const char* key);

// The paged answer over a list, by the request's "page" (from 1) and "per_page" (1 to 500, else
// `defaultPerPage`): {"data": [...], "meta": {"current_page", "last_page", "per_page", "total"},
// "links": {"next": the next page's path and query, or null}}.
Json pagedAnswer(const Json& list, const HttpRequest& request, int defaultPerPage);

// 422 {"message": "The given data was invalid.", "errors": errors}.
HttpResponse validationFailure(const Json& errors);

}  // namespace orvo::backend
