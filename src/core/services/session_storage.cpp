/*
 * Keeps the session in two stores: the token in the secret store, and the user, tenant ids,
 * company and branch records as text in the preferences. Records pass through JSON text when saved
 * and are decoded afresh on each read. Absent or undecodable text reads as nullopt or an empty
 * list, whereas a refused save throws SessionWriteError naming the keys. Construction first moves
 * a token found in the preferences to the secret store, and token() covers the case where that
 * move failed.
 */
#include "core/services/session_storage.h"

#include <QLoggingCategory>

#include <initializer_list>

#include "core/services/session_write_error.h"
#include "core/utils/json.h"
#include "platform/json/json_text.h"
#include "platform/l10n/translation_loader.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/secret_store.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSession, "orvo.session")

QString key(const char* name) { return QString::fromLatin1(name); }

// The JSON value a stored text decodes to; nullopt for an absent, empty or undecodable text.
std::optional<Json> decoded(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  Json value = readJson(text->toStdString());
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Text that is valid JSON but not an object, such as a list, gives nullopt, so fromJson is handed
// objects alone.
template <typename Record>
std::optional<Record> recordFrom(const std::optional<QString>& text) {
  const std::optional<Json> value = decoded(text);
  if (!value || !value->is_object()) return std::nullopt;
  return Record::fromJson(*value);
}

template <typename Record>
QList<Record> listFrom(const std::optional<QString>& text) {
  QList<Record> records;
  const std::optional<Json> value = decoded(text);
  if (!value || !value->is_array()) return records;
  for (const Json& element : *value) {
    // One bad element does not cost the rest: a list of a record and the number 5 gives one
    // record.
    if (element.is_object()) records.append(Record::fromJson(element));
  }
  return records;
}

template <typename Record>
QString listText(const QList<Record>& records) {
  Json list = Json::array();
  for (const Record& record : records) list.push_back(record.toJson());
  return QString::fromStdString(list.dump());
}

QString recordText(const Json& json) { return QString::fromStdString(json.dump()); }

// Marked noreturn because it ends in a throw; callers need no code after it.
[[noreturn]] void failWrite(const QStringList& keys) {
  throw SessionWriteError(orvo::tr(QStringLiteral("pos.login.session_not_saved"),
                                   {{QStringLiteral("keys"), keys.join(QStringLiteral(", "))}}));
}

}  // namespace

SessionStorage::SessionStorage(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<SecretStore> secrets)
    : preferences_(std::move(preferences)), secrets_(std::move(secrets)) {
  migrateLegacyToken();
}

// Writes to the secret store before removing the preference, so a refused write leaves the token
// where it was. Failures are logged and not thrown, because this runs in the constructor and the
// session can still be used. The move is tried again at the next construction while the preference
// exists.
void SessionStorage::migrateLegacyToken() {
  const std::optional<QString> legacy = preferences_->getString(key(kTokenKey));
  if (!legacy) return;
  // Only an older version writes this preference, so it is the newest token there is.
  if (!secrets_->write(key(kTokenKey), *legacy)) {
    qCWarning(lcSession) << "session.token_migration_failed: the token stays in the preferences until the next start";
    return;
  }
  if (!preferences_->remove(key(kTokenKey))) {
    qCWarning(lcSession) << "session.token_migration_incomplete: the old preference could not be removed";
    return;
  }
  qCInfo(lcSession) << "session.token_migrated";
}

std::optional<QString> SessionStorage::text(const char* name) const { return preferences_->getString(key(name)); }

void SessionStorage::writeText(const char* name, const QString& value) {
  if (!preferences_->setString(key(name), value)) failWrite({key(name)});
}

// The secret store wins whenever it holds a value, even an empty one.
std::optional<QString> SessionStorage::token() const {
  if (std::optional<QString> stored = secrets_->read(key(kTokenKey))) return stored;
  // Still in the preferences when moving it to the secret store failed.
  return text(kTokenKey);
}

// An empty token counts as signed out. This tells whether a token is stored, not whether the back
// end still accepts it.
bool SessionStorage::isLoggedIn() const {
  const std::optional<QString> stored = token();
  return stored && !stored->isEmpty();
}

std::optional<AuthUser> SessionStorage::user() const { return recordFrom<AuthUser>(text(kUserKey)); }

// The older key is read when the newer one is absent, not when it is empty. A selected id of ""
// with an older id of "7" gives "", which hasTenantContext then treats as no tenant.
std::optional<QString> SessionStorage::idWithFallback(const char* name, const char* olderName) const {
  if (std::optional<QString> id = text(name)) return id;
  return text(olderName);
}

std::optional<QString> SessionStorage::companyId() const {
  return idWithFallback(kSelectedCompanyIdKey, kCompanyIdKey);
}

std::optional<QString> SessionStorage::branchId() const { return idWithFallback(kSelectedBranchIdKey, kBranchIdKey); }

// Uses the same test as resource::tenantPath, so true means a branch path can be built.
bool SessionStorage::hasTenantContext() const {
  const std::optional<QString> company = companyId();
  const std::optional<QString> branch = branchId();
  return company && !company->isEmpty() && branch && !branch->isEmpty();
}

