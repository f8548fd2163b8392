/*
 * Fetches the tax codes of the selected branch in one GET and turns the answer into TaxCode
 * values. The tenant path comes from the session first, so a missing selection fails before
 * anything is sent; request failures are rethrown as TaxCodesApiException. The static readers work
 * on a body alone and need neither session nor network.
 */
#include "core/services/tax_codes_api.h"

#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"

namespace orvo {
namespace {

// Takes both pointers by value, so the coroutine keeps them alive even if the TaxCodesApi object
// is destroyed while the request is pending.
QCoro::Task<std::vector<TaxCode>> fetch(std::shared_ptr<net::HttpClient> http,
                                        std::shared_ptr<SessionStorage> session) {
  const std::optional<QString> tenant = resource::tenantPath(*session);
  if (!tenant) throw TaxCodesApiException(TaxCodesApi::tenantRequiredMessage());
  auto read = resource::withMappedErrors(
      http->send(resource::jsonRequest(QStringLiteral("GET"), *tenant + QStringLiteral("/tax-codes"))),
      QStringLiteral("Failed to load tax codes."),
      [](const ApiException& mapped) { throw TaxCodesApiException(mapped.message()); });
  // The task is move-only, hence the std::move.
  const net::HttpResponse response = co_await std::move(read);
  co_return TaxCodesApi::readTaxCodes(response.data);
}

}  // namespace

TaxCodesApi::TaxCodesApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<std::vector<TaxCode>> TaxCodesApi::fetchTaxCodes() { return fetch(http_, session_); }

QString TaxCodesApi::tenantRequiredMessage() {
  return QStringLiteral("Company and branch must be selected before accessing tax codes.");
}

std::vector<Json> TaxCodesApi::extractItems(const Json& body) {
  if (body.is_array()) return ApiJson::mapsFromList(body);
  if (body.is_object()) return ApiJson::extractList(body);
  return {};
}

std::vector<TaxCode> TaxCodesApi::readTaxCodes(const Json& body) {
  std::vector<TaxCode> codes;
  for (const Json& item : extractItems(body)) {
    TaxCode code = TaxCode::fromJson(item);
    if (!code.code.isEmpty()) codes.push_back(std::move(code));
  }
  return codes;
}

}  // namespace orvo
