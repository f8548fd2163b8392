/*
 * Fetches the account's companies with one GET and turns the answer into a list through
 * readTenantList.
 */
#include "core/services/companies_api.h"

#include "core/services/resource_client.h"
#include "core/services/tenant_list.h"
#include "platform/net/http_client.h"

namespace orvo {

namespace {

// The client is a by-value parameter, so the running coroutine keeps it alive even when the
// CompaniesApi that started it is gone.
QCoro::Task<QList<Company>> fetch(std::shared_ptr<net::HttpClient> http) {
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->get(QStringLiteral("/companies")), QStringLiteral("Failed to load companies."));
  co_return CompaniesApi::readCompanies(resource::bodyOf(response));
}

}  // namespace

CompaniesApi::CompaniesApi(std::shared_ptr<net::HttpClient> http) : http_(std::move(http)) {}

QCoro::Task<QList<Company>> CompaniesApi::fetchCompanies() { return fetch(http_); }

QList<Company> CompaniesApi::readCompanies(const Json& answer) { return readTenantList<Company>(answer); }

}  // namespace orvo
