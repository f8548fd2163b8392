#pragma once

#include <QHash>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

#include "core/models/api_exception.h"
#include "core/utils/json.h"

namespace orvo::net {
class HttpError;
}

namespace orvo {

// Included JSON:API records by "type:id", each in its flat form.
using ApiIncludedIndex = QHash<QString, Json>;

// The back end's response envelope and error body, read in one place. Nothing here throws on an
// unexpected shape: a missing or mistyped member gives an empty list, the record unchanged, an empty
// index or no message.
class ApiJson {
public:
  ApiJson() = delete;

  // The records of a list answer (copies of the JSON objects; other elements are dropped). Shapes,
  // first match wins: "data" as a list; "data" as an object holding "data", "items" or "order_types"
  // (the first of those present decides, list or not); top-level "items", "order_types", "results".
  static std::vector<Json> extractList(const Json& body);
  // The body holds a list where extractList looks for one (an empty list too): an answer that holds none (a
  // page, `{}`, `{"data": null}`) is not a list answer, and says nothing of what the list holds.
  static bool holdsList(const Json& body);
  // extractList for an object, the objects of a bare list, and nothing for anything else.
  static std::vector<Json> extractListDynamic(const Json& value);
  // Copies of the elements that are JSON objects, in order.
  static std::vector<Json> mapsFromList(const Json& list);

  // A JSON:API resource object as a flat record: its "attributes" with the resource's "id" over any
  // "id" among them; "type", "relationships", "links" and "meta" are dropped. A record without an
  // "attributes" object comes back as it is.
  static Json flattenRecord(const Json& record);
  // The flat form of the body's "data" object, or of the body itself.
  static Json unwrapRecord(const Json& body);

  // The body's "included" list indexed by trimmed "type" ":" trimmed "id" (both non-empty); a later
  // duplicate replaces an earlier one.
  static ApiIncludedIndex includedIndex(const Json& included);
  // The record with each to-one relationship found in the index attached under the relationship's
  // name (as the flat included record). The record itself is not flattened.
  static Json attachIncluded(const Json& record, const ApiIncludedIndex& index);
  // extractList with the body's included records attached to each element.
  static std::vector<Json> extractListWithIncluded(const Json& body);

  // The ApiException for a failed request (returned; the caller throws it). Never throws; the message
  // is never absent. An ApiException passed in is already mapped: its message and field errors come
  // back unchanged. Any other failure that is not an HTTP failure gives the fallback text.
  static ApiException mapHttpError(const net::HttpError& error, const QString& fallback);
  static ApiException mapHttpError(const std::exception& error, const QString& fallback);
  static ApiException mapHttpError(const std::exception_ptr& error, const QString& fallback);

  // The text to show a user for any failure (see the .cpp for the rules). Never empty unless the
  // fallback is.
  static QString messageFor(const std::exception& error, const QString& fallback = defaultFailureMessage());
  static QString messageFor(const std::exception_ptr& error, const QString& fallback = defaultFailureMessage());

  // "Something went wrong. Please try again."
  static QString defaultFailureMessage();
};

}  // namespace orvo
