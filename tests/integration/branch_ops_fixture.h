#pragma once

// The API clients of the branch's operations against the local back end, signed in as the demo cashier
// with company 1 and branch 1 selected.
#include <QString>

#include <functional>
#include <memory>

#include "api_fixture.h"
#include "core/models/api_exception.h"
#include "core/services/branch_settings_api.h"
#include "core/services/business_shifts_api.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/pos_terminals_api.h"
#include "core/services/waiters_api.h"

namespace orvo::test {

class BranchOpsFixture : public ApiFixture {
protected:
  void SetUp() override;

  // "/api/pos/v1/companies/1/branches/1" + rest.
  static QString branchPath(const QString& rest);

  // The one request the back end received on that path; fails the test when there is not exactly one.
  backend::HttpRequest onlyRequestTo(const QString& rest);

  // The ApiException's shown text of `call`, or "(no failure)".
  static QString failureOf(const std::function<void()>& call);

  QString language_ = QStringLiteral("en");
  QString deviceId_ = QStringLiteral("counter-7");
  std::unique_ptr<CashierSessionsApi> sessions_;
  std::unique_ptr<BusinessShiftsApi> shifts_;
  std::unique_ptr<PosTerminalsApi> terminals_;
  std::unique_ptr<BranchSettingsApi> settings_;
  std::unique_ptr<WaitersApi> waiters_;
};

}  // namespace orvo::test
