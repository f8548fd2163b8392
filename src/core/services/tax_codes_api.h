#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <memory>
#include <vector>

#include "core/models/tax_code.h"
#include "core/services/tax_codes_api_exception.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}

class SessionStorage;

// The branch's VAT tax codes: GET "/companies/<company>/branches/<branch>/tax-codes".
class TaxCodesApi {
public:
  TaxCodesApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // The tax codes with a code, in the answer's order. Without a selected company and branch it fails
  // with TaxCodesApiException "Company and branch must be selected before accessing tax codes." before
  // any request; a failed request with TaxCodesApiException mapped with the fallback "Failed to load
  // tax codes.".
  QCoro::Task<std::vector<TaxCode>> fetchTaxCodes();

  // "Company and branch must be selected before accessing tax codes."
  static QString tenantRequiredMessage();
  // The records of an answer: a list's objects, or ApiJson::extractList of an object; nothing otherwise.
  static std::vector<Json> extractItems(const Json& body);
  // The tax codes of an answer, those with an empty code dropped.
  static std::vector<TaxCode> readTaxCodes(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
