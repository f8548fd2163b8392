// Branch users, their authorization, roles and the bodies sent for them.
#include <gtest/gtest.h>

#include <optional>

#include "core/models/branch_role.h"
#include "core/models/branch_role_payload.h"
#include "core/models/branch_user.h"
#include "core/models/branch_user_create_payload.h"
#include "core/models/branch_user_update_payload.h"
#include "core/utils/api_json.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

// Returns an optional so that it compares directly with the optional fields: a field that was left
// unset then fails the check instead of passing as an empty text.
std::optional<QString> text(const char* value) { return QString::fromUtf8(value); }

// Each record goes through attachIncluded before fromApi, as the person's details may sit in the
// record itself, in a nested profile or user, or in a separate included record. The id stays that
// of the branch user: the first case expects 5, not the 9 of the attached user.
TEST(BranchUserTest, ReadsPersonDetailsFromFlatNestedAndAttachedRecords) {
  const struct {
    const char* name;
    const char* record;
    const char* id;
    const char* userName;
    const char* email;
  } cases[] = {
      {"JSON:API record with an attached user",
       R"({"id": 5, "type": "branch_users", "attributes": {"active": true},
           "relationships": {"user": {"data": {"type": "users", "id": 9}}}})",
       "5", "Sara Ali", "sara@orvo.test"},
      {"first and last name of a profile", R"({"id": 1, "profile": {"first_name": "Sara", "last_name": "  Ali "}})", "1",
       "Sara Ali", ""},
      {"a user's full name wins over a profile's name",
       R"({"id": 2, "profile": {"name": "Profile Name"}, "user": {"full_name": "User Full", "email": "u@x.test"}})", "2",
       "User Full", "u@x.test"},
      {"a present empty name stops the lookup", R"({"id": 3, "name": "", "full_name": "Full Name"})", "3", "", ""},
      {"display name and user e-mail fill the gaps", R"({"branch_user_id": 4, "display_name": "Disp", "user_email": "d@x.test"})",
       "4", "Disp", "d@x.test"},
  };
  // The relationship of the first case carries just the type users and the id 9. The index finds
  // this record by that pair, and its attributes supply the name and e-mail.
  const Json included = Json::parse(
      R"([{"type": "users", "id": 9, "attributes": {"name": "Sara Ali", "email": "sara@orvo.test"}}])");
  const ApiIncludedIndex index = ApiJson::includedIndex(included);
  for (const auto& c : cases) {
    const BranchUser user = BranchUser::fromApi(ApiJson::attachIncluded(Json::parse(c.record), index));
    EXPECT_EQ(user.id, QString::fromUtf8(c.id)) << c.name;
    EXPECT_EQ(user.name, QString::fromUtf8(c.userName)) << c.name;
    EXPECT_EQ(user.email, QString::fromUtf8(c.email)) << c.name;
  }
}

TEST(BranchUserTest, OptionalTextsAndTheActiveFlag) {
  // The phone arrives as a JSON number and must come out as its plain digits. 966500000000 does
  // not fit in 32 bits, so reading it through an int would spoil it.
  const BranchUser plain = BranchUser::fromApi(Json::parse(R"({"id": 1, "phone": 966500000000})"));
  EXPECT_EQ(plain.phone, text("966500000000"));
  EXPECT_EQ(plain.country, std::nullopt);
  // Without any authorization in the record the result equals a default-built one, so callers need
  // no separate check for absence.
  EXPECT_EQ(plain.authorization, BranchUserAuthorization{});

  // The two spellings differ in strictness. The number 0 switches a user off under is_active but
  // not under active, where false is needed. The text "0" leaves is_active on, and a record with
  // neither flag is active.
  const struct {
    const char* record;
    bool active;
  } cases[] = {
      {R"({"active": 0})", true},        {R"({"is_active": 0})", false},   {R"({"is_active": false})", false},
      {R"({"is_active": "0"})", true},   {R"({"active": false})", false},  {R"({})", true},
  };
  for (const auto& c : cases) EXPECT_EQ(BranchUser::fromApi(Json::parse(c.record)).active, c.active) << c.record;
}

