#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/pos_template.h"
#include "core/models/pos_template_preview.h"

namespace orvo {

namespace net {
class HttpClient;
}

class InvoicesApi;
class SessionStorage;

// The branch's print templates, under "/companies/<company>/branches/<branch>/pos-templates", and a preview
// of one template made by rendering the branch's newest invoice through it.
class PosTemplatesApi {
public:
  PosTemplatesApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                  std::shared_ptr<InvoicesApi> invoices);

  // GET with "search" (trimmed, only when not blank), "with_disabled" = "1" and "per_page" = 200. Templates
  // without an id or a name are left out; the rest sorted by sort order, then by name (case counts).
  // "Failed to load print templates."
  QCoro::Task<QList<PosTemplate>> fetchTemplates(QString search = QString());

  // The newest invoice (page 1, one per page) rendered with the template. An empty id fails with
  // ApiException "Template id is required."; a branch without invoices with "No invoices available to
  // preview this template. Complete a sale first.". Failures of the invoice requests pass unchanged.
  QCoro::Task<PosTemplatePreview> fetchTemplatePreview(QString templateId);

  // The templates of a list answer, filtered and sorted as fetchTemplates gives them.
  static QList<PosTemplate> parseList(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
  std::shared_ptr<InvoicesApi> invoices_;
};

}  // namespace orvo
