/*
 * Lists, creates, updates and deletes the addon groups of the session's tenant, turning drafts
 * into JSON payloads and replies into AddonGroup values. The public methods hand the shared client
 * and session to the free functions above them, which build the path from the session and throw
 * before sending when it yields no tenant path. Writes and deletes go through sendMapped, which
 * reports mapped errors as AddonGroupsApiException, while the list is read with a plain send.
 * Replies of both kinds end in parseGroup, so a group is read by the same rules everywhere.
 */
#include "core/services/addon_groups_api.h"

#include <algorithm>

#include "core/services/list_pages.h"
#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"
#include "core/utils/path_segment.h"
#include "platform/l10n/translation_loader.h"
#include "platform/net/http_client.h"

namespace orvo {
namespace {

constexpr int kGroupsPerPage = 100;

// S + "/addon-groups", followed by "/" and the suffix when one is given.
QString groupsPath(const SessionStorage& session, const QString& suffix = QString()) {
  const std::optional<QString> tenant = resource::tenantPath(session);
  if (!tenant) throw AddonGroupsApiException(AddonGroupsApi::tenantRequiredMessage());
  QString path = *tenant + QStringLiteral("/addon-groups");
  if (!suffix.isEmpty()) path += u'/' + encodePathSegment(suffix);
  return path;
}

// Returns the task of withMappedErrors, giving it a callback that throws the mapped error again as
// this API's own exception type with the message kept.
QCoro::Task<net::HttpResponse> sendMapped(std::shared_ptr<net::HttpClient> http, net::HttpRequest request) {
  return resource::withMappedErrors(
      http->send(std::move(request)), AddonGroupsApi::fallbackMessage(),
      [](const ApiException& mapped) { throw AddonGroupsApiException(mapped.message()); });
}

// Reads page after page into one list. The coroutine's own shared pointers keep the client and the
// session alive while it waits for a reply.
QCoro::Task<std::vector<AddonGroup>> fetchAll(std::shared_ptr<net::HttpClient> http,
                                              std::shared_ptr<SessionStorage> session, bool forManagement) {
  std::vector<AddonGroup> groups;
  for (qint64 page = 1;; ++page) {
    // Page kMaxPages is still read; needing one more throws, so that a caller does not take a
    // cut-off list for the whole one.
    if (page > ListPages::kMaxPages) {
      throw AddonGroupsApiException(
          orvo::tr(QStringLiteral("pos.addons.list_too_long"), {{QStringLiteral("pages"), ListPages::kMaxPages}}));
    }
    net::QueryItems query{{QStringLiteral("per_page"), QString::number(kGroupsPerPage)},
                          {QStringLiteral("page"), QString::number(page)}};
    if (forManagement) query.append({QStringLiteral("with_disabled"), QStringLiteral("1")});
    auto read = http->send(resource::jsonRequest(QStringLiteral("GET"), groupsPath(*session), std::move(query)));
    const net::HttpResponse response = co_await std::move(read);
    const Json body = resource::bodyOf(response);
    if (const Json& data = firstPresentValue(body, "data"); data.is_array()) {
      for (const Json& element : data) {
        if (!element.is_object()) continue;
        // The selling side keeps only active groups with options; management keeps the others too.
        std::optional<AddonGroup> group = AddonGroupsApi::parseGroup(element, !forManagement);
        if (!group) continue;
        const auto known =
            std::find_if(groups.begin(), groups.end(), [&](const AddonGroup& g) { return g.id == group->id; });
        // An id can come twice, for instance when the list shifts between two page requests. The
        // later copy replaces the earlier one in its place, so ids stay unique and the order of
        // first appearance holds.
        if (known != groups.end()) {
          *known = std::move(*group);
        } else {
          groups.push_back(std::move(*group));
        }
      }
    }
    const ListPages pages = ListPages::fromBody(body);
    // Both the page the reply names and the page asked for must lie below the last. With a last
    // page of 3, pages 1, 2 and 3 are read; a server that keeps naming page 1 as current still
    // ends the loop, because the counter reaches 3.
    if (!(pages.current < pages.last && page < pages.last)) break;
  }
  co_return groups;
}

// Creates with an empty suffix, which leaves the path at the collection, or updates with the id as
// suffix. A reply without a readable group throws, even though the request itself was answered
// without an error.
QCoro::Task<AddonGroup> writeGroup(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                                   QString method, QString suffix, Json payload) {
  const QString path = groupsPath(*session, suffix);
  net::HttpRequest request = resource::jsonRequest(method, path, {}, net::HttpBody::json(std::move(payload)));
  const net::HttpResponse response = co_await sendMapped(std::move(http), std::move(request));
  const std::optional<AddonGroup> group = AddonGroupsApi::unwrapGroup(resource::bodyOf(response));
  if (!group) throw AddonGroupsApiException(QStringLiteral("No addon group data returned from server."));
  co_return *group;
}

QCoro::Task<> deleteOne(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                        QString suffix) {
  const QString path = groupsPath(*session, suffix);
  net::HttpRequest request = resource::jsonRequest(QStringLiteral("DELETE"), path);
  co_await sendMapped(std::move(http), std::move(request));
}

}  // namespace

AddonGroupsApi::AddonGroupsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<std::vector<AddonGroup>> AddonGroupsApi::fetchAllGroups(bool forManagement) {
  return fetchAll(http_, session_, forManagement);
}

QCoro::Task<AddonGroup> AddonGroupsApi::createGroup(AddonGroupDraft draft) {
  return writeGroup(http_, session_, QStringLiteral("POST"), QString(), draftPayload(draft));
}

QCoro::Task<AddonGroup> AddonGroupsApi::updateGroup(qint64 id, AddonGroupDraft draft) {
  return writeGroup(http_, session_, QStringLiteral("PUT"), QString::number(id), draftPayload(draft));
}

QCoro::Task<> AddonGroupsApi::deleteGroup(qint64 id) { return deleteOne(http_, session_, QString::number(id)); }

// When an id is repeated the last group wins, as in fetchAll.
AddonGroupsById AddonGroupsApi::byId(const std::vector<AddonGroup>& groups) {
  AddonGroupsById byId;
  for (const AddonGroup& group : groups) byId.insert_or_assign(group.id, group);
  return byId;
}

QString AddonGroupsApi::tenantRequiredMessage() {
  return QStringLiteral("Company and branch must be selected before accessing addon groups.");
}

QString AddonGroupsApi::fallbackMessage() { return QStringLiteral("Failed to access addon groups. Please try again."); }

std::optional<AddonGroup> AddonGroupsApi::parseGroup(const Json& element, bool onlyUsable) {
  AddonGroup group;
  if (const Json& attributes = firstPresentValue(element, "attributes"); attributes.is_object()) {
    // Joins the nested shape into a flat record: {"id": 7, "attributes": {"name": "Sauces"}}
    // becomes {"name": "Sauces", "id": 7}. The outer id replaces one inside the attributes.
    Json record = attributes;
    if (const Json* id = firstPresent(element, "id")) record["id"] = *id;
    group = AddonGroup::fromJson(record);
  } else {
    group = AddonGroup::fromJson(element);
  }
  // Without a positive id there is no group to refer to: fetchAll skips such an element and
  // writeGroup throws.
  if (group.id <= 0) return std::nullopt;
  if (onlyUsable && (group.options.empty() || !group.isActive)) return std::nullopt;
  return group;
}

// Takes the group from "data" or from the body itself. onlyUsable is false here, so a group just
// saved as inactive or without options is still returned.
std::optional<AddonGroup> AddonGroupsApi::unwrapGroup(const Json& body) {
  if (const Json& data = firstPresentValue(body, "data"); data.is_object()) return parseGroup(data, false);
  if (hasMember(body, "id")) return parseGroup(body, false);
  return std::nullopt;
}

// Texts are trimmed, and an English name that is absent or blank is left out of the payload
// instead of being sent empty.
Json AddonGroupsApi::draftPayload(const AddonGroupDraft& draft) {
  Json payload = Json::object();
  payload["name"] = draft.name.trimmed().toStdString();
  if (draft.nameEn && !draft.nameEn->trimmed().isEmpty()) payload["name_en"] = draft.nameEn->trimmed().toStdString();
  payload["selection_type"] = draft.selectionType.toStdString();
  payload["is_required"] = draft.isRequired;
  payload["is_active"] = draft.isActive;
  Json options = Json::array();
  for (const AddonOptionDraft& option : draft.options) {
    const QString name = option.name.trimmed();
    // A blank name drops the whole option, its id and price included: drafts named "Small", " "
    // and "Large" give two entries.
    if (name.isEmpty()) continue;
    Json item = Json::object();
    if (option.id) item["id"] = *option.id;
    item["name"] = name.toStdString();
    if (option.nameEn && !option.nameEn->trimmed().isEmpty()) item["name_en"] = option.nameEn->trimmed().toStdString();
    item["price"] = option.price;
    options.push_back(std::move(item));
  }
  // Sent even when no option is left, as an empty array.
  payload["options"] = std::move(options);
  return payload;
}

}  // namespace orvo
