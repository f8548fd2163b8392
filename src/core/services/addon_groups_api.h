#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/addon_group.h"
#include "core/models/addon_group_draft.h"
#include "core/services/addon_groups_api_exception.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}

class SessionStorage;

// The branch's add-on groups, under "/companies/<company>/branches/<branch>/addon-groups".
//
// Every call sends "Accept: application/json". Without a selected company and branch every call fails
// first with AddonGroupsApiException "Company and branch must be selected before accessing addon
// groups.". A failed create, update or delete is mapped with ApiJson::mapHttpError and the fallback
// "Failed to access addon groups. Please try again." into an AddonGroupsApiException.
class AddonGroupsApi {
public:
  AddonGroupsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // Every group, page after page ("per_page" 100, "page" from 1, "with_disabled" 1 for the back office),
  // keyed by id in the order first met (a group met again replaces the earlier one in its place). The
  // selling side (`forManagement` false) gets only active groups with options. A failed request reaches
  // the caller as the HTTP client's failure, unmapped. A walk that does not end within
  // ListPages::kMaxPages pages fails.
  QCoro::Task<std::vector<AddonGroup>> fetchAllGroups(bool forManagement = false);
  // POST "/addon-groups" with draftPayload; fails with "No addon group data returned from server." when
  // the answer holds no group.
  QCoro::Task<AddonGroup> createGroup(AddonGroupDraft draft);
  // PUT "/addon-groups/<id>" with draftPayload; as createGroup.
  QCoro::Task<AddonGroup> updateGroup(qint64 id, AddonGroupDraft draft);
  // DELETE "/addon-groups/<id>".
  QCoro::Task<> deleteGroup(qint64 id);

  // The groups of fetchAllGroups by id, for the product readers.
  static AddonGroupsById byId(const std::vector<AddonGroup>& groups);

  // "Company and branch must be selected before accessing addon groups."
  static QString tenantRequiredMessage();
  // "Failed to access addon groups. Please try again."
  static QString fallbackMessage();
  // One element of a list answer: a JSON:API resource's attributes with its id, or the element itself,
  // read as a group. None without an id above 0, and with `onlyUsable` none for an inactive group or one
  // without options.
  static std::optional<AddonGroup> parseGroup(const Json& element, bool onlyUsable);
  // The group of a create or update answer: its "data" object, else the body when it has an "id".
  static std::optional<AddonGroup> unwrapGroup(const Json& body);
  // {"name", "name_en" (when not blank), "selection_type", "is_required", "is_active", "options": [{"id"
  // (when known), "name", "name_en" (when not blank), "price"}, ...]}, options with a blank name left out.
  static Json draftPayload(const AddonGroupDraft& draft);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
