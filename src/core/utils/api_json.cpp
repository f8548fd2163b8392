#include "core/utils/api_json.h"

#include <QStringList>

#include <array>
#include <string_view>

#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "platform/net/http_error.h"

namespace orvo {
namespace {

const Json& member(const Json& object, std::string_view key) {
  return firstPresentValue(object, key);
}

// What an error answer's body says.
struct ParsedErrorBody {
  std::optional<QString> message;
  std::optional<ApiFieldErrors> fieldErrors;
};

// A JSON object with an optional "message" (its text form, untrimmed) and an optional "errors" object
// from field name to a list of messages or one message; or a plain-text body (trimmed). A null inside
// "errors" is no message: it would otherwise reach the user as the text "null".
ParsedErrorBody parseResponseBody(const Json& body) {
  ParsedErrorBody parsed;
  if (body.is_object()) {
    parsed.message = readOptionalText(body, "message");
    const Json& errors = member(body, "errors");
    if (errors.is_object()) {
      ApiFieldErrors fields;
      for (const auto& [field, value] : errors.items()) {
        QStringList messages;
        if (value.is_array()) {
          for (const Json& item : value) {
            if (!item.is_null()) messages << jsonTextForm(item);
          }
        } else if (!value.is_null()) {
          messages << jsonTextForm(value);
        }
        fields.emplace_back(QString::fromStdString(field), messages);
      }
      parsed.fieldErrors = std::move(fields);
    }
    return parsed;
  }
  if (body.is_string()) {
    const QString text = jsonTextForm(body).trimmed();
    if (!text.isEmpty()) parsed.message = text;
  }
  return parsed;
}

// The trimmed text of a failure's own message, where the failure type carries one apart from its
// text form.
std::optional<QString> readExceptionMessage(const std::exception& error) {
  if (const auto* http = dynamic_cast<const net::HttpError*>(&error)) return http->message().trimmed();
  return std::nullopt;
}

// A failure's text form with a leading class-name prefix removed.
QString messageFromTextForm(const QString& textForm, const QString& fallback) {
  static const std::array<QString, 4> kPrefixes = {
      QStringLiteral("ApiException: "),
      QStringLiteral("ProductsApiException: "),
      QStringLiteral("AuthApiException: "),
      QStringLiteral("Exception: "),
  };
  const QString text = textForm.trimmed();
  for (const QString& prefix : kPrefixes) {
    if (text.startsWith(prefix)) {
      const QString rest = text.mid(prefix.size()).trimmed();
      if (!rest.isEmpty()) return rest;
    }
  }
  return text.isEmpty() ? fallback : text;
}

}  // namespace

std::vector<Json> ApiJson::mapsFromList(const Json& list) {
  std::vector<Json> out;
  if (!list.is_array()) return out;
  for (const Json& element : list) {
    if (element.is_object()) out.push_back(element);
  }
  return out;
}

std::vector<Json> ApiJson::extractList(const Json& body) {
  if (!body.is_object()) return {};
  const Json& data = member(body, "data");
  if (data.is_array()) return mapsFromList(data);
  if (data.is_object()) {
    // The first inner member present decides; a present non-list one ends this step.
    const Json& inner = firstPresentValue(data, {"data", "items", "order_types"});
    if (inner.is_array()) return mapsFromList(inner);
  }
  for (const char* key : {"items", "order_types", "results"}) {
    const Json& list = member(body, key);
    if (list.is_array()) return mapsFromList(list);
  }
  return {};
}

bool ApiJson::holdsList(const Json& body) {
  if (!body.is_object()) return false;
  const Json& data = member(body, "data");
  if (data.is_array()) return true;
  if (data.is_object()) return firstPresentValue(data, {"data", "items", "order_types"}).is_array();
  for (const char* key : {"items", "order_types", "results"}) {
    if (member(body, key).is_array()) return true;
  }
  return false;
}

std::vector<Json> ApiJson::extractListDynamic(const Json& value) {
  if (value.is_array()) return mapsFromList(value);
  if (value.is_object()) return extractList(value);
  return {};
}

Json ApiJson::flattenRecord(const Json& record) {
  const Json& attributes = member(record, "attributes");
  if (!attributes.is_object()) return record;
  Json flat = attributes;
  const Json& id = member(record, "id");
  if (!id.is_null()) flat["id"] = id;
  return flat;
}

Json ApiJson::unwrapRecord(const Json& body) {
  const Json& data = member(body, "data");
  return flattenRecord(data.is_object() ? data : body);
}

ApiIncludedIndex ApiJson::includedIndex(const Json& included) {
  ApiIncludedIndex index;
  if (!included.is_array()) return index;
  for (const Json& element : included) {
    if (!element.is_object()) continue;
    const QString type = readTrimmedText(element, "type");
    const QString id = readTrimmedText(element, "id");
    if (type.isEmpty() || id.isEmpty()) continue;
    index.insert(type + u':' + id, flattenRecord(element));
  }
  return index;
}

Json ApiJson::attachIncluded(const Json& record, const ApiIncludedIndex& index) {
  const Json& relationships = member(record, "relationships");
  if (index.isEmpty() || !relationships.is_object()) return record;
  Json out = record;
  for (const auto& [name, relationship] : relationships.items()) {
    const Json& data = member(relationship, "data");
    if (!data.is_object()) continue;  // to-one relationships only
    const QString relationName = QString::fromStdString(name);
    const QString type = readText(data, "type", relationName).trimmed();
    const QString id = readTrimmedText(data, "id");
    const auto found = index.constFind(type + u':' + id);
    if (found != index.constEnd()) out[name] = *found;
  }
  return out;
}

std::vector<Json> ApiJson::extractListWithIncluded(const Json& body) {
  const ApiIncludedIndex index = includedIndex(member(body, "included"));
  std::vector<Json> list = extractList(body);
  for (Json& element : list) element = attachIncluded(element, index);
  return list;
}

// How failures of the HTTP layer map onto the rows below:
//
//   HttpErrorKind     answer   row
//   BadResponse       yes      by status (401, 403, 404, 5xx, other status)
//   ConnectTimeout    no       "Cannot connect to server..."
//   ReceiveTimeout    no       "Cannot connect to server..."
//   ConnectionError   no       "Cannot connect to server..."   (refused, host not found, network down)
//   SendTimeout       no       fallback
//   Cancel            no       fallback
//   Unknown           no       fallback                         (TLS failure, bad certificate, ...)
//
// The status rows are tried first whatever the kind, then a usable message of the body, then the kind.
// A message is usable when it is not blank: for 401, 403, 404 and 5xx a blank message gives the
// status's own text, since an empty text would reach the user.
static ApiException mapAnswerOrKind(const net::HttpError& error, const QString& fallback) {
  std::optional<int> status;
  Json body;
  if (const auto& response = error.response()) {
    status = response->statusCode;
    body = response->data;
  }
  ParsedErrorBody parsed = parseResponseBody(body);
  const bool usable = parsed.message && !parsed.message->trimmed().isEmpty();
  const auto withDefault = [&](const QString& defaultText) {
    return ApiException(usable ? *parsed.message : defaultText, std::move(parsed.fieldErrors));
  };

  if (status == 401) return withDefault(QStringLiteral("This action is unauthorized. Please sign in again."));
  if (status == 403) return withDefault(QStringLiteral("You do not have permission to perform this action."));
  if (status == 404) return withDefault(QStringLiteral("The requested resource was not found."));
  if (status && *status >= 500) return withDefault(QStringLiteral("Server error. Please try again later."));
  if (usable) return ApiException(*parsed.message, std::move(parsed.fieldErrors));

  switch (error.kind()) {
    case net::HttpErrorKind::ConnectTimeout:
    case net::HttpErrorKind::ReceiveTimeout:
    case net::HttpErrorKind::ConnectionError:
      return ApiException(QStringLiteral("Cannot connect to server. Check your internet connection."));
    case net::HttpErrorKind::SendTimeout:
    case net::HttpErrorKind::Cancel:
    case net::HttpErrorKind::BadResponse:
    case net::HttpErrorKind::Unknown:
      break;
  }
  return ApiException(fallback);
}

// The mapped failure keeps the answer's status, so callers can tell a refused session from the rest, and
// whether the request never left, so a sale can tell that nothing was sent.
ApiException ApiJson::mapHttpError(const net::HttpError& error, const QString& fallback) {
  ApiException mapped = mapAnswerOrKind(error, fallback);
  mapped.withHttpStatus(error.response() ? std::optional<int>(error.response()->statusCode) : std::nullopt);
  mapped.withRequestNeverLeft(error.requestNeverLeft());
  mapped.withAnswerInOwnWords(error.response() && error.response()->data.is_object() && !error.response()->data.empty());
  return mapped;
}

ApiException ApiJson::mapHttpError(const std::exception& error, const QString& fallback) {
  if (const auto* http = dynamic_cast<const net::HttpError*>(&error)) return mapHttpError(*http, fallback);
  if (const auto* api = dynamic_cast<const ApiException*>(&error)) return *api;
  return ApiException(fallback);
}

ApiException ApiJson::mapHttpError(const std::exception_ptr& error, const QString& fallback) {
  if (!error) return ApiException(fallback);
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return mapHttpError(e, fallback);
  } catch (...) {
    return ApiException(fallback);
  }
}

// The text shown for a failure, first match wins:
//   1. an ApiException: its display text (the fallback when that is blank);
//   2. a failure with a message of its own that is not blank: that message, trimmed;
//   3. its text form, trimmed, without a leading "ApiException: ", "ProductsApiException: ",
//      "AuthApiException: " or "Exception: " when something follows the prefix;
//   4. the trimmed text form when it is not blank, else the fallback.
QString ApiJson::messageFor(const std::exception& error, const QString& fallback) {
  if (const auto* api = dynamic_cast<const ApiException*>(&error)) {
    const QString shown = api->displayMessage();
    return shown.trimmed().isEmpty() ? fallback : shown;
  }
  if (const std::optional<QString> own = readExceptionMessage(error); own && !own->isEmpty()) return *own;
  return messageFromTextForm(QString::fromUtf8(error.what()), fallback);
}

QString ApiJson::messageFor(const std::exception_ptr& error, const QString& fallback) {
  if (!error) return fallback;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return messageFor(e, fallback);
  } catch (...) {
    return fallback;
  }
}

QString ApiJson::defaultFailureMessage() { return QStringLiteral("Something went wrong. Please try again."); }

}  // namespace orvo
