// Who may call which branch route: the permission keys each route asks for, and the limits on what a user or
// role manager without full access may hand out, change or revoke.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>
#include <string>
#include <vector>

#include "backend/auth/route_rights.h"
#include "http_test_client.h"
#include "support/local_backend_fixture.h"

namespace orvo::test {
namespace {

using backend::Json;

// Harbor Market (company 21, branch 21) from the demo data: role 1 "Owner" allows everything and is held by
// user 21; each test adds people with the keys it needs.
constexpr auto kCompany = "21";
// Company 21 and its branch share the number 21, so the two constants look alike in a path but
// fill different places. The helpers below default to this branch; tests that need a person from
// elsewhere pass "22", which is still under company 21.
constexpr auto kBranch = "21";

// Base for the suites below. It writes people straight into the data store, then talks to the
// backend over HTTP as one of them, so a test can start from states that a route might refuse to
// create. Branch user ids follow from the order in which people are added, and paths such as
// /users/601 in the tests rely on that order.
class BranchRightsFixture : public LocalBackendFixture {
 protected:
  // A person of the company with an active access to the branch; returns the bearer header value.
  QByteArray personWith(const Json& authorization, const char* branch = kBranch) {
    // Taken before the increment, so the first person of a test is user 501, the second 502, and
    // so on. GoogleTest builds a new fixture object for each test, which starts the count again.
    const int id = nextUserId_++;
    // The company stays 21 whichever branch is asked for. A person added for branch "22" is
    // therefore still a member of the company, and a refusal at branch 21 turns on the missing
    // branch access, not on company membership.
    backend().data().addUser({{"id", id},
                              {"email", QStringLiteral("p%1@orvo.test").arg(id).toStdString()},
                              {"company_ids", Json::array({21})}},
                             QStringLiteral("secret"), 1);
    // This must be a reference: the push below has to land in the store the backend reads from,
    // not in a copy.
    Json& branchUsers = backend().data().records(QString::fromLatin1(kCompany), QString::fromLatin1(branch),
                                                 QStringLiteral("branch_users"));
    // The record id is the user id plus 100, so user 501 becomes branch user 601. Routes under
    // /users take the second number while tokens take the first. The authorization is stored as
    // given, without passing through the checks of the users route.
    branchUsers.push_back(
        {{"id", 100 + id}, {"user_id", id}, {"active", true}, {"authorization", authorization}});
    return bearerOf(QString::number(id));
  }
  // Shorthand for a person whose keys are listed on the access record itself rather than taken
  // from a role. An empty list is stored as an empty array.
  QByteArray withKeys(const std::vector<std::string>& keys, const char* branch = kBranch) {
    return personWith({{"mode", "direct"}, {"permission_keys", keys}}, branch);
  }
  // Expects the user id, such as "501", not the branch user id "601". The token is issued at this
  // moment, so later changes to the person's access record happen behind a token already handed
  // out.
  QByteArray bearerOf(const QString& userId) { return "Bearer " + backend().issueToken(userId).toLatin1(); }
  // The owner comes with the demo data, so calling this adds nobody and does not move the id
  // count.
  QByteArray owner() { return bearerOf(QStringLiteral("21")); }

  // Sends one request below a branch of company 21. The path starts with a slash, and the reply is
  // returned whatever its status, so the caller does the judging.
  HttpResult send(const QByteArray& method, const QString& branchPath, const QByteArray& bearer,
                  const Json& body = Json(), const char* branch = kBranch) {
    // All three values go into one arg call, which fills the places in a single pass, so a percent
    // sign in branchPath is not taken for another place. With "/roles/4" and the default branch
    // the result is /api/pos/v1/companies/21/branches/21/roles/4.
    const QString path = QStringLiteral("/api/pos/v1/companies/%1/branches/%2%3")
                             .arg(QLatin1String(kCompany), QLatin1String(branch), branchPath);
    HeaderList headers{{"Authorization", bearer}};
    QByteArray payload;
    // Null and empty differ here: Json() sends neither payload nor content type, as the DELETE
    // rows want, while Json::object() sends the two characters {} as JSON.
    if (!body.is_null()) {
      payload = QByteArray::fromStdString(body.dump());
      headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    }
    return call(manager_, method, QUrl(backend().origin() + path), payload, headers);
  }

  // The branch's roles and users, to see that a refused write changed nothing.
  Json accessRecords() {
    DataStore& data = backend().data();
    // The initializer list copies both arrays, so the result is a snapshot that later writes to
    // the store do not change. Comparing two of them shows added, removed and altered records
    // alike.
    return Json{{"roles", data.records(QString::fromLatin1(kCompany), QString::fromLatin1(kBranch), QStringLiteral("roles"))},
                {"branch_users", data.records(QString::fromLatin1(kCompany), QString::fromLatin1(kBranch),
                                              QStringLiteral("branch_users"))}};
  }

