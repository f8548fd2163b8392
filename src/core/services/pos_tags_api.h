#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/pos_table.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}
class SessionStorage;

// The tables of the selected branch (the back end's tags) with the invoices running on them.
class PosTagsApi {
public:
  PosTagsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET <branch>/tags?per_page=300 (the first page only). Each table's current invoice carries its
  // waiter; tags without an id are left out; the answer's order is kept. Failures: ApiException mapped
  // with "Failed to load tables.".
  QCoro::Task<QList<PosTable>> fetchTables();

  static QList<PosTable> readTables(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
