#pragma once

// The shell's providers against the local back end: a provider container over the fixture's preference
// and secret stores, with short sign-out limits so tests never wait for the real ones.
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

#include "api_fixture.h"
#include "platform/reactive/provider_container.h"

namespace orvo::test {

inline const QString kOwnerEmail = QStringLiteral("owner@orvo.test");  // companies 21 (branches 21, 22) and 22
inline const QString kOwnerPassword = QStringLiteral("owner1234");
inline const QString kClerkEmail = QStringLiteral("clerk@orvo.test");  // company 21; some keys only
inline const QString kClerkPassword = QStringLiteral("clerk1234");

// The path of a branch resource, as the back end logs it.
QString branchPath(const char* companyId, const char* branchId, const char* resource);

class ShellFixture : public ApiFixture {
protected:
  static constexpr std::chrono::milliseconds kSignOutLimit{300};

  // Each token revocation attempt of the sign-in client; set before restart() to make it outlast the
  // sign-out limit.
  std::chrono::milliseconds revokeAttemptTimeout_ = kRevokeAttemptTimeout;

  void SetUp() override;
  void TearDown() override;

  // A fresh container, as the program builds one at start, with extraOverrides() added.
  ProviderContainer& restart();
  virtual std::vector<ProviderOverride> extraOverrides() { return {}; }
  ProviderContainer& container() { return *container_; }

  // Signs in through the sign-in state and waits until the tenant state settles.
  void signIn(const QString& email, const QString& password);

private:
  std::unique_ptr<ProviderContainer> container_;
};

}  // namespace orvo::test
