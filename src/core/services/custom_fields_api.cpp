/*
 * Reads and changes a branch's custom fields over HTTP. Each request method hands the shared
 * client and session to a free coroutine, which builds the branch path from the session, awaits
 * one request and maps a failure to that call's text. List answers go through readFields, create
 * and update answers through parseRecord; enable and disable ignore theirs. The coroutines take
 * their arguments by value, so a started call does not depend on the CustomFieldsApi object
 * staying alive.
 */
#include "core/services/custom_fields_api.h"

#include <algorithm>

#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"

namespace orvo {
namespace {

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

QString fieldsPath(const SessionStorage& session, const QString& suffix = QString()) {
  return resource::scopedPath(session, QStringLiteral("/custom-fields") + suffix);
}

QString idSuffix(qint64 id) { return QStringLiteral("/") + QString::number(id); }

QCoro::Task<QList<CustomField>> fetchFieldsTask(HttpPtr http, SessionPtr session, bool withDisabled) {
  const QString path = fieldsPath(*session);
  net::QueryItems query;
  if (withDisabled) query.append({QStringLiteral("with_disabled"), QStringLiteral("1")});
  query.append({QStringLiteral("per_page"), QStringLiteral("300")});
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->get(path, std::move(query)), QStringLiteral("Failed to load custom fields."));
  co_return CustomFieldsApi::readFields(resource::bodyOf(response));
}

QCoro::Task<CustomField> createTask(HttpPtr http, SessionPtr session, CustomFieldPayload payload) {
  const QString path = fieldsPath(*session);
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->post(path, net::HttpBody::json(payload.toJson())), QStringLiteral("Failed to create custom field."));
  co_return CustomFieldsApi::parseRecord(response.data);
}

QCoro::Task<CustomField> updateTask(HttpPtr http, SessionPtr session, qint64 id, CustomFieldPayload payload) {
  const QString path = fieldsPath(*session, idSuffix(id));
  Json body = Json::object();
  // The update travels as a POST that names the real method in its body; the payload's fields join
  // it at the same level, not nested under a key of their own.
  body["_method"] = "PATCH";
  // items() only refers to the object it is called on, so the payload's JSON needs a named value
  // that lives as long as the loop.
  const Json fields = payload.toJson();
  for (const auto& [key, value] : fields.items()) body[key] = value;
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->post(path, net::HttpBody::json(std::move(body))), QStringLiteral("Failed to update custom field."));
  co_return CustomFieldsApi::parseRecord(response.data);
}

QCoro::Task<> enableTask(HttpPtr http, SessionPtr session, qint64 id) {
  // For id 7 the path ends in "/custom-fields/7/enable"; disabling sends a DELETE to the same path
  // without "/enable".
  const QString path = fieldsPath(*session, idSuffix(id) + QStringLiteral("/enable"));
  co_await resource::withMappedErrors(http->post(path), QStringLiteral("Failed to enable custom field."));
}

QCoro::Task<> disableTask(HttpPtr http, SessionPtr session, qint64 id) {
  const QString path = fieldsPath(*session, idSuffix(id));
  co_await resource::withMappedErrors(http->deleteResource(path), QStringLiteral("Failed to disable custom field."));
}

}  // namespace

CustomFieldsApi::CustomFieldsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<QList<CustomField>> CustomFieldsApi::fetchFields(bool withDisabled) {
  return fetchFieldsTask(http_, session_, withDisabled);
}

QCoro::Task<CustomField> CustomFieldsApi::create(CustomFieldPayload payload) {
  return createTask(http_, session_, std::move(payload));
}

QCoro::Task<CustomField> CustomFieldsApi::update(qint64 id, CustomFieldPayload payload) {
  return updateTask(http_, session_, id, std::move(payload));
}

QCoro::Task<> CustomFieldsApi::enable(qint64 id) { return enableTask(http_, session_, id); }

QCoro::Task<> CustomFieldsApi::disable(qint64 id) { return disableTask(http_, session_, id); }

QList<CustomField> CustomFieldsApi::readFields(const Json& body) {
  QList<CustomField> fields;
  for (const Json& record : ApiJson::extractListDynamic(body)) {
    CustomField field = CustomField::fromApi(ApiJson::flattenRecord(record));
    if (field.id > 0) fields.append(std::move(field));
  }
  // Lower-casing both sides puts "apple" before "Banana", which a plain comparison would reverse.
  // The sort is stable, so fields whose names differ only in case keep the order of the answer.
  std::stable_sort(fields.begin(), fields.end(), [](const CustomField& a, const CustomField& b) {
    return a.name.toLower() < b.name.toLower();
  });
  return fields;
}

CustomField CustomFieldsApi::parseRecord(const Json& body) {
  // An answer that is no object, such as an empty body or a list, is read as an empty record
  // instead of being unwrapped.
  if (!body.is_object()) return CustomField::fromApi(Json::object());
  return CustomField::fromApi(ApiJson::unwrapRecord(body));
}

}  // namespace orvo