TEST(BranchUserAuthorizationTest, ReadsTheModeAndRoleAndWritesThemBack) {
  // The mode is trimmed and matched without regard to case. The id inside the nested role wins
  // over role_id, so 4 is kept and 7 is ignored.
  const BranchUserAuthorization role = BranchUserAuthorization::fromApi(
      Json::parse(R"({"mode": " ROLE ", "role": {"id": 4, "name": "Cashier"}, "role_id": 7})"));
  EXPECT_EQ(role.mode, BranchUserAuthMode::role);
  EXPECT_EQ(role.roleId, text("4"));
  EXPECT_EQ(role.roleName, text("Cashier"));
  // The role id is held as text but sent as a number, and the role's name is not sent back.
  EXPECT_EQ(role.toJson(), Json::parse(R"({"mode": "role", "role_id": 4})"));

  // An unknown mode falls back to direct. Keys are lower-cased with underscores turned into dots
  // and then sorted, so VIEW_INVOICE becomes view.invoice and lands after manage.users. The role
  // name is still read, but the body for direct mode leaves it out.
  const BranchUserAuthorization direct = BranchUserAuthorization::fromApi(
      Json::parse(R"({"mode": "whatever", "permission_keys": ["VIEW_INVOICE", "manage.users"], "role_name": "X"})"));
  EXPECT_EQ(direct.mode, BranchUserAuthMode::direct);
  EXPECT_EQ(direct.roleName, text("X"));
  EXPECT_EQ(direct.toJson(), Json::parse(R"({"mode": "direct", "permission_keys": ["manage.users", "view.invoice"]})"));

  // role_id is written only for a positive number. With no id, a word, zero or a negative number
  // the member is dropped, while the mode still says role.
  for (const std::optional<QString>& id : {std::optional<QString>(), text("abc"), text("0"), text("-3")}) {
    BranchUserAuthorization noRole;
    noRole.mode = BranchUserAuthMode::role;
    noRole.roleId = id;
    EXPECT_EQ(noRole.toJson(), Json::parse(R"({"mode": "role"})"));
  }
}

TEST(BranchRoleTest, ReadsKeysFromAttributesAndRelationshipsAndTheSystemFlag) {
  // The title stands in for a missing name and is trimmed. Keys come from two places, the
  // permission_keys attribute and the ids of the permissions relationship, and are merged into one
  // normalised, sorted list.
  const BranchRole role = BranchRole::fromApi(Json::parse(
      R"({"id": 3, "type": "roles", "attributes": {"title": " Cashier ", "permission_keys": ["VIEW_INVOICE"]},
          "relationships": {"permissions": {"data": [{"type": "permissions", "id": "manage.users"}]}}})"));
  EXPECT_EQ(role.id, QStringLiteral("3"));
  EXPECT_EQ(role.name, QStringLiteral("Cashier"));
  EXPECT_EQ(role.permissionKeys, (QStringList{"manage.users", "view.invoice"}));

  // Here too the spelling decides how strict the reading is: is_system accepts the number 1, while
  // system needs true. The text "1" does not count, and a role without a flag is not a system
  // role.
  const struct {
    const char* record;
    bool system;
  } cases[] = {
      {R"({"is_system": 1})", true},   {R"({"system": true})", true},   {R"({"isSystem": true})", true},
      {R"({"system": 1})", false},     {R"({"is_system": "1"})", false}, {R"({})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(BranchRole::fromApi(Json::parse(c.record)).isSystem, c.system) << c.record;
}

TEST(BranchPayloadsTest, BodiesTrimAndFillDefaults) {
  // The comparison is on dumped text, so the order of the members counts as well as their values.
  // An empty e-mail is still sent, country and locale get defaults, and the unset name, phone and
  // password are left out.
  BranchUserCreatePayload blank;
  EXPECT_EQ(blank.toJson().dump(),
            R"({"email":"","country":"SA","locale":"en","authorization":{"mode":"direct","permission_keys":[]}})");

  // Every text is trimmed, the password included, so spaces around a password never reach the
  // server. Country is raised to upper case and locale lowered, turning " sa " into SA and " AR "
  // into ar.
  BranchUserCreatePayload full;
  full.email = QStringLiteral(" a@b.test ");
  full.name = QStringLiteral(" Sara ");
  full.phone = QStringLiteral(" 0500 ");
  full.country = QStringLiteral(" sa ");
  full.locale = QStringLiteral(" AR ");
  full.password = QStringLiteral(" secret ");
  full.authorization.mode = BranchUserAuthMode::role;
  full.authorization.roleId = QStringLiteral("4");
  EXPECT_EQ(full.toJson().dump(),
            R"({"email":"a@b.test","name":"Sara","phone":"0500","country":"SA","locale":"ar","password":"secret",)"
            R"("authorization":{"mode":"role","role_id":4}})");

  EXPECT_EQ((BranchRolePayload{QStringLiteral(" Cashier "), {"view.invoice"}}.toJson()),
            Json::parse(R"({"name": "Cashier", "permission_keys": ["view.invoice"]})"));
  // An update with nothing filled in sends the authorization alone. Unlike creation it adds no
  // empty e-mail and no default country or locale.
  EXPECT_EQ(BranchUserUpdatePayload{}.toJson(),
            Json::parse(R"({"authorization": {"mode": "direct", "permission_keys": []}})"));
}

}  // namespace
}  // namespace orvo
