#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/branch.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}

// The branches of a company.
class BranchesApi {
public:
  explicit BranchesApi(std::shared_ptr<net::HttpClient> http);

  // GET "/companies/<company id>/branches". Failures: ApiException mapped with "Failed to load
  // branches."; an empty company id fails before any request.
  QCoro::Task<QList<Branch>> fetchBranches(QString companyId);

  // As CompaniesApi::readCompanies, for branches.
  static QList<Branch> readBranches(const Json& answer);

private:
  std::shared_ptr<net::HttpClient> http_;
};

}  // namespace orvo
