/*
 * Lists a branch's terminals and registers or renames the one that stands for this device.
 * Registering and renaming share sendRegistration and differ in the fallback text and in whether
 * the answer must carry an id. The device id is fetched from the source when either method is
 * called and then travels with the task as a plain value.
 */
#include "core/services/pos_terminals_api.h"

#include "core/models/api_exception.h"
#include "core/models/json_writers.h"
#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"
#include "platform/l10n/translation_loader.h"
#include "platform/net/http_client.h"

namespace orvo {

namespace {

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

// Shared by both ways of reading a list, so the rule that a terminal needs an id above 0 holds for
// each of them.
QList<PosTerminal> identified(const std::vector<Json>& records) {
  QList<PosTerminal> terminals;
  for (const Json& record : records) {
    PosTerminal terminal = PosTerminal::fromJson(record);
    if (terminal.id > 0) terminals.append(std::move(terminal));
  }
  return terminals;
}

QCoro::Task<QList<PosTerminal>> loadTerminals(HttpPtr http, SessionPtr session) {
  const QString path = resource::scopedPath(*session, QStringLiteral("/pos-terminals"));
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path), QStringLiteral("Failed to load terminals."));
  co_return PosTerminalsApi::readTerminals(resource::bodyOf(response));
}

// Sends the registration request and reads the terminal of its answer.
QCoro::Task<PosTerminal> sendRegistration(HttpPtr http, SessionPtr session, QString deviceId, QString name,
                                          QString fallback) {
  // Resolved before the device id is checked, so a failure to build the path is reported ahead of
  // a missing id.
  const QString path = resource::scopedPath(*session, QStringLiteral("/pos-terminals"));
  if (deviceId.isEmpty()) throw ApiException(orvo::tr(QStringLiteral("settings.branch_ops.device_id_missing")));
  Json body = Json::object();
  body["name"] = jsonText(name.trimmed());
  body["device_id"] = jsonText(deviceId);
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->post(path, net::HttpBody::json(std::move(body))), fallback);
  co_return PosTerminal::fromJson(ApiJson::unwrapRecord(resource::bodyOf(response)));
}

QCoro::Task<PosTerminal> registerOne(HttpPtr http, SessionPtr session, QString deviceId, QString name) {
  PosTerminal terminal = co_await sendRegistration(std::move(http), std::move(session), std::move(deviceId),
                                                   std::move(name), QStringLiteral("Failed to register terminal."));
  // Callers of registration go on to use the id, so an answer without one counts as a failure even
  // though the request itself succeeded. Renaming skips this check.
  if (terminal.id <= 0) throw ApiException(QStringLiteral("Register response did not include a terminal id."));
  co_return terminal;
}

}  // namespace

PosTerminalsApi::PosTerminalsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                                 DeviceIdSource deviceId)
    : http_(std::move(http)), session_(std::move(session)), deviceId_(std::move(deviceId)) {}

QCoro::Task<QList<PosTerminal>> PosTerminalsApi::listTerminals() { return loadTerminals(http_, session_); }

QCoro::Task<PosTerminal> PosTerminalsApi::registerTerminal(QString name) {
  // Without a source the id is an empty string, which sendRegistration turns into the "device id
  // missing" failure before sending anything.
  return registerOne(http_, session_, deviceId_ ? deviceId_() : QString(), std::move(name));
}

QCoro::Task<PosTerminal> PosTerminalsApi::updateName(QString name) {
  return sendRegistration(http_, session_, deviceId_ ? deviceId_() : QString(), std::move(name),
                          QStringLiteral("Failed to update terminal name."));
}

QList<PosTerminal> PosTerminalsApi::readTerminals(const Json& body) {
  const std::vector<Json> listed = ApiJson::extractList(body);
  // The second reading is tried only when extractList finds no records. Records that were found
  // but have no id above 0 give an empty result without another look.
  if (!listed.empty()) return identified(listed);
  const Json* data = firstPresent(body, "data");
  // Steps into a nested answer such as {"data": {"data": [...]}}. When the inner member is absent
  // the pointer becomes null, which the next check turns into an empty list.
  if (data && data->is_object()) data = firstPresent(*data, "data");
  if (!data || !data->is_array()) return {};
  return identified(ApiJson::mapsFromList(*data));
}

}  // namespace orvo
