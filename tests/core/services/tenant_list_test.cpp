/*
 * Feeds literal JSON answers to the static readers of CompaniesApi and BranchesApi, with no client
 * or server involved, and checks which records come out.
 */
#include <gtest/gtest.h>

#include "core/services/branches_api.h"
#include "core/services/companies_api.h"

namespace orvo {
namespace {

QStringList companyIds(const char* answer) {
  QStringList ids;
  for (const Company& company : CompaniesApi::readCompanies(Json::parse(answer))) ids << company.id;
  return ids;
}

TEST(TenantListTest, CompaniesFromEitherListShape) {
  struct Case {
    const char* answer;
    QStringList ids;
  };
  // A bare list and one under data read alike, in the order given. Entries without a usable id are
  // dropped, so the third row leaves just 3; an unknown shape gives an empty list, not an error.
  const Case cases[] = {
      {R"([{"id": 2, "name": "B"}, {"id": 1, "name": "A"}])", {QStringLiteral("2"), QStringLiteral("1")}},
      {R"({"data": [{"id": 2, "name": "B"}, {"id": 1, "name": "A"}]})", {QStringLiteral("2"), QStringLiteral("1")}},
      {R"({"data": [{"id": "", "name": "blank"}, {"name": "no id"}, 7, {"id": 3}]})", {QStringLiteral("3")}},
      {R"({"data": {"data": [{"id": 1}]}})", {}},
      {R"({"items": [{"id": 1}]})", {}},
      {R"("text")", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(companyIds(c.answer), c.ids) << c.answer;
}

TEST(TenantListTest, BranchesKeepTheirFields) {
  // Numeric ids become strings, branch_name fills name, and the entry whose id is null is dropped.
  const QList<Branch> branches = BranchesApi::readBranches(
      Json::parse(R"([{"id": 4, "branch_name": "Harbour", "company_id": 3}, {"id": null}])"));
  ASSERT_EQ(branches.size(), 1);
  EXPECT_EQ(branches[0].id, QStringLiteral("4"));
  EXPECT_EQ(branches[0].name, QStringLiteral("Harbour"));
  EXPECT_EQ(branches[0].companyId, QStringLiteral("3"));
}

}  // namespace
}  // namespace orvo
