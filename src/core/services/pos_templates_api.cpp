/*
 * Lists a branch's print templates and previews one of them. The list is a single request whose
 * answer parseList filters and sorts. The preview goes through InvoicesApi instead: it looks up
 * the newest invoice, then asks for that invoice's print data under the chosen template. The
 * coroutines own copies of the shared pointers they use, so a task does not depend on the API
 * object.
 */
#include "core/services/pos_templates_api.h"

#include <algorithm>

#include "core/models/api_exception.h"
#include "core/services/invoices_api.h"
#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"

namespace orvo {

namespace {

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;
using InvoicesPtr = std::shared_ptr<InvoicesApi>;

QCoro::Task<QList<PosTemplate>> loadTemplates(HttpPtr http, SessionPtr session, QString search) {
  const QString path = resource::scopedPath(*session, QStringLiteral("/pos-templates"));
  net::QueryItems query;
  const QString trimmed = search.trimmed();
  // A blank search adds no parameter at all, which leaves the list unfiltered by text.
  if (!trimmed.isEmpty()) query.append({QStringLiteral("search"), trimmed});
  query.append({QStringLiteral("with_disabled"), QStringLiteral("1")});
  query.append({QStringLiteral("per_page"), QStringLiteral("200")});
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path, query), QStringLiteral("Failed to load print templates."));
  co_return PosTemplatesApi::parseList(resource::bodyOf(response));
}

QCoro::Task<PosTemplatePreview> loadPreview(InvoicesPtr invoices, QString templateId) {
  if (templateId.isEmpty()) throw ApiException(QStringLiteral("Template id is required."));
  const QList<InvoiceRecord> newest = co_await invoices->listInvoices(1, 1);
  // Must come before front(), which needs a list that is not empty.
  if (newest.isEmpty()) {
    throw ApiException(QStringLiteral("No invoices available to preview this template. Complete a sale first."));
  }
  // The second request needs the invoice id from the first, so the two run one after the other and
  // a failure of the first ends the preview.
  const Json body = co_await invoices->fetchPrintJson(newest.front().id, templateId);
  co_return PosTemplatePreview::fromApiBody(body);
}

}  // namespace

PosTemplatesApi::PosTemplatesApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                                 std::shared_ptr<InvoicesApi> invoices)
    : http_(std::move(http)), session_(std::move(session)), invoices_(std::move(invoices)) {}

QList<PosTemplate> PosTemplatesApi::parseList(const Json& body) {
  QList<PosTemplate> templates;
  for (const Json& record : ApiJson::extractList(body)) {
    PosTemplate entry = PosTemplate::fromApi(record);
    if (!entry.id.isEmpty() && !entry.name.isEmpty()) templates.append(std::move(entry));
  }
  // Sorted by sort order first: (1, "b") comes before (2, "a"). Templates equal in both keep the
  // order of the answer.
  std::stable_sort(templates.begin(), templates.end(), [](const PosTemplate& a, const PosTemplate& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.name < b.name;
  });
  return templates;
}

QCoro::Task<QList<PosTemplate>> PosTemplatesApi::fetchTemplates(QString search) {
  return loadTemplates(http_, session_, std::move(search));
}

QCoro::Task<PosTemplatePreview> PosTemplatesApi::fetchTemplatePreview(QString templateId) {
  return loadPreview(invoices_, std::move(templateId));
}

}  // namespace orvo
