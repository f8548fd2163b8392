#pragma once

// Helpers of the branch-operation routes (terminals, cashier sessions, shifts, settings, waiters).
#include <QString>

#include <optional>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/json.h"

namespace orvo::backend {

class LocalBackend;

namespace ops {

// "/api/pos/v1/companies/{companyId}/branches/{branchId}" + rest.
QString branchPattern(const char* rest);

// The branch resource's records for the request's company and branch.
Json& branchRecords(LocalBackend& backend, const HttpRequest& request, const char* resource);
// The record of that id, or nullptr.
Json* branchRecord(LocalBackend& backend, const HttpRequest& request, const char* resource, const QString& id);

// The request's JSON object body; an empty object for anything else.
Json bodyOf(const HttpRequest& request);
// A number, or a text that reads as one (trimmed); nothing otherwise.
std::optional<double> numberOf(const Json& value);
// A whole number, or a text that reads as one; nothing otherwise.
std::optional<qint64> integerOf(const Json& value);
// The query parameter read as a whole number; nothing when absent or unreadable.
std::optional<qint64> queryInteger(const HttpRequest& request, const char* name);
// The trimmed text of a string member; empty for anything else.
QString textOf(const Json& object, const char* key);

// 404 {"message": "Not found."}.
HttpResponse notFound();

// The current time as the back end writes it ("2024-03-01T20:30:00.000000Z").
std::string nowText();

// The signed-in user's name, empty when unknown.
QString userName(LocalBackend& backend, const HttpRequest& request);

}  // namespace ops
}  // namespace orvo::backend