std::optional<Company> SessionStorage::companyData() const { return recordFrom<Company>(text(kCompanyDataKey)); }

std::optional<Branch> SessionStorage::branchData() const { return recordFrom<Branch>(text(kBranchDataKey)); }

QList<Company> SessionStorage::companies() const { return listFrom<Company>(text(kCompaniesKey)); }

QList<Branch> SessionStorage::branches() const { return listFrom<Branch>(text(kBranchesKey)); }

void SessionStorage::saveToken(const QString& token) {
  // The new token is stored before the old copy is dropped, so a refused write leaves that copy in
  // place.
  if (!secrets_->write(key(kTokenKey), token)) failWrite({key(kTokenKey)});
  // A copy left behind by a failed move must not outlive the token that replaced it.
  if (preferences_->contains(key(kTokenKey))) preferences_->remove(key(kTokenKey));
}

void SessionStorage::saveUser(const AuthUser& user) { writeText(kUserKey, recordText(user.toJson())); }

// Both keys get the same id, so the fallback in companyId cannot bring back a company chosen
// earlier.
void SessionStorage::saveCompanyId(const QString& id) {
  writeText(kCompanyIdKey, id);
  writeText(kSelectedCompanyIdKey, id);
}

void SessionStorage::saveBranchId(const QString& id) {
  writeText(kBranchIdKey, id);
  writeText(kSelectedBranchIdKey, id);
}

void SessionStorage::saveCompany(const Company& company) {
  saveCompanyId(company.id);
  writeText(kCompanyDataKey, recordText(company.toJson()));
}

void SessionStorage::saveBranch(const Branch& branch) {
  saveBranchId(branch.id);
  writeText(kBranchDataKey, recordText(branch.toJson()));
}

// Hands all the values to one setStrings call instead of saving key by key as saveCompany and
// saveBranch do. Without a user, the stored one is left as it is.
void SessionStorage::saveTenantSelection(const Company& company, const Branch& branch,
                                         const std::optional<AuthUser>& user) {
  QList<std::pair<QString, QString>> values = {
      {key(kCompanyIdKey), company.id},          {key(kSelectedCompanyIdKey), company.id},
      {key(kCompanyDataKey), recordText(company.toJson())}, {key(kBranchIdKey), branch.id},
      {key(kSelectedBranchIdKey), branch.id},    {key(kBranchDataKey), recordText(branch.toJson())},
  };
  if (user) values.append({key(kUserKey), recordText(user->toJson())});
  writeTexts(values);
}

// An absent id leaves its stored keys untouched; it does not clear them. The stored company and
// branch records are not updated here either. With nothing given, no write is made.
void SessionStorage::saveTenantIds(const std::optional<QString>& companyId, const std::optional<QString>& branchId,
                                   const std::optional<AuthUser>& user) {
  QList<std::pair<QString, QString>> values;
  if (companyId) values += {{key(kCompanyIdKey), *companyId}, {key(kSelectedCompanyIdKey), *companyId}};
  if (branchId) values += {{key(kBranchIdKey), *branchId}, {key(kSelectedBranchIdKey), *branchId}};
  if (user) values.append({key(kUserKey), recordText(user->toJson())});
  if (!values.isEmpty()) writeTexts(values);
}

void SessionStorage::writeTexts(const QList<std::pair<QString, QString>>& values) {
  if (preferences_->setStrings(values)) return;
  QStringList keys;
  // setStrings answers for the batch as a whole, so the error names all of its keys.
  for (const auto& value : values) keys.append(value.first);
  failWrite(keys);
}

void SessionStorage::saveCompanies(const QList<Company>& companies) { writeText(kCompaniesKey, listText(companies)); }

void SessionStorage::saveBranches(const QList<Branch>& branches) { writeText(kBranchesKey, listText(branches)); }

// Goes on after a refusal, so as many keys as possible are removed, and returns the refused ones
// for the caller to report. The token and the user are not touched.
QStringList SessionStorage::removeTenantKeys() {
  QStringList refused;
  for (const char* name : {kCompanyIdKey, kSelectedCompanyIdKey, kBranchIdKey, kSelectedBranchIdKey, kCompanyDataKey,
                           kBranchDataKey, kCompaniesKey, kBranchesKey}) {
    if (!preferences_->remove(key(name))) refused.append(key(name));
  }
  return refused;
}

void SessionStorage::clearTenant() {
  const QStringList refused = removeTenantKeys();
  if (!refused.isEmpty()) failWrite(refused);
}

// Removes the token from both stores, because token() falls back to the preferences and a copy
// left there would still count as signed in. Refusals are gathered and thrown at the end, after
// each removal has been tried.
void SessionStorage::clear() {
  QStringList refused;
  if (!secrets_->remove(key(kTokenKey))) refused.append(key(kTokenKey));
  if (!preferences_->remove(key(kTokenKey))) refused.append(key(kTokenKey));
  if (!preferences_->remove(key(kUserKey))) refused.append(key(kUserKey));
  refused += removeTenantKeys();
  if (!refused.isEmpty()) failWrite(refused);
}

}  // namespace orvo
