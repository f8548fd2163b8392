// Companies and branches against the local back end.
#include <gtest/gtest.h>

#include "api_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::Json;

// Needs nothing beyond the shared fixture: cases sign in through `auth_` and the company and
// branch clients then send the token held in the session.
class TenantClientsTest : public ApiFixture {};

TEST_F(TenantClientsTest, SignedInAccountListsItsCompanyAndBranch) {
  runTask(auth_->login(kDemoEmail, kDemoPassword));

  const QList<Company> companies = runTask(companies_->fetchCompanies());
  // The size is asserted because the next lines index the list.
  ASSERT_EQ(companies.size(), 1);
  EXPECT_EQ(companies[0].id, QStringLiteral("1"));
  EXPECT_EQ(companies[0].name, QStringLiteral("Orvo Demo Foods"));

  // The branch request uses the id just received, the way the two clients are chained after a
  // sign-in.
  const QList<Branch> branches = runTask(branches_->fetchBranches(companies[0].id));
  ASSERT_EQ(branches.size(), 1);
  EXPECT_EQ(branches[0].id, QStringLiteral("1"));
  EXPECT_EQ(branches[0].name, QStringLiteral("Olive Court Restaurant"));
  EXPECT_EQ(branches[0].companyId, QStringLiteral("1"));
}

TEST_F(TenantClientsTest, BareListAnswerReadsLikeTheDataEnvelope) {
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  // A plain array takes the place of the usual envelope. Its second entry has an empty id and is
  // left out of the result, so two entries give one company.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies"),
                     HttpResponse::json(200, Json::array({{{"id", 1}, {"name", "Orvo Demo Foods"}}, {{"id", ""}}})));
  const QList<Company> companies = runTask(companies_->fetchCompanies());
  ASSERT_EQ(companies.size(), 1);
  EXPECT_EQ(companies[0].name, QStringLiteral("Orvo Demo Foods"));
}

TEST_F(TenantClientsTest, FailuresShowTheMappedText) {
  struct Case {
    const char* name;
    // Decides whether a token is present when the companies are requested.
    bool signedIn;
    std::function<void(backend::LocalBackend&)> arrange;
    QString companiesText;
  };
  // The case that stops the back end has to stay last: nothing in the loop starts it again, so a
  // sign-in in a later round would fail.
  const Case cases[] = {
      {"422 with field errors", true,
       [](backend::LocalBackend& b) {
         // Field errors take precedence over "message". A list (`"Too many."`) and a plain text
         // (`"Must be a number."`) are both read and joined with a line break.
         b.failNext("GET", QStringLiteral("/api/pos/v1/companies"), 422,
                    Json{{"message", "The given data was invalid."},
                         {"errors", {{"per_page", {"Too many."}}, {"page", "Must be a number."}}}});
       },
       QStringLiteral("Too many.\nMust be a number.")},
      {"500 without body", true,
       [](backend::LocalBackend& b) { b.failNext("GET", QStringLiteral("/api/pos/v1/companies"), 500); },
       QStringLiteral("Server error. Please try again later.")},
      {"400 without message", true,
       [](backend::LocalBackend& b) { b.failNext("GET", QStringLiteral("/api/pos/v1/companies"), 400); },
       QStringLiteral("Failed to load companies.")},
      {"not signed in", false, nullptr, QStringLiteral("Unauthenticated.")},
      {"back end down", true, [](backend::LocalBackend& b) { b.stop(); },
       QStringLiteral("Cannot connect to server. Check your internet connection.")},
  };
  for (const Case& c : cases) {
    // Earlier rounds leave a signed-in session behind, which would let the round without a sign-in
    // succeed.
    session_->clear();
    if (c.signedIn) runTask(auth_->login(kDemoEmail, kDemoPassword));
    if (c.arrange) c.arrange(backend());
    try {
      runTask(companies_->fetchCompanies());
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.displayMessage(), c.companiesText) << c.name;
    }
  }
}

TEST_F(TenantClientsTest, BranchesOfAnUnknownCompanyAreNotFound) {
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  // Drops the sign-in request, so exactly one request is expected below.
  backend().clearRequests();
  try {
    // The id contains slashes and dots on purpose. Put into the path as it is, "9/../1" could be
    // resolved to company 1.
    runTask(branches_->fetchBranches(QStringLiteral("9/../1")));
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.displayMessage(), QStringLiteral("Not found."));
  }
  ASSERT_EQ(backend().requests().size(), 1u);
  // Each slash is sent as `%2F`, which keeps the id a single path segment; the dots need no
  // encoding.
  EXPECT_EQ(backend().requests()[0].path, QStringLiteral("/api/pos/v1/companies/9%2F..%2F1/branches"));
}

}  // namespace
}  // namespace orvo::test