  using DataStore = backend::DataStore;
  QNetworkAccessManager manager_;
  // Adding a person earlier in a test shifts the ids of all who follow, and with them the numbers
  // written out in the paths.
  int nextUserId_ = 501;  // branch user 100 + id
};

// --- what managers without full access may give, change and revoke ---

enum class Caller { RoleManager, UserManager, Owner };

// One request and its expected outcome, run against the roles and people that the test body sets
// up anew for each row.
struct ManagerCase {
  const char* name;
  Caller caller;
  const char* method;
  // Sent as it stands, so the rows write the numbers out, such as "/users/601" or "/roles/5".
  // Those numbers must match what the test body creates.
  const char* path;  // below the branch; "{target}" is the branch user of the target person
  // A null body, written Json(), makes send leave out the payload.
  Json body;
  int status;
  // Read only when the status is 403. It must then be a real string, because std::string::find
  // cannot take a null pointer; rows with other statuses pass nullptr.
  const char* message;  // for a refusal: part of the message
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name beside a failure.
// Without it the parameter would be shown in a generic form that does not tell which row failed.
std::ostream& operator<<(std::ostream& out, const ManagerCase& c) { return out << c.name; }

// TEST_P needs both bases: the fixture for the helpers and the backend, the interface for
// GetParam.
class ManagerLimitsTest : public BranchRightsFixture, public ::testing::WithParamInterface<ManagerCase> {};

// The target people: the owner (branch user 1, allows everything), a role "Owner" the real owner made with one
// key (role 3), a narrower person (direct view.products, 601), one holding a key the managers lack (602), and
// three the program reads as unrestricted though they hold no more than the managers: one without any key
// (603), the holder of "Branch Administrator" (role 7, 604) and the holder of a role named "Owner" with a
// Greek capital O (role 8, 605), both made by the owner with the managers' key only; the target roles:
// "Stock" (role 4, the managers' key only), "Leads" (role 5, a key the managers lack), "Managers" (role 6,
// allows everything) and role 7.
TEST_P(ManagerLimitsTest, Case) {
  const ManagerCase& c = GetParam();
  // A reference into the store, so each push below creates a role directly. That is how roles with
  // reserved names can exist before the caller under test makes a request.
  Json& roles = backend().data().records(QString::fromLatin1(kCompany), QString::fromLatin1(kBranch),
                                         QStringLiteral("roles"));
  // Neither is_system nor allow_all is set and the one key is held by both managers, so a refusal
  // to assign this role can rest only on its name.
  roles.push_back({{"id", 3}, {"name", "Owner"}, {"is_system", false}, {"allow_all", false},
                   {"permission_keys", Json::array({"view.products"})}});
  // The control among the roles: a plain name and a key both managers hold. What is refused on
  // role 4 is refused for what the request asks, not for what the role already is.
  roles.push_back({{"id", 4}, {"name", "Stock"}, {"is_system", false}, {"allow_all", false},
                   {"permission_keys", Json::array({"view.products"})}});
  // The second key, view.customers, is held by neither manager, which makes this role wider than
  // theirs by one key.
  roles.push_back({{"id", 5}, {"name", "Leads"}, {"is_system", false}, {"allow_all", false},
                   {"permission_keys", Json::array({"view.products", "view.customers"})}});
  // The key list alone would fit the managers. Only allow_all makes the role wider, so its rows
  // show that the flag counts and not just the list.
  roles.push_back({{"id", 6}, {"name", "Managers"}, {"is_system", false}, {"allow_all", true},
                   {"permission_keys", Json::array({"view.products"})}});
  // Has the same key as role 4 and no flag, so the name is what makes the difference for it and
  // its holder.
  roles.push_back({{"id", 7}, {"name", "Branch Administrator"}, {"is_system", false}, {"allow_all", false},
                   {"permission_keys", Json::array({"view.products"})}});
  // The escape takes exactly four hex digits, so the w after it is an ordinary letter. On screen
  // the name cannot be told from that of role 3.
  roles.push_back({{"id", 8}, {"name", "\u039Fwner"}, {"is_system", false}, {"allow_all", false},
                   {"permission_keys", Json::array({"view.products"})}});
  // The order of these five calls fixes the ids 601 to 605 used in the rows. The returned bearers
  // are dropped because these people are only acted upon and send nothing themselves.
  withKeys({"view.products"});                     // branch user 601
  withKeys({"view.products", "view.customers"});   // branch user 602: a key the managers lack
  withKeys({});                                    // branch user 603: no keys at all
  // The record names a role and has no key list of its own, so what this person may do has to be
  // looked up through role 7.
  personWith({{"mode", "role"}, {"role_id", 7}});  // branch user 604
  personWith({{"mode", "role"}, {"role_id", 8}});  // branch user 605
  QByteArray bearer;
  // The caller is added after the five targets, so a manager becomes branch user 606 and the ids
  // above stay the same for each kind of caller. The owner adds no record.
  switch (c.caller) {
    // Holds view.products, the one key in kOneKey, so a request that hands out kOneKey is not
    // refused for giving away a key the caller lacks.
    case Caller::RoleManager: bearer = withKeys({"manage.roles", "view.products"}); break;
    // The extra create.pos.invoice lets the row that moves user 601 to that key succeed: the new
    // key is one she holds, and so is the target's old one.
    case Caller::UserManager: bearer = withKeys({"manage.users", "view.products", "create.pos.invoice"}); break;
    case Caller::Owner: bearer = owner(); break;
  }
  // Taken once the caller exists and before the request. Any earlier, the caller's own record
  // would show up as a difference.
  const Json before = accessRecords();

  const HttpResult result = send(c.method, QString::fromLatin1(c.path), bearer, c.body);
  EXPECT_EQ(result.status, c.status) << result.body.constData();
  // The message and the unchanged records are checked for refusals only; a row that succeeds is
  // judged by its status alone.
  if (c.status == 403) {
    // A reply without a message reads as an empty string, in which the expected part is not found,
    // so a bare 403 fails here.
    EXPECT_NE(result.json().value("message", "").find(c.message), std::string::npos) << result.body.constData();
    // Compares all roles and branch users, not just the target, so a refusal that came after part
    // of the write was done would be caught.
    EXPECT_EQ(accessRecords(), before);
  }
}

// Matches the key held by both managers and by the narrow targets. Rows use it where the keys
// handed out must not be the ground for a refusal.
const Json kOneKey = Json::array({"view.products"});

// Two separate grounds for refusal are covered: what the request would give, and what the target
// already holds. PATCH /roles/5 with kOneKey leaves only a key the role manager has, yet expects
// 403 because the role now holds view.customers. Owner rows repeat some refused requests and
// expect success, showing that the limit depends on the caller. No name generator is given, so
// GoogleTest numbers the tests by position, and inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    BranchRights, ManagerLimitsTest,
    ::testing::Values(
        ManagerCase{"role manager names a role Owner", Caller::RoleManager, "POST", "/roles",
                    {{"name", "Owner"}, {"permission_keys", kOneKey}}, 403, "full access can name a role \"Owner\""},
        ManagerCase{"role manager names a role admin in any case", Caller::RoleManager, "POST", "/roles",
                    {{"name", " ADMIN "}, {"permission_keys", kOneKey}}, 403, "full access"},
        ManagerCase{"role manager names a role ...administrator...", Caller::RoleManager, "POST", "/roles",
                    {{"name", "Branch Administrator"}, {"permission_keys", kOneKey}}, 403, "full access"},
        ManagerCase{"role manager saves a role without keys", Caller::RoleManager, "POST", "/roles",
                    {{"name", "Empty"}, {"permission_keys", Json::array()}}, 403, "without permissions"},
        ManagerCase{"role manager leaves the keys out", Caller::RoleManager, "POST", "/roles", {{"name", "Empty"}},
                    403, "without permissions"},
        ManagerCase{"role manager makes a plain role", Caller::RoleManager, "POST", "/roles",
                    {{"name", "Owners' helper"}, {"permission_keys", kOneKey}}, 201, nullptr},
        ManagerCase{"role manager renames a role Super Admin Team", Caller::RoleManager, "PATCH", "/roles/4",
                    {{"name", "Super Admin Team"}}, 403, "full access"},
        ManagerCase{"role manager empties a role", Caller::RoleManager, "PATCH", "/roles/4",
                    {{"permission_keys", Json::array()}}, 403, "without permissions"},
        ManagerCase{"role manager renames a role plainly", Caller::RoleManager, "PATCH", "/roles/4",
                    {{"name", "Shelves"}}, 200, nullptr},
        ManagerCase{"role manager narrows a role holding a key he lacks", Caller::RoleManager, "PATCH", "/roles/5",
                    {{"permission_keys", kOneKey}}, 403, "wider than yours"},
        ManagerCase{"role manager renames a role holding a key he lacks", Caller::RoleManager, "PATCH", "/roles/5",
                    {{"name", "Shelves"}}, 403, "wider than yours"},
        ManagerCase{"role manager renames a role that allows everything", Caller::RoleManager, "PATCH", "/roles/6",
                    {{"name", "Shelves"}}, 403, "wider than yours"},
        ManagerCase{"role manager deletes a role holding a key he lacks", Caller::RoleManager, "DELETE", "/roles/5",
                    Json(), 403, "wider than yours"},
        ManagerCase{"role manager deletes a role that allows everything", Caller::RoleManager, "DELETE", "/roles/6",
                    Json(), 403, "wider than yours"},
        ManagerCase{"role manager deletes a narrower role", Caller::RoleManager, "DELETE", "/roles/4", Json(), 204,
                    nullptr},
        ManagerCase{"owner narrows a role holding any keys", Caller::Owner, "PATCH", "/roles/5",
                    {{"permission_keys", kOneKey}}, 200, nullptr},
        ManagerCase{"owner names a role Owner", Caller::Owner, "POST", "/roles",
                    {{"name", "Owner"}, {"permission_keys", kOneKey}}, 201, nullptr},
        ManagerCase{"owner renames a role Admin", Caller::Owner, "PATCH", "/roles/4", {{"name", "Admin"}}, 200,
                    nullptr},
        ManagerCase{"user manager gives an empty key list", Caller::UserManager, "POST", "/users",
                    {{"email", "new@orvo.test"}, {"password", "secret1234"},
                     {"authorization", {{"mode", "direct"}, {"permission_keys", Json::array()}}}},
                    403, "full access can give access without permissions"},
        ManagerCase{"user manager assigns the role named Owner", Caller::UserManager, "POST", "/users",
                    {{"email", "new@orvo.test"}, {"password", "secret1234"},
                     {"authorization", {{"mode", "role"}, {"role_id", 3}}}},
                    403, "full access can assign the role \"Owner\""},
        ManagerCase{"user manager moves a user to the role named Owner", Caller::UserManager, "PATCH", "/users/601",
                    {{"authorization", {{"mode", "role"}, {"role_id", 3}}}}, 403, "assign the role"},
        ManagerCase{"user manager empties a user's keys", Caller::UserManager, "PATCH", "/users/601",
                    {{"authorization", {{"mode", "direct"}, {"permission_keys", Json::array()}}}}, 403,
                    "without permissions"},
        ManagerCase{"user manager gives a plain key list", Caller::UserManager, "POST", "/users",
                    {{"email", "new@orvo.test"}, {"password", "secret1234"},
                     {"authorization", {{"mode", "direct"}, {"permission_keys", kOneKey}}}},
                    201, nullptr},
        ManagerCase{"owner gives an empty key list", Caller::Owner, "POST", "/users",
                    {{"email", "new@orvo.test"}, {"password", "secret1234"},
                     {"authorization", {{"mode", "direct"}, {"permission_keys", Json::array()}}}},
                    201, nullptr},
        ManagerCase{"user manager demotes the allow-all owner", Caller::UserManager, "PATCH", "/users/1",
                    {{"authorization", {{"mode", "direct"}, {"permission_keys", kOneKey}}}}, 403,
                    "wider than yours"},
        ManagerCase{"user manager revokes the allow-all owner", Caller::UserManager, "DELETE", "/users/1", Json(),
                    403, "wider than yours"},
        ManagerCase{"user manager changes a user holding a key she lacks", Caller::UserManager, "PATCH",
                    "/users/602", {{"authorization", {{"mode", "direct"}, {"permission_keys", kOneKey}}}}, 403,
                    "wider than yours"},
        ManagerCase{"user manager revokes a user holding a key she lacks", Caller::UserManager, "DELETE",
                    "/users/602", Json(), 403, "wider than yours"},
        ManagerCase{"user manager changes a narrower user", Caller::UserManager, "PATCH", "/users/601",
                    {{"authorization", {{"mode", "direct"}, {"permission_keys", Json::array({"create.pos.invoice"})}}}},
                    200, nullptr},
        ManagerCase{"user manager revokes a narrower user", Caller::UserManager, "DELETE", "/users/601", Json(), 204,
                    nullptr},
        // What the program reads as allowing everything counts so here too.
        ManagerCase{"user manager demotes a user without keys", Caller::UserManager, "PATCH", "/users/603",
                    {{"authorization", {{"mode", "direct"}, {"permission_keys", kOneKey}}}}, 403, "wider than yours"},
        ManagerCase{"user manager revokes a user without keys", Caller::UserManager, "DELETE", "/users/603", Json(),
                    403, "wider than yours"},
        ManagerCase{"user manager demotes the holder of an owner-made ...Administrator... role",
                    Caller::UserManager, "PATCH", "/users/604",
                    {{"authorization", {{"mode", "direct"}, {"permission_keys", kOneKey}}}}, 403, "wider than yours"},
        ManagerCase{"user manager revokes the holder of an owner-made ...Administrator... role",
                    Caller::UserManager, "DELETE", "/users/604", Json(), 403, "wider than yours"},
        ManagerCase{"user manager revokes the holder of a role that only looks like Owner", Caller::UserManager,
                    "DELETE", "/users/605", Json(), 403, "wider than yours"},
        ManagerCase{"role manager renames the owner-made ...Administrator... role", Caller::RoleManager, "PATCH",
                    "/roles/7", {{"name", "Shelves"}}, 403, "wider than yours"},
        ManagerCase{"owner demotes a user without keys", Caller::Owner, "PATCH", "/users/603",
                    {{"authorization", {{"mode", "direct"}, {"permission_keys", kOneKey}}}}, 200, nullptr},
        ManagerCase{"owner revokes the holder of an ...Administrator... role", Caller::Owner, "DELETE", "/users/604",
                    Json(), 204, nullptr},
        ManagerCase{"owner revokes a user holding any keys", Caller::Owner, "DELETE", "/users/602", Json(), 204,
                    nullptr}));

// --- role names that only look reserved ---

struct LookAlikeCase {
  // Says which character trick the row tries, since many of the names look the same when printed.
  const char* name;
  // Goes out as UTF-8 inside the JSON body, invisible characters included.
  QString sent;
  QString stored;  // as the owner's role is stored and shown; empty: refused as blank (422)
  // Not consulted when stored is empty, since a blank name is refused for both callers before
  // being reserved could matter.
  bool reserved;   // a role manager without full access is refused
};

std::ostream& operator<<(std::ostream& out, const LookAlikeCase& c) { return out << c.name; }

// Each row posts one name twice, first as the owner and then as a role manager.
class LookAlikeNamesTest : public BranchRightsFixture, public ::testing::WithParamInterface<LookAlikeCase> {};

// A role name is stored in its compatibility form without invisible characters, and one that reads as a
// reserved name is given only by a caller with full access.
TEST_P(LookAlikeNamesTest, Case) {
  const LookAlikeCase& c = GetParam();
  // Both callers send this same body, and its only key is one the manager holds, so the name alone
  // can separate their results. toStdString and dump keep an embedded NUL, the latter as an
  // escape.
  const Json body{{"name", c.sent.toStdString()}, {"permission_keys", kOneKey}};
  const HttpResult byOwner = send("POST", QStringLiteral("/roles"), owner(), body);
  // An empty expected form means that nothing visible is left of the name, so not even full access
  // gets it through.
  if (c.stored.isEmpty()) {
    EXPECT_EQ(byOwner.status, 422) << byOwner.body.constData();
  } else {
    // Stops the row here on failure. Reading the attributes of a refusal below would throw from
    // the JSON library instead of reporting the reply.
    ASSERT_EQ(byOwner.status, 201) << byOwner.body.constData();
    EXPECT_EQ(QString::fromStdString(byOwner.json()["data"]["attributes"].value("name", "")), c.stored);
    // The list is read as well as the creation reply, so a name cleaned only in the answer but
    // stored raw would show. Taking back() relies on the newest role being last, which is why this
    // comes before the manager's request.
    const HttpResult listed = send("GET", QStringLiteral("/roles"), owner());
    EXPECT_EQ(QString::fromStdString(listed.json()["data"].back()["attributes"].value("name", "")), c.stored);
  }

  // Already contains the role the owner just made, but not the manager, who is added within the
  // next statement.
  const Json before = accessRecords();
  // The owner's role may already carry this name, and the rows that are not reserved still expect
  // 201, so a repeated name is no ground for refusal.
  const HttpResult byManager = send("POST", QStringLiteral("/roles"), withKeys({"manage.roles", "view.products"}), body);
  // Blank is tested before reserved. Greek "Οwner" has a stored form and is reserved, giving 403;
  // "Ownership" has one and is not, giving 201; a name of invisible characters only gives 422
  // whatever the flag says.
  const int expected = c.stored.isEmpty() ? 422 : c.reserved ? 403 : 201;
  EXPECT_EQ(byManager.status, expected) << byManager.body.constData();
  if (expected == 403) {
    EXPECT_NE(byManager.json().value("message", "").find("full access"), std::string::npos);
    // A copy that may be edited, as the manager's own record has to go before the comparison. He
    // was added last, so his is the last entry.
    Json after = accessRecords();
    after["branch_users"].erase(after["branch_users"].end() - 1);  // the manager himself
    EXPECT_EQ(after, before);
  }
}

// A string of length one, not an empty one, so joining keeps the character: "Own" + kNul + "er" is
// six characters long.
const QString kNul(QChar(0));

INSTANTIATE_TEST_SUITE_P(
    BranchRights, LookAlikeNamesTest,
    ::testing::Values(
        LookAlikeCase{"zero-width space", QStringLiteral(u"Own\u200Ber"), QStringLiteral("Owner"), true},
        LookAlikeCase{"zero-width joiner and byte order mark", QStringLiteral(u"\u200DOwner\uFEFF"),
                      QStringLiteral("Owner"), true},
        LookAlikeCase{"soft hyphen", QStringLiteral(u"Ow\u00ADner"), QStringLiteral("Owner"), true},
        LookAlikeCase{"NUL", QStringLiteral("Own") + kNul + QStringLiteral("er"), QStringLiteral("Owner"), true},
        LookAlikeCase{"bidirectional override", QStringLiteral(u"\u202EAdmin\u202C"), QStringLiteral("Admin"), true},
        LookAlikeCase{"Greek capital O", QStringLiteral(u"\u039Fwner"), QStringLiteral(u"\u039Fwner"), true},
        LookAlikeCase{"Cyrillic O", QStringLiteral(u"\u041Ewner"), QStringLiteral(u"\u041Ewner"), true},
        LookAlikeCase{"Cyrillic small a", QStringLiteral(u"\u0430dmin"), QStringLiteral(u"\u0430dmin"), true},
        LookAlikeCase{"full-width letters", QStringLiteral(u"\uFF2F\uFF37\uFF2E\uFF25\uFF32"),
                      QStringLiteral("OWNER"), true},
        LookAlikeCase{"dotless i", QStringLiteral(u"Branch Adm\u0131n\u0131strator"),
                      QStringLiteral(u"Branch Adm\u0131n\u0131strator"), true},
        LookAlikeCase{"dotted capital I", QStringLiteral(u"ADM\u0130N"), QStringLiteral(u"ADM\u0130N"), true},
        LookAlikeCase{"no-break space", QStringLiteral(u"Super\u00A0Admin"), QStringLiteral("Super Admin"), true},
        LookAlikeCase{"small capitals", QStringLiteral(u"\u1D0F\u1D21\u0274\u1D07\u0280"),
                      QStringLiteral(u"\u1D0F\u1D21\u0274\u1D07\u0280"), true},
        LookAlikeCase{"only invisible characters", QStringLiteral(u"\u200B\u00AD\u2066"), QString(), false},
        LookAlikeCase{"Arabic name", QStringLiteral(u"مدير الفرع"), QStringLiteral(u"مدير الفرع"), false},
        LookAlikeCase{"full-width plain name", QStringLiteral(u"\uFF33helves"), QStringLiteral("Shelves"), false},
        LookAlikeCase{"accented plain name", QStringLiteral(u"Cafe\u0301 team"), QStringLiteral(u"Caf\u00E9 team"),
                      false},
        LookAlikeCase{"a word that holds owner", QStringLiteral("Ownership"), QStringLiteral("Ownership"), false},
        LookAlikeCase{"Lisu O", QStringLiteral(u"\uA4F3wner"), QStringLiteral(u"\uA4F3wner"), true},
        LookAlikeCase{"Cherokee A", QStringLiteral(u"\u13AAdmin"), QStringLiteral(u"\u13AAdmin"), true},
        LookAlikeCase{"Coptic O", QStringLiteral(u"\u2C9Ewner"), QStringLiteral(u"\u2C9Ewner"), true},
        LookAlikeCase{"negative squared O", QStringLiteral(u"\U0001F17Ewner"), QStringLiteral(u"\U0001F17Ewner"), true},
        LookAlikeCase{"digit zero for O", QStringLiteral("0wner"), QStringLiteral("0wner"), true},
        LookAlikeCase{"digit one for I", QStringLiteral("SUPER ADM1N"), QStringLiteral("SUPER ADM1N"), true},
        LookAlikeCase{"digit one in a longer name", QStringLiteral("Branch Adm1nistrator"),
                      QStringLiteral("Branch Adm1nistrator"), true},
        LookAlikeCase{"mixed case", QStringLiteral("aDmIN"), QStringLiteral("aDmIN"), true},
        LookAlikeCase{"blank braille cell after it", QStringLiteral(u"Owner\u2800"), QStringLiteral(u"Owner\u2800"),
                      true},
        // Read as the reserved names though the confusables data does not list them.
        LookAlikeCase{"regional indicator O", QStringLiteral(u"\U0001F1F4wner"), QStringLiteral(u"\U0001F1F4wner"), true},
        LookAlikeCase{"O with stroke", QStringLiteral(u"\u00D8wner"), QStringLiteral(u"\u00D8wner"), true},
        LookAlikeCase{"small o with stroke", QStringLiteral(u"\u00F8wner"), QStringLiteral(u"\u00F8wner"), true},
        LookAlikeCase{"Coptic alfa", QStringLiteral(u"\u2C80dmin"), QStringLiteral(u"\u2C80dmin"), true},
        LookAlikeCase{"two v for w", QStringLiteral("Ovvner"), QStringLiteral("Ovvner"), true},
        LookAlikeCase{"Greek small omega for w", QStringLiteral(u"O\u03C9ner"), QStringLiteral(u"O\u03C9ner"), true},
        LookAlikeCase{"Cyrillic broad omega for w", QStringLiteral(u"O\uA64Dner"), QStringLiteral(u"O\uA64Dner"), true},
        LookAlikeCase{"Cyrillic barred O", QStringLiteral(u"\u04E8wner"), QStringLiteral(u"\u04E8wner"), true},
        LookAlikeCase{"Greek small theta", QStringLiteral(u"\u03B8wner"), QStringLiteral(u"\u03B8wner"), true},
        LookAlikeCase{"line separator inside", QStringLiteral(u"Own\u2028er"), QStringLiteral("Owner"), true},
        LookAlikeCase{"paragraph separator inside", QStringLiteral(u"Ad\u2029min"), QStringLiteral("Admin"), true},
        LookAlikeCase{"a Greek name with omega", QStringLiteral(u"\u03A9\u03BC\u03AD\u03B3\u03B1 desk"),
                      QStringLiteral(u"\u03A9\u03BC\u03AD\u03B3\u03B1 desk"), false},
        LookAlikeCase{"Cherokee letters only", QStringLiteral(u"\u13AA\u13A0\u13B7\u13A5\u13C1"),
                      QStringLiteral(u"\u13AA\u13A0\u13B7\u13A5\u13C1"), true},
        LookAlikeCase{"a name with two v", QStringLiteral("Savvy staff"), QStringLiteral("Savvy staff"), false},
        LookAlikeCase{"a name with a stroked letter", QStringLiteral(u"\u00D8resund desk"),
                      QStringLiteral(u"\u00D8resund desk"), false},
        LookAlikeCase{"a name beside owner", QStringLiteral("Co-owner"), QStringLiteral("Co-owner"), false},
        LookAlikeCase{"a name near admin", QStringLiteral("Admiral"), QStringLiteral("Admiral"), false},
        LookAlikeCase{"a name near administrator", QStringLiteral("Administration desk"),
                      QStringLiteral("Administration desk"), false}));

// --- the branch's realtime channel ---

// The QR-menu channel of a branch carries its paid orders (whole invoices) and waiter calls: it is given to
// those with an active access to the branch, as its routes are.
TEST_F(BranchRightsFixture, TheBranchChannelIsGivenOnlyForAnActiveAccessToTheBranch) {
  // The four people are added in a fixed order, because the route below needs the number of the
  // second one. Their keys differ, but the rows turn on access to the branch, not on a certain
  // key.
  const QByteArray clerk = withKeys({"view.products"});  // branch user 601
  const QByteArray revokedByRoute = withKeys({"view.products"});  // branch user 602
  // An assertion, since the row for the revoked user means nothing unless the revocation went
  // through. His token was issued before it, so the 403 expected later shows that access is judged
  // when the channel is asked for.
  ASSERT_EQ(send("DELETE", QStringLiteral("/users/602"), owner()).status, 204);
  const QByteArray switchedOff = withKeys({"create.pos.invoice"});  // branch user 603
  // back() is the record pushed by the line above, so nothing may be added between the two. The
  // record stays in place with active set to false, unlike the one deleted through the route.
  backend().data().records(QString::fromLatin1(kCompany), QString::fromLatin1(kBranch), QStringLiteral("branch_users"))
      .back()["active"] = false;
  // Belongs to company 21 but has an access record only at branch 22, so one bearer can serve both
  // a refused and an accepted row.
  const QByteArray otherBranch = withKeys({"create.pos.invoice", "view.invoice"}, "22");

  struct Case {
    const char* name;
    QByteArray bearer;
    // Goes into the channel name; this request has no branch in its path.
    const char* branch;
    // Null leaves the X-Company-ID header out altogether, which is different from sending an empty
    // one.
    const char* companyHeader;
    int status;
  };
  // The clerk's row sends no company header and still expects 200, so the header is not required.
  // The last row shows that it counts when sent: the owner asks for his own branch but names
  // company 22 and is refused.
  const Case cases[] = {
      {"the owner", owner(), kBranch, kCompany, 200},
      {"a clerk of the branch", clerk, kBranch, nullptr, 200},
      {"a user revoked at the branch", revokedByRoute, kBranch, kCompany, 403},
      {"a user whose access is switched off", switchedOff, kBranch, kCompany, 403},
      {"a user of another branch only", otherBranch, kBranch, kCompany, 403},
      {"the same user at his own branch", otherBranch, "22", kCompany, 200},
      {"the owner naming another company", owner(), kBranch, "22", 403},
  };
  int socket = 0;
  for (const Case& c : cases) {
    // All rows share the same two checks, so without the trace a failure would not say which row
    // it came from.
    SCOPED_TRACE(c.name);
    // A socket of its own for each ask.
    const Json body{{"socket_id", "123." + std::to_string(++socket)},
                    {"channel_name", "private-branches." + std::string(c.branch) + ".qr-menu"}};
    HeaderList headers{{"Authorization", c.bearer}, {"Content-Type", "application/json"}};
    if (c.companyHeader) headers.append(std::pair<QByteArray, QByteArray>("X-Company-ID", c.companyHeader));
    // Uses call directly, because send can build only paths below a company and branch.
    const HttpResult result = call(manager_, "POST", QUrl(backend().origin() + QStringLiteral("/broadcasting/auth")),
                                   QByteArray::fromStdString(body.dump()), headers);
    EXPECT_EQ(result.status, c.status) << result.body.constData();
    // Checked in both directions: an accepted ask must carry the auth entry that lets the client
    // join, and a refused one must not.
    EXPECT_EQ(result.json().contains("auth"), c.status == 200) << result.body.constData();
  }
}

// --- the keys each route asks for ---

struct KeyCase {
  // One caller, described by direct keys alone, and one request. Neighbouring rows often change
  // just the key or just the route, so the pair shows which of them decides.
  const char* name;
  std::vector<std::string> keys;  // the caller's direct keys
  const char* method;
  // Below the branch, with a leading slash; the test body puts the company and branch in front.
  const char* path;
  int status;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

class RouteKeysTest : public BranchRightsFixture, public ::testing::WithParamInterface<KeyCase> {};

// At the demo restaurant (company 1, branch 1), whose data the routes read and write.
TEST_P(RouteKeysTest, Case) {
  // personWith and send are tied to company 21, so the person and the path are made by hand here.
  // User and branch user are both 700, without the usual offset of 100.
  const KeyCase& c = GetParam();
  backend().data().addUser({{"id", 700}, {"email", "keys@orvo.test"}, {"company_ids", Json::array({1})}},
                           QStringLiteral("secret"), 1);
  backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("branch_users"))
      .push_back({{"id", 700}, {"user_id", 700}, {"active", true},
                  {"authorization", {{"mode", "direct"}, {"permission_keys", c.keys}}}});
  const QString path = QStringLiteral("/api/pos/v1/companies/1/branches/1") + QString::fromLatin1(c.path);
  // One body serves all POST rows, so it has to satisfy the customer, waiter and category routes
  // that expect 201. A new row for a route that needs other fields would have to extend it.
  const Json body = Json{{"name", "Walk-in"}, {"customer_name", "Walk-in"}, {"phone", "0501234567"}};
  // Wrapping the method in a QByteArray compares its text; comparing the two char pointers would
  // compare addresses.
  const bool write = QByteArray(c.method) != "GET";
  const HttpResult result =
      call(manager_, c.method, QUrl(backend().origin() + path), write ? QByteArray::fromStdString(body.dump()) : QByteArray(),
           {{"Authorization", bearerOf(QStringLiteral("700"))}, {"Content-Type", "application/json"}});
  EXPECT_EQ(result.status, c.status) << result.body.constData();
  if (c.status == 403) {
    // An absent message reads as empty too, so a refusal has to say something, though its wording
    // is left open here.
    EXPECT_NE(result.json().value("message", ""), "") << result.body.constData();
  }
}

// A key can open more than the data it is named after: create.pos.invoice lists invoices and
// products and adds a waiter, but does not list customers. Reading does not bring writing, as
// view.customers cannot create a customer. The last row expects 403 for an empty key list, so at
// these routes no keys means no access, even though the manager limits above treat such a person
// as wide.
INSTANTIATE_TEST_SUITE_P(
    BranchRights, RouteKeysTest,
    ::testing::Values(
        KeyCase{"products only: new customer", {"view.products"}, "POST", "/customers", 403},
        KeyCase{"products only: customers", {"view.products"}, "GET", "/customers", 403},
        KeyCase{"products only: invoices", {"view.products"}, "GET", "/invoices", 403},
        KeyCase{"products only: one invoice", {"view.products"}, "GET", "/invoices/1", 403},
        KeyCase{"products only: products", {"view.products"}, "GET", "/products", 200},
        KeyCase{"products only: categories", {"view.products"}, "GET", "/categories", 200},
        KeyCase{"products only: a sale", {"view.products"}, "POST", "/invoices", 403},
        KeyCase{"products only: a report", {"view.products"}, "GET", "/reports/sales-summary", 403},
        KeyCase{"customer reader: customers", {"view.customers"}, "GET", "/customers", 200},
        KeyCase{"customer reader: new customer", {"view.customers"}, "POST", "/customers", 403},
        KeyCase{"customer maker: new customer", {"create.customers"}, "POST", "/customers", 201},
        KeyCase{"invoice reader: invoices", {"view.invoice"}, "GET", "/invoices", 200},
        KeyCase{"invoice reader: a report", {"view.invoice"}, "GET", "/reports/sales-summary", 200},
        KeyCase{"invoice reader: sends an invoice", {"view.invoice"}, "POST", "/invoices/1/send-sms", 403},
        KeyCase{"seller: invoices", {"create.pos.invoice"}, "GET", "/invoices", 200},
        KeyCase{"seller: products", {"create.pos.invoice"}, "GET", "/products", 200},
        KeyCase{"seller: customers", {"create.pos.invoice"}, "GET", "/customers", 403},
        KeyCase{"seller: a waiter", {"create.pos.invoice"}, "POST", "/waiters", 201},
        KeyCase{"seller: a category", {"create.pos.invoice"}, "POST", "/categories", 403},
        KeyCase{"category keeper: a category", {"view.categories"}, "POST", "/categories", 201},
        KeyCase{"products only: a waiter", {"view.products"}, "POST", "/waiters", 403},
        KeyCase{"products only: an order type", {"view.products"}, "POST", "/order-types", 403},
        KeyCase{"products only: a shift", {"view.products"}, "POST", "/business-shifts", 403},
        KeyCase{"products only: a custom field", {"view.products"}, "POST", "/custom-fields", 403},
        KeyCase{"products only: opens a cashier session", {"view.products"}, "POST", "/cashier-sessions/open", 403},
        KeyCase{"products only: the branch settings", {"view.products"}, "GET", "/settings", 200},
        KeyCase{"products only: users", {"view.products"}, "GET", "/users", 403},
        KeyCase{"user manager: roles", {"manage.users"}, "GET", "/roles", 200},
        KeyCase{"no keys at all: products", {}, "GET", "/products", 403}));

// Every route of a branch is in the table of rights; a caller allowed everything passes its check, one
// without access to the branch or without one of its keys is refused with a message, and one holding a key
// it names passes.
TEST_F(BranchRightsFixture, EveryBranchRouteChecksItsKeys) {
  const QByteArray everything = owner();
  // Has a valid token, the right company and a real key, but at branch 22. Requests go to branch
  // 21, so only the missing branch access can explain the refusal.
  const QByteArray noAccess = personWith({{"mode", "direct"}, {"permission_keys", {"view.products"}}}, "22");
  // The pool from which callers lacking a route's keys are built. A key left out of it would not
  // be tried as a wrong key, but it would still be tried as a right one, since that loop reads the
  // table itself.
  const std::vector<std::string> catalogue = {"create.pos.invoice", "view.products",  "view.categories",
                                              "view.customers",     "create.customers", "view.invoice",
                                              "share.invoice",      "create.credit-note", "manage.users",
                                              "manage.roles"};
  // Matches a path parameter in braces except those whose names begin with companyId or branchId,
  // so a pattern ending in /{id} ends in /999 after the replacement.
  static const QRegularExpression parameter(QStringLiteral("\\{(?!companyId|branchId)[^}]+\\}"));
  int checked = 0;
  for (const backend::Route& route : backend().router().routes()) {
    // Routes outside a company's branch have no entry in this table and are left out of the count
    // as well.
    if (!route.isTenantRoute()) continue;
    const std::optional<QString> branchPath = backend::branchPathOf(route.pattern.text());
    ASSERT_TRUE(branchPath.has_value()) << route.pattern.text().toStdString();
    const std::string name = route.method.toStdString() + ' ' + branchPath->toStdString();
    const std::optional<backend::RouteRight> right = backend::branchRouteRight(route.method, *branchPath);
    // Ends the test at the first route without an entry, as the checks below read the entry.
    // Adding a branch route therefore means adding its rights too.
    ASSERT_TRUE(right.has_value()) << name << " has no rights entry";
    QString path = *branchPath;
    path.replace(parameter, QStringLiteral("999"));
    ++checked;

    // Only 403 is ruled out. With 999 for an id and an empty object as the body, other errors are
    // to be expected, and they show that the request got past the rights check.
    EXPECT_NE(send(route.method, path, everything, Json::object()).status, 403) << name << " for the owner";
    const HttpResult outsider = send(route.method, path, noAccess, Json::object());
    EXPECT_EQ(outsider.status, 403) << name << " without access";
    // The exact text tells this refusal from the one for a missing key, which would also be a 403.
    EXPECT_EQ(outsider.json().value("message", ""), "You do not have access to this branch.") << name;
    // With no key named there is nothing to lack, and first() below must not be called on an empty
    // list.
    if (right->anyOf.isEmpty()) continue;

    std::vector<std::string> others;
    for (const std::string& key : catalogue) {
      // Collects every catalogue key the route does not name. For a route naming two of the ten,
      // the caller gets the other eight at once, so the 403 shows that none of them opens it.
      if (!right->anyOf.contains(QString::fromStdString(key))) others.push_back(key);
    }
    const HttpResult lacking = send(route.method, path, withKeys(others), Json::object());
    EXPECT_EQ(lacking.status, 403) << name << " without its keys";
    // The message has to name the first of the route's keys, so the order within anyOf matters to
    // what the refused caller reads.
    EXPECT_NE(lacking.json().value("message", "").find(right->anyOf.first().toStdString()), std::string::npos)
        << name << ": " << lacking.body.constData();
    // Each key is tried alone with a new person, which proves that any one is enough and that they
    // are not needed together.
    for (const QString& key : right->anyOf) {
      EXPECT_NE(send(route.method, path, withKeys({key.toStdString()}), Json::object()).status, 403)
          << name << " with " << key.toStdString();
    }
  }
  // If the router listed no branch routes, the loop would check nothing and the test would pass;
  // this makes that a failure.
  ASSERT_GT(checked, 0);
}

// A branch route nobody wrote rights for is open only to a caller allowed everything.
TEST_F(BranchRightsFixture, ARouteWithoutRightsIsOpenToFullAccessOnly) {
  // Added to the running backend's router without a rights entry. The handler always answers 200,
  // so any other status comes from the checks in front of it.
  backend().router().add("GET", QStringLiteral("/api/pos/v1/companies/{companyId}/branches/{branchId}/new-thing"),
                         backend::Access::Protected,
                         [](const backend::HttpRequest&) { return backend::HttpResponse::json(Json::object()); });
  EXPECT_EQ(send("GET", QStringLiteral("/new-thing"), owner()).status, 200);
  // This caller has an active access and two real keys, one of them a manager's, so neither branch
  // access nor a management key makes up for the missing entry.
  const HttpResult refused = send("GET", QStringLiteral("/new-thing"), withKeys({"view.products", "manage.users"}));
  EXPECT_EQ(refused.status, 403);
  // Compares the whole body, so the reply may hold nothing besides this message.
  EXPECT_EQ(refused.json(), Json({{"message", "This action needs full access to the branch."}}));
}

}  // namespace
}  // namespace orvo::test
