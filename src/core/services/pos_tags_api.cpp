/*
 * Loads a branch's tables from its tags. The coroutine holds its own copies of the client and
 * session while the request runs, then leaves the reading to readTables.
 */
#include "core/services/pos_tags_api.h"

#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_waiter.h"
#include "platform/net/http_client.h"

namespace orvo {
namespace {

QCoro::Task<QList<PosTable>> fetchTags(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session) {
  const QString path = resource::scopedPath(*session, QStringLiteral("/tags"));
  const net::QueryItems query = {{QStringLiteral("per_page"), QStringLiteral("300")}};
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path, query),
                                          QStringLiteral("Failed to load tables."));
  co_return PosTagsApi::readTables(resource::bodyOf(response));
}

}  // namespace

PosTagsApi::PosTagsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<QList<PosTable>> PosTagsApi::fetchTables() { return fetchTags(http_, session_); }

QList<PosTable> PosTagsApi::readTables(const Json& body) {
  QList<PosTable> tables;
  for (const Json& record : ApiJson::extractList(body)) {
    // The raw record is passed along with the parsed table, because the waiter of the current
    // invoice is attached from the record in a second step.
    PosTable table = attachTableInvoiceWaiter(PosTable::fromApi(record), record);
    // A table without an id is dropped after parsing, and the rest keep their order.
    if (!table.id.isEmpty()) tables << std::move(table);
  }
  return tables;
}

}  // namespace orvo
