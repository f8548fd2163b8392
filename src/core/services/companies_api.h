#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/company.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}

// The companies of the signed-in account.
class CompaniesApi {
public:
  explicit CompaniesApi(std::shared_ptr<net::HttpClient> http);

  // GET "/companies". Failures: ApiException mapped with "Failed to load companies.".
  QCoro::Task<QList<Company>> fetchCompanies();

  // The companies of an answer that is a list, or an object whose "data" is a list (anything else:
  // none); elements that are not objects and companies without an id are dropped; order kept.
  static QList<Company> readCompanies(const Json& answer);

private:
  std::shared_ptr<net::HttpClient> http_;
};

}  // namespace orvo
