/*
 * Loads a branch's settings with one GET and answers the defaults where no settings can be had for
 * the tenant. The public method hands copies of its shared pointers to a coroutine, which checks
 * the tenant first, then sends the request and sorts a failure by its status.
 */
#include "core/services/branch_settings_api.h"

#include "core/models/api_exception.h"
#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {

namespace {

QCoro::Task<BranchPosSettings> load(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session) {
  const std::optional<QString> tenant = resource::tenantPath(*session);
  if (!tenant) co_return BranchPosSettings(BranchPosSettings::defaults());
  const net::QueryItems query = {{QStringLiteral("per_page"), QStringLiteral("200")},
                                 {QStringLiteral("with_disabled"), QStringLiteral("1")}};
  std::optional<net::HttpResponse> response;
  std::optional<QString> failure;
  try {
    response = co_await http->get(*tenant + QStringLiteral("/settings"), query);
  } catch (const net::HttpError& error) {
    // Must be tested before the message is taken, or a 404 would end as an ApiException like the
    // other statuses.
    if (error.statusCode() == 404) co_return BranchPosSettings(BranchPosSettings::defaults());
    failure = ApiJson::messageFor(error);
  }
  if (failure) throw ApiException(*failure);
  // Reached only with a response in hand: the handler either returned or set `failure`, which was
  // thrown above.
  co_return BranchPosSettings::fromJson(response->data);
}

}  // namespace

BranchSettingsApi::BranchSettingsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<BranchPosSettings> BranchSettingsApi::fetch() { return load(http_, session_); }

}  // namespace orvo
