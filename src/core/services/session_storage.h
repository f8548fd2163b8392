#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "core/models/auth_user.h"
#include "core/models/branch.h"
#include "core/models/company.h"

namespace orvo {

class PreferenceStore;
class SecretStore;

// The signed-in session kept on the device: the bearer token, the user, the selected company and
// branch (ids and records) and the companies and branches offered. The token lives in the secret
// store; everything else lives in the preference store under the keys below (all texts), so the
// session survives a restart. Nothing else writes these keys.
//
// Getters read the stores on every call, so the very next request sees a change. Saves and clears
// throw SessionWriteError when a store refuses the write.
class SessionStorage {
public:
  // The token's key in the secret store. Older versions kept it in the preferences under the same
  // name; such a value is moved into the secret store once, when the session store is built.
  static constexpr auto kTokenKey = "auth_token";
  static constexpr auto kUserKey = "user_data";
  static constexpr auto kSelectedCompanyIdKey = "selected_company_id";
  static constexpr auto kCompanyIdKey = "company_id";  // older key, still written and read as a fallback
  static constexpr auto kSelectedBranchIdKey = "selected_branch_id";
  static constexpr auto kBranchIdKey = "branch_id";  // older key, still written and read as a fallback
  static constexpr auto kCompanyDataKey = "company_data";
  static constexpr auto kBranchDataKey = "branch_data";
  static constexpr auto kCompaniesKey = "auth_companies";
  static constexpr auto kBranchesKey = "auth_branches";

  SessionStorage(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<SecretStore> secrets);

  std::optional<QString> token() const;
  // A non-empty token is stored.
  bool isLoggedIn() const;
  std::optional<AuthUser> user() const;
  // "selected_company_id"; only when that key is absent, the older "company_id".
  std::optional<QString> companyId() const;
  // "selected_branch_id"; only when that key is absent, the older "branch_id".
  std::optional<QString> branchId() const;
  // Both ids present and non-empty.
  bool hasTenantContext() const;
  std::optional<Company> companyData() const;
  std::optional<Branch> branchData() const;
  QList<Company> companies() const;
  QList<Branch> branches() const;

  void saveToken(const QString& token);
  void saveUser(const AuthUser& user);
  // Writes "company_id", then "selected_company_id".
  void saveCompanyId(const QString& id);
  // Writes "branch_id", then "selected_branch_id".
  void saveBranchId(const QString& id);
  // saveCompanyId with the company's id, then "company_data".
  void saveCompany(const Company& company);
  // saveBranchId with the branch's id, then "branch_data".
  void saveBranch(const Branch& branch);
  // The chosen company and branch (both id keys of each and their records) and, when given, the user, in
  // one write: after a crash the store holds the earlier choice or this one, never half of each.
  void saveTenantSelection(const Company& company, const Branch& branch, const std::optional<AuthUser>& user);
  // The ids that are given (both keys of each) and, when given, the user, in one write.
  void saveTenantIds(const std::optional<QString>& companyId, const std::optional<QString>& branchId,
                     const std::optional<AuthUser>& user = std::nullopt);
  void saveCompanies(const QList<Company>& companies);
  void saveBranches(const QList<Branch>& branches);

  // Removes the tenant keys (both id keys of company and branch, their records and the offered lists);
  // the token and the user stay. Every key is attempted; a refused removal is reported afterwards.
  void clearTenant();
  // Removes the token and the user, then clearTenant(). Every key is attempted, as above.
  void clear();

private:
  void migrateLegacyToken();
  QStringList removeTenantKeys();  // the keys whose removal was refused
  void writeText(const char* key, const QString& value);
  void writeTexts(const QList<std::pair<QString, QString>>& values);
  std::optional<QString> text(const char* key) const;
  std::optional<QString> idWithFallback(const char* key, const char* olderKey) const;

  std::shared_ptr<PreferenceStore> preferences_;
  std::shared_ptr<SecretStore> secrets_;
};

}  // namespace orvo
