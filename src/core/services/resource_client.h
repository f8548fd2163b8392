#pragma once

// The convention every resource client follows:
//  - a client keeps the API client's http() and, when it calls branch resources, the SessionStorage;
//  - branch resources lie under "/companies/<company id>/branches/<branch id>", with both ids read from
//    the session at the moment of the call; without both the call fails before any request with
//    ApiException "Company and branch must be selected." (scopedPath);
//  - ids go into paths percent-encoded as one segment each (idSegment);
//  - a failure of the HTTP client (no answer, or a status outside 2xx) becomes
//    ApiJson::mapHttpError(failure, the call's fallback text); every other failure passes unchanged
//    (withMappedErrors);
//  - an answer without a body reads as an empty JSON object (bodyOf).
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/models/api_exception.h"
#include "core/utils/json.h"
#include "platform/net/http_request.h"
#include "platform/net/http_response.h"

namespace orvo {

class SessionStorage;

namespace resource {

// "Company and branch must be selected."
QString tenantRequiredMessage();

// "/companies/<company id>/branches/<branch id>" (ids percent-encoded) for the session's current
// tenant; nullopt when either id is absent or empty.
std::optional<QString> tenantPath(const SessionStorage& session);

// tenantPath + resourcePath ("/invoices", "/invoices/" + idSegment(id)); throws ApiException with
// tenantRequiredMessage() when there is no tenant.
QString scopedPath(const SessionStorage& session, const QString& resourcePath);

// The id as one percent-encoded path segment; throws ApiException "The record id is missing." for an
// empty id, which would otherwise address another resource.
QString idSegment(const QString& id);

// A request with the header "Accept: application/json" (a body sets its own content type).
net::HttpRequest jsonRequest(const QString& method, const QString& path, net::QueryItems query = {},
                             net::HttpBody body = {});

// The decoded body; an empty JSON object when the answer had none.
Json bodyOf(const net::HttpResponse& response);

// Turns the failures of the HTTP client into the exception the caller throws: `wrap` gets the mapped
// ApiException (clients with an exception type of their own wrap it; the default throws it as it is).
using FailureWrap = std::function<void(const ApiException& mapped)>;

// Awaits the request and hands back its answer; an HTTP failure is mapped with `fallback` (see above).
QCoro::Task<net::HttpResponse> withMappedErrors(QCoro::Task<net::HttpResponse> request, QString fallback,
                                                FailureWrap wrap = {});

}  // namespace resource
}  // namespace orvo
