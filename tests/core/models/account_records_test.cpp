/*
 * Pins how user, company, branch and update records are built from loosely typed JSON, and which
 * exact text the first three write back. Tables cover the order in which competing keys are tried
 * and how odd values are read. The writing tests compare the dumped text, so key order and null
 * keys count, then feed the output to fromJson again and expect an equal record. A change to one
 * direction therefore usually needs the matching change in the other.
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "core/models/auth_user.h"
#include "core/models/branch.h"
#include "core/models/company.h"
#include "core/models/desktop_update_info.h"

namespace orvo {
namespace {

using OptText = std::optional<QString>;
// Stands for an absent value, which these tests keep apart from OptText(""), a text that was sent
// but is empty.
const OptText kNone;

TEST(AuthUserFromJson, RoleCompanyAndBranchSources) {
  // An explicit role_id or company_id beats the id in the nested object, and current_company_id
  // comes last. The names follow their own path: with company_id 1 and a company object of id 9,
  // the result is id 1 with the object's name. A role object without a name still blocks role_name
  // and type, so no role name is set.
  const struct {
    const char* name;
    const char* json;
    OptText roleId, roleName, companyId, companyName, branchId, branchName;
  } cases[] = {
      {"role object wins over role_name", R"({"role": {"id": 3, "name": "Manager"}, "role_name": "Cashier"})",
       "3", "Manager", kNone, kNone, kNone, kNone},
      {"role_id beside a role object", R"({"role_id": "8", "role": {"id": 3}})", "8", kNone, kNone, kNone, kNone,
       kNone},
      {"role object without a name names no role", R"({"role": {"id": 3}, "role_name": "Cashier", "type": "t"})",
       "3", kNone, kNone, kNone, kNone, kNone},
      {"role_name, then type, then user_type", R"({"type": "admin", "user_type": "staff"})", kNone, "admin", kNone,
       kNone, kNone, kNone},
      {"user_type alone", R"({"user_type": "staff"})", kNone, "staff", kNone, kNone, kNone, kNone},
      {"role as a text is not an object", R"({"role": "boss", "role_name": "Cashier"})", kNone, "Cashier", kNone,
       kNone, kNone, kNone},
      {"company object without company_id", R"({"company": {"id": 9, "name": "Acme"}, "current_company_id": 4})",
       kNone, kNone, "9", "Acme", kNone, kNone},
      {"company_id wins over the object", R"({"company_id": 1, "company": {"id": 9, "name": "Acme"}})", kNone, kNone,
       "1", "Acme", kNone, kNone},
      {"current ids when nothing else", R"({"current_company_id": 4, "current_branch_id": "b7"})", kNone, kNone,
       "4", kNone, "b7", kNone},
      {"company object without id falls to current", R"({"company": {"name": "Acme"}, "current_company_id": 4})",
       kNone, kNone, "4", "Acme", kNone, kNone},
      {"null ids are absent", R"({"company_id": null, "company": null, "current_company_id": 4})", kNone, kNone,
       "4", kNone, kNone, kNone},
      {"branch object", R"({"branch": {"id": 2.0, "name": "Main"}})", kNone, kNone, kNone, kNone, "2.0", "Main"},
  };
  for (const auto& c : cases) {
    const AuthUser user = AuthUser::fromJson(Json::parse(c.json));
    EXPECT_EQ(user.roleId, c.roleId) << c.name;
    EXPECT_EQ(user.roleName, c.roleName) << c.name;
    EXPECT_EQ(user.companyId, c.companyId) << c.name;
    EXPECT_EQ(user.companyName, c.companyName) << c.name;
    EXPECT_EQ(user.branchId, c.branchId) << c.name;
    EXPECT_EQ(user.branchName, c.branchName) << c.name;
  }
}

TEST(AuthUserFromJson, TextFormsAndDefaults) {
  // Numbers and booleans become text, and the phone number is too large for 32 bits, so it must
  // not pass through an int. A null name reads as empty text, while an empty username stays
  // present.
  const AuthUser user = AuthUser::fromJson(
      Json::parse(R"({"id": 15, "name": null, "phone": 966500000000, "username": "", "status": true})"));
  EXPECT_EQ(user.id, "15");
  EXPECT_EQ(user.name, "");
  EXPECT_EQ(user.email, "");
  EXPECT_EQ(user.phone, OptText("966500000000"));
  EXPECT_EQ(user.username, OptText(""));
  EXPECT_EQ(user.status, OptText("true"));
  EXPECT_EQ(user.avatar, kNone);
  // JSON that is not an object gives a default user instead of an exception.
  EXPECT_EQ(AuthUser::fromJson(Json::parse("[1]")), AuthUser{});
}

TEST(AuthUserToJson, WritesTheStoredFormAndReadsBack) {
  const AuthUser full = AuthUser::fromJson(Json::parse(R"({
      "id": 15, "name": "Sara", "email": "s@x.test", "username": "sara", "phone": "0500000000",
      "avatar": "avatars/s.png", "status": "active", "role": {"id": 3, "name": "Manager"},
      "company": {"id": 9, "name": "Acme"}, "branch_id": 4, "branch": {"id": 7, "name": "Main"}})"));
  // The input has branch_id 4 beside a branch object with id 7. The winning 4 is written in both
  // places, so the stored form no longer holds two competing ids.
  EXPECT_EQ(full.toJson().dump(), Json::parse(R"({
      "id": "15", "name": "Sara", "email": "s@x.test", "username": "sara", "phone": "0500000000",
      "avatar": "avatars/s.png", "status": "active", "role_id": "3", "role_name": "Manager",
      "company_id": "9", "branch_id": "4", "company": {"id": "9", "name": "Acme"},
      "branch": {"id": "4", "name": "Main"}})").dump());

  // A company name without a company id must also survive being written and read back.
  AuthUser nameWithoutId;
  nameWithoutId.id = "1";
  nameWithoutId.companyName = "Acme";
  const AuthUser bare = AuthUser::fromJson(Json::parse(R"({"id": 2})"));
  // Unset flat fields are written as null, but the company and branch objects are left out
  // entirely when there is nothing to put in them.
  EXPECT_EQ(bare.toJson().dump(), R"({"id":"2","name":"","email":"","username":null,"phone":null,"avatar":null,)"
                                  R"("status":null,"role_id":null,"role_name":null,"company_id":null,"branch_id":null})");
  for (const AuthUser& user : {full, nameWithoutId, bare}) {
    EXPECT_EQ(AuthUser::fromJson(user.toJson()), user);
  }
}

TEST(CompanyJson, ReadsWritesAndRoundTrips) {
  const Company company = Company::fromJson(Json::parse(R"({"id": 12, "name": "Acme", "logo": "logos/a.png"})"));
  EXPECT_EQ(company.id, "12");
  EXPECT_EQ(company.logo, OptText("logos/a.png"));
  EXPECT_EQ(company.address, kNone);
  EXPECT_TRUE(company.isActive);
  EXPECT_EQ(company.toJson().dump(), R"({"id":"12","name":"Acme","logo":"logos/a.png","address":null,)"
                                     R"("phone":null,"email":null,"is_active":true})");
  Company inactive = company;
  inactive.isActive = false;
  inactive.email = "a@x.test";
  for (const Company& c : {company, inactive, Company{}}) EXPECT_EQ(Company::fromJson(c.toJson()), c);
}

TEST(TenantActiveFlag, BooleansAsTheyAreMissingIsActiveOtherValuesByTheirMeaning) {
  // Both record types run through one table, so their readings of is_active cannot drift apart.
  // Missing and null mean active, while the texts "0" and "false" switch the flag off.
  const struct {
    const char* json;
    bool active;
  } cases[] = {
      {"{}", true},
      {R"({"is_active": null})", true},
      {R"({"is_active": true})", true},
      {R"({"is_active": false})", false},
      {R"({"is_active": 1})", true},
      {R"({"is_active": 0})", false},
      {R"({"is_active": "0"})", false},
      {R"({"is_active": "false"})", false},
      {R"({"is_active": "true"})", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Company::fromJson(Json::parse(c.json)).isActive, c.active) << c.json;
    EXPECT_EQ(Branch::fromJson(Json::parse(c.json)).isActive, c.active) << c.json;
  }
}

TEST(BranchJson, NameSourcesAndRoundTrip) {
  // Only a missing or null name falls back to branch_name; an empty name counts as given and stays
  // empty.
  const struct {
    const char* json;
    const char* name;
  } cases[] = {
      {R"({"name": "Main", "branch_name": "Other"})", "Main"},
      {R"({"branch_name": "Other"})", "Other"},
      {R"({"name": null, "branch_name": "Other"})", "Other"},
      {R"({"name": "", "branch_name": "Other"})", ""},
      {R"({"id": 3})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Branch::fromJson(Json::parse(c.json)).name, c.name) << c.json;

  const Branch branch = Branch::fromJson(Json::parse(
      R"({"id": 3, "name": "Main", "company_id": 9, "country": "SA", "phone": "011", "is_active": false})"));
  EXPECT_EQ(branch.companyId, OptText("9"));
  EXPECT_EQ(branch.toJson().dump(), R"({"id":"3","name":"Main","company_id":"9","address":null,"phone":"011",)"
                                    R"("email":null,"is_active":false,"country":"SA"})");
  for (const Branch& b : {branch, Branch{}}) EXPECT_EQ(Branch::fromJson(b.toJson()), b);
}

TEST(DesktopUpdateInfoFromJson, MandatoryTruthTable) {
  // This flag is stricter than is_active: the text "1" and " true" with a leading space are both
  // false, while the number 1 and "TRUE" in any case are true. Anything unrecognised, including
  // null, leaves the update optional.
  const struct {
    const char* mandatory;
    bool expected;
  } cases[] = {
      {"true", true},  {"1", true},       {"1.0", true},     {R"("TRUE")", true}, {R"("True")", true},
      {"false", false}, {"0", false},     {"2", false},      {R"("yes")", false}, {R"("1")", false},
      {R"(" true")", false}, {"null", false}, {"[true]", false},
  };
  for (const auto& c : cases) {
    // The table value is pasted in as raw JSON, so a text case must carry its own quotes; without
    // them "yes" would fail to parse.
    const Json json = Json::parse(std::string(R"({"mandatory": )") + c.mandatory + "}");
    EXPECT_EQ(DesktopUpdateInfo::fromJson(json).mandatory, c.expected) << c.mandatory;
  }
  EXPECT_FALSE(DesktopUpdateInfo::fromJson(Json::object()).mandatory);
}

TEST(DesktopUpdateInfoFromJson, TrimsLowersAndTellsAbsentFromEmpty) {
  const DesktopUpdateInfo info = DesktopUpdateInfo::fromJson(Json::parse(
      R"({"version": " 1.4.2 ", "min_version": "  ", "download_url": " https://dl.test/setup.exe ",
          "sha256": "  ABCDEF0123  ", "released_at": "2024-01-01"})"));
  EXPECT_EQ(info.version, "1.4.2");
  // Blank text is trimmed to an empty value but still counts as sent, whereas the null min_version
  // further down reads as absent.
  EXPECT_EQ(info.minVersion, OptText(""));
  EXPECT_EQ(info.downloadUrl, "https://dl.test/setup.exe");
  EXPECT_TRUE(info.hasDownloadUrl());
  // The digest is lowered as well as trimmed, so code comparing it must use lower-case hex.
  EXPECT_EQ(info.sha256, "abcdef0123");

  const DesktopUpdateInfo bare = DesktopUpdateInfo::fromJson(Json::parse(R"({"version": 2, "min_version": null})"));
  EXPECT_EQ(bare.version, "2");
  EXPECT_EQ(bare.minVersion, kNone);
  EXPECT_EQ(bare.downloadUrl, "");
  EXPECT_FALSE(bare.hasDownloadUrl());
  EXPECT_EQ(bare.sha256, "");
  EXPECT_EQ(DesktopUpdateInfo::fromJson(Json::parse(R"({"min_version": 1.5})")).minVersion, OptText("1.5"));
}

}  // namespace
}  // namespace orvo
