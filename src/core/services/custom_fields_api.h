#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/custom_field.h"
#include "core/models/custom_field_payload.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}

class SessionStorage;

// The branch's invoice custom fields, under "/companies/<company>/branches/<branch>/custom-fields" (C).
// Without a selected company and branch every call fails before any request with ApiException "Company and
// branch must be selected."; a failed request becomes ApiJson::mapHttpError with the call's own text.
class CustomFieldsApi {
public:
  CustomFieldsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET C with "with_disabled" = "1" when disabled fields are wanted, then "per_page" = 300. Fields without
  // an id above 0 are dropped; the rest come sorted by their English label, lower-cased (empty labels
  // first). "Failed to load custom fields."
  QCoro::Task<QList<CustomField>> fetchFields(bool withDisabled);
  // POST C. The created field; an answer without a record gives a field with the id 0. "Failed to create
  // custom field."
  QCoro::Task<CustomField> create(CustomFieldPayload payload);
  // POST C/<id> with "_method" = "PATCH" first, then the payload. "Failed to update custom field."
  QCoro::Task<CustomField> update(qint64 id, CustomFieldPayload payload);
  // POST C/<id>/enable without a body. "Failed to enable custom field."
  QCoro::Task<> enable(qint64 id);
  // DELETE C/<id>: the field stays listed, inactive, with the disabled ones. "Failed to disable custom
  // field."
  QCoro::Task<> disable(qint64 id);

  // The fields of a list answer, read, filtered and sorted as fetchFields gives them.
  static QList<CustomField> readFields(const Json& body);
  // The field of a create or update answer (see create).
  static CustomField parseRecord(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
