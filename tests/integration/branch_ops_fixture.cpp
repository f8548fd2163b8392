/*
 * Signs in as the demo cashier, selects company 1 and branch 1, and builds the branch clients on
 * one shared HTTP client and session. A test then makes calls through those clients and checks
 * either what the back end recorded or the text of the failure.
 */
#include "branch_ops_fixture.h"

#include "support/qcoro_test.h"

namespace orvo::test {

void BranchOpsFixture::SetUp() {
  ApiFixture::SetUp();
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  session_->saveCompanyId(QStringLiteral("1"));
  session_->saveBranchId(QStringLiteral("1"));
  // The lambda reads the member when it is called, so a test can change language_ after SetUp.
  sessions_ = std::make_unique<CashierSessionsApi>(client_->http(), session_, [this] { return language_; });
  shifts_ = std::make_unique<BusinessShiftsApi>(client_->http(), session_);
  terminals_ = std::make_unique<PosTerminalsApi>(client_->http(), session_, [this] { return deviceId_; });
  settings_ = std::make_unique<BranchSettingsApi>(client_->http(), session_);
  waiters_ = std::make_unique<WaitersApi>(client_->http(), session_);
  // Drops the login's requests, so the recorded ones are the test's own.
  backend().clearRequests();
}

QString BranchOpsFixture::branchPath(const QString& rest) {
  return QStringLiteral("/api/pos/v1/companies/1/branches/1") + rest;
}

backend::HttpRequest BranchOpsFixture::onlyRequestTo(const QString& rest) {
  const std::vector<backend::HttpRequest> found = requestsTo(backend(), branchPath(rest));
  EXPECT_EQ(found.size(), 1u) << rest.toStdString();
  // EXPECT_EQ doesn't stop the function, and back() on an empty vector is undefined.
  return found.empty() ? backend::HttpRequest{} : found.back();
}

QString BranchOpsFixture::failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ApiException& e) {
    return e.displayMessage();
  }
  return QStringLiteral("(no failure)");
}

}  // namespace orvo::test
