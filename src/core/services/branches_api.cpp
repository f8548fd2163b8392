/*
 * Fetches a company's branches and parses them in a static reader that also works on an answer
 * obtained elsewhere, without a request.
 */
#include "core/services/branches_api.h"

#include "core/services/resource_client.h"
#include "core/services/tenant_list.h"
#include "platform/net/http_client.h"

namespace orvo {

namespace {

QCoro::Task<QList<Branch>> fetch(std::shared_ptr<net::HttpClient> http, QString companyId) {
  // The company comes from the argument and no session is involved, so branches can be listed
  // before a branch has been selected.
  const QString path = QStringLiteral("/companies/") + resource::idSegment(companyId) + QStringLiteral("/branches");
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path), QStringLiteral("Failed to load branches."));
  co_return BranchesApi::readBranches(resource::bodyOf(response));
}

}  // namespace

BranchesApi::BranchesApi(std::shared_ptr<net::HttpClient> http) : http_(std::move(http)) {}

QCoro::Task<QList<Branch>> BranchesApi::fetchBranches(QString companyId) { return fetch(http_, std::move(companyId)); }

QList<Branch> BranchesApi::readBranches(const Json& answer) { return readTenantList<Branch>(answer); }

}  // namespace orvo
