#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/mgmt_customer.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}

class SessionStorage;

// The branch's customers, under "/companies/<company>/branches/<branch>/customers". Without a selected
// company and branch every call fails before any request with ApiException "Company and branch must be
// selected."; a failed request becomes ApiJson::mapHttpError with the call's own text. Customers are read
// with PosCustomerMapper::fromApi; bodies are built by PosCustomerMapper::toCreatePayload.
class CustomersApi {
public:
  // The most pages fetchAllCustomers reads, and the page size of every list request.
  static constexpr int kMaxPages = 30;
  static constexpr int kPageSize = 100;

  CustomersApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // The first page of active customers: "search" (trimmed, only when not blank), "per_page" = 100,
  // "page" = 1, "status" = "Active". "Failed to load customers."
  QCoro::Task<QList<MgmtCustomer>> fetchCustomers(QString search = QString());
  // Every page of active customers, each customer once (customerKey), in the order first met. Reading
  // stops at an empty page, at a page that brings no new customer, when no next page is announced
  // (hasNextPage), or after kMaxPages pages; a list cut there is reported in a debug line. A failure on
  // any page fails the whole call. "Failed to load customers."
  QCoro::Task<QList<MgmtCustomer>> fetchAllCustomers();
  // POST the body; the created customer. "Failed to create customer."
  QCoro::Task<MgmtCustomer> createCustomer(Json body);
  // PUT the body to ".../customers/<id>" (the id trimmed, percent-encoded); the updated customer. A blank
  // id fails with ApiException "Customer id is required." before anything is sent. "Failed to update
  // customer."
  QCoro::Task<MgmtCustomer> updateCustomer(QString id, Json body);

  // The customers of one list answer, in order.
  static QList<MgmtCustomer> mapList(const Json& body);
  // "id:" + id, else "code:" + code, else "name:" + the name in lower case (each trimmed).
  static QString customerKey(const MgmtCustomer& customer);
  // Whether the answer to page `page` announces another page: by "last_page" (in "meta" when the answer
  // has one) against "current_page" (defaulting to `page`), or without a last page by a non-blank
  // "links"."next".
  static bool hasNextPage(const Json& body, int page);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
