/*
 * Lists, creates and updates the customers of the selected branch. The request methods pass the
 * shared client and session by value to free coroutines, so a started call keeps both alive by
 * itself. List answers are turned into customers by mapList, while create and update unwrap a
 * single record; both end in PosCustomerMapper. Reading all customers walks the pages one after
 * the other, using customerKey to drop repeats and hasNextPage to decide whether to go on.
 */
#include "core/services/customers_api.h"

#include <QLoggingCategory>
#include <QSet>

#include "core/mappers/pos_customer_mapper.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "platform/net/http_client.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcCustomers, "orvo.customers")

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

const QString kLoadFailed = QStringLiteral("Failed to load customers.");

net::QueryItems activePageQuery(int page) {
  return {{QStringLiteral("per_page"), QString::number(CustomersApi::kPageSize)},
          {QStringLiteral("page"), QString::number(page)},
          {QStringLiteral("status"), QStringLiteral("Active")}};
}

QCoro::Task<QList<MgmtCustomer>> fetchCustomersTask(HttpPtr http, SessionPtr session, QString search) {
  const QString path = resource::scopedPath(*session, QStringLiteral("/customers"));
  net::QueryItems query;
  // A blank search is left out altogether, so the request is then the same as for the first page
  // of the full list.
  if (!search.trimmed().isEmpty()) query.append({QStringLiteral("search"), search.trimmed()});
  query.append(activePageQuery(1));
  const net::HttpResponse response = co_await resource::withMappedErrors(http->get(path, std::move(query)), kLoadFailed);
  co_return CustomersApi::mapList(resource::bodyOf(response));
}

// Requests run strictly in sequence, because each answer decides whether the next page is asked
// for. With 100 customers a page and 30 pages, a full walk covers up to 3000 customers.
QCoro::Task<QList<MgmtCustomer>> fetchAllCustomersTask(HttpPtr http, SessionPtr session) {
  const QString path = resource::scopedPath(*session, QStringLiteral("/customers"));
  QList<MgmtCustomer> customers;
  // Keys of the customers already taken, across all pages: a customer that shifts to a later page
  // while the list is being read is not added twice.
  QSet<QString> keys;
  for (int page = 1; page <= CustomersApi::kMaxPages; ++page) {
    const net::HttpResponse response =
        co_await resource::withMappedErrors(http->get(path, activePageQuery(page)), kLoadFailed);
    const Json body = resource::bodyOf(response);
    const QList<MgmtCustomer> pageCustomers = CustomersApi::mapList(body);
    if (pageCustomers.isEmpty()) break;
    bool anyNew = false;
    for (const MgmtCustomer& customer : pageCustomers) {
      const QString key = CustomersApi::customerKey(customer);
      if (keys.contains(key)) continue;
      keys.insert(key);
      customers.append(customer);
      anyNew = true;
    }
    // A page holding only known customers ends the walk. Without this, a back end that answers
    // every page number with the same page and keeps announcing more would be asked until the page
    // limit.
    if (!anyNew) break;
    if (!CustomersApi::hasNextPage(body, page)) break;
    // Reached only when the last permitted page still announces another one, so a list that ends
    // exactly there is not reported as cut.
    if (page == CustomersApi::kMaxPages) {
      qCDebug(lcCustomers) << "customer list cut after" << CustomersApi::kMaxPages << "pages with" << customers.size()
                           << "customers; more pages were announced";
    }
  }
  co_return customers;
}

QCoro::Task<MgmtCustomer> createCustomerTask(HttpPtr http, SessionPtr session, Json body) {
  const QString path = resource::scopedPath(*session, QStringLiteral("/customers"));
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->post(path, net::HttpBody::json(std::move(body))), QStringLiteral("Failed to create customer."));
  co_return PosCustomerMapper::fromApi(ApiJson::unwrapRecord(resource::bodyOf(response)));
}

QCoro::Task<MgmtCustomer> updateCustomerTask(HttpPtr http, SessionPtr session, QString id, Json body) {
  const QString trimmed = id.trimmed();
  // Checked before the path is built: an empty id would otherwise address the customer collection,
  // and a blank id is reported first even when no branch is selected.
  if (trimmed.isEmpty()) throw ApiException(QStringLiteral("Customer id is required."));
  const QString path = resource::scopedPath(*session, QStringLiteral("/customers/") + resource::idSegment(trimmed));
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->put(path, net::HttpBody::json(std::move(body))), QStringLiteral("Failed to update customer."));
  co_return PosCustomerMapper::fromApi(ApiJson::unwrapRecord(resource::bodyOf(response)));
}

}  // namespace

CustomersApi::CustomersApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<QList<MgmtCustomer>> CustomersApi::fetchCustomers(QString search) {
  return fetchCustomersTask(http_, session_, std::move(search));
}

QCoro::Task<QList<MgmtCustomer>> CustomersApi::fetchAllCustomers() { return fetchAllCustomersTask(http_, session_); }

QCoro::Task<MgmtCustomer> CustomersApi::createCustomer(Json body) {
  return createCustomerTask(http_, session_, std::move(body));
}

QCoro::Task<MgmtCustomer> CustomersApi::updateCustomer(QString id, Json body) {
  return updateCustomerTask(http_, session_, std::move(id), std::move(body));
}

QList<MgmtCustomer> CustomersApi::mapList(const Json& body) {
  QList<MgmtCustomer> customers;
  for (const Json& record : ApiJson::extractList(body)) {
    customers.append(PosCustomerMapper::fromApi(ApiJson::flattenRecord(record)));
  }
  return customers;
}

// The prefixes keep the kinds of key apart, so the id "12" and the code "12" never collide.
// Customers without id and code count as the same one when their names differ only in case or
// outer spaces.
QString CustomersApi::customerKey(const MgmtCustomer& customer) {
  const QString id = customer.id.trimmed();
  if (!id.isEmpty()) return QStringLiteral("id:") + id;
  const QString code = customer.code.trimmed();
  if (!code.isEmpty()) return QStringLiteral("code:") + code;
  return QStringLiteral("name:") + customer.name.trimmed().toLower();
}

bool CustomersApi::hasNextPage(const Json& body, int page) {
  const Json* meta = nullptr;
  if (body.is_object()) {
    const auto it = body.find("meta");
    if (it != body.end() && it->is_object()) meta = &*it;
  }
  // When the answer has a "meta" object, "last_page" is looked for only there; a "last_page"
  // beside it is not considered and the links decide.
  const Json* lastPage = firstPresent(meta ? *meta : body, "last_page");
  if (lastPage == nullptr) {
    const Json& links = firstPresentValue(body, "links");
    return !readTrimmedText(links, "next").isEmpty();
  }
  const Json* currentValue = meta ? firstPresent(*meta, "current_page") : nullptr;
  if (currentValue == nullptr) currentValue = firstPresent(body, "current_page");
  // The answer's own page number wins over the requested one. With "last_page" 3 and no
  // "current_page", page 2 gives 2 < 3 and goes on, while page 3 stops.
  const qint64 current = currentValue ? wholeNumberOf(*currentValue).value_or(page) : page;
  // An unreadable last page falls back to the current one, which makes the comparison false and
  // ends the walk.
  const qint64 last = wholeNumberOf(*lastPage).value_or(current);
  return current < last;
}

}  // namespace orvo
