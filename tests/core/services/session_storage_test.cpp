/*
 * Drives SessionStorage through its public calls, then looks into the two stores beneath it: the
 * token belongs in a secret store, the ids and records in a preference store. Most tests share a
 * fixture that holds both stores and builds a SessionStorage over them on request, so a later
 * instance sees what an earlier one stored. Refusals come from flags on the secret store or, for
 * preferences, from a path that cannot be written. The tests at the end work on real files,
 * because they are about failed file writes and a restart.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "core/services/session_storage.h"
#include "core/services/session_write_error.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "platform/secrets/secret_store.h"

namespace orvo {
namespace {

// A secret store whose writes and removals can be refused.
class RefusingSecretStore final : public SecretStore {
public:
  // While set, write() answers false without reaching inner_, so a value stored earlier stays as
  // it was. The flag can be flipped in the middle of a test, since the fixture keeps its own
  // pointer to the store.
  bool refuseWrites = false;
  // Separate from refuseWrites, so a test can store a token and then make just its removal fail.
  bool refuseRemovals = false;

  // Reads are not refused, which lets a test look at what is kept while writes or removals fail.
  std::optional<QString> read(const QString& key) override { return inner_.read(key); }
  bool write(const QString& key, const QString& value) override { return !refuseWrites && inner_.write(key, value); }
  bool remove(const QString& key) override { return !refuseRemovals && inner_.remove(key); }

private:
  InMemorySecretStore inner_;
};

// Googletest builds a new fixture for each test, so both stores start out empty.
class SessionStorageTest : public ::testing::Test {
protected:
  std::shared_ptr<PreferenceStore> prefs_{PreferenceStore::inMemory()};
  std::shared_ptr<RefusingSecretStore> secrets_ = std::make_shared<RefusingSecretStore>();

  // Returns a new object over the same two stores. A value saved through one call and read through
  // another must therefore have gone through the stores, not through a member of SessionStorage.
  SessionStorage session() { return SessionStorage(prefs_, secrets_); }
  // Writes a raw key underneath SessionStorage, to set up older or broken values before it reads
  // them. A failed ASSERT_TRUE leaves just this helper; the calling test is marked failed but runs
  // on.
  void put(const char* key, const QString& value) { ASSERT_TRUE(prefs_->setString(QString::fromLatin1(key), value)); }
};

// Two calls give equal users, so a test can save one and compare what it reads back with another.
// The company matches the id 3 and name North that the tests save; the branch fields stay unset.
AuthUser sampleUser() {
  AuthUser user;
  user.id = QStringLiteral("7");
  user.name = QStringLiteral("Lina");
  user.email = QStringLiteral("lina@example.test");
  user.roleName = QStringLiteral("cashier");
  user.companyId = QStringLiteral("3");
  user.companyName = QStringLiteral("North");
  return user;
}

Company company(const QString& id, const QString& name) {
  Company c;
  c.id = id;
  c.name = name;
  return c;
}

// The company id is fixed at 3, in agreement with the company the tests save beside the branch.
Branch branch(const QString& id, const QString& name) {
  Branch b;
  b.id = id;
  b.name = name;
  b.companyId = QStringLiteral("3");
  return b;
}

// No id is saved on its own here: companyId() and branchId() have to answer from what saving the
// records left behind.
TEST_F(SessionStorageTest, SavedSessionReadsBack) {
  SessionStorage store = session();
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_FALSE(store.user());

  store.saveToken(QStringLiteral("tok-1"));
  store.saveUser(sampleUser());
  store.saveCompany(company(QStringLiteral("3"), QStringLiteral("North")));
  store.saveBranch(branch(QStringLiteral("12"), QStringLiteral("Harbour")));
  store.saveCompanies({company(QStringLiteral("3"), QStringLiteral("North")), company(QStringLiteral("4"), QStringLiteral("South"))});
  store.saveBranches({branch(QStringLiteral("12"), QStringLiteral("Harbour"))});

  EXPECT_TRUE(store.isLoggedIn());
  EXPECT_EQ(store.token(), QStringLiteral("tok-1"));
  EXPECT_EQ(store.user(), sampleUser());
  EXPECT_EQ(store.companyId(), QStringLiteral("3"));
  EXPECT_EQ(store.branchId(), QStringLiteral("12"));
  EXPECT_TRUE(store.hasTenantContext());
  EXPECT_EQ(store.companyData(), company(QStringLiteral("3"), QStringLiteral("North")));
  EXPECT_EQ(store.branchData(), branch(QStringLiteral("12"), QStringLiteral("Harbour")));
  // Asserted rather than expected, because the next line indexes the second entry.
  ASSERT_EQ(store.companies().size(), 2);
  EXPECT_EQ(store.companies()[1].name, QStringLiteral("South"));
  EXPECT_EQ(store.branches(), QList<Branch>{branch(QStringLiteral("12"), QStringLiteral("Harbour"))});

  // Both the current and the older id keys hold the ids.
  for (const char* key : {"company_id", "selected_company_id"}) {
    EXPECT_EQ(prefs_->getString(QString::fromLatin1(key)), QStringLiteral("3")) << key;
  }
  for (const char* key : {"branch_id", "selected_branch_id"}) {
    EXPECT_EQ(prefs_->getString(QString::fromLatin1(key)), QStringLiteral("12")) << key;
  }
}

// Both stores are asked directly, since token() could not tell which of them had answered.
TEST_F(SessionStorageTest, TokenIsKeptInTheSecretStoreOnly) {
  session().saveToken(QStringLiteral("tok-secret"));
  EXPECT_EQ(secrets_->read(QStringLiteral("auth_token")), QStringLiteral("tok-secret"));
  EXPECT_FALSE(prefs_->contains(QStringLiteral("auth_token")));
}

// An empty token still counts as stored, so token() gives an empty string and not an empty
// optional. isLoggedIn() therefore has to look at the content and not just at whether a token is
// present.
TEST_F(SessionStorageTest, EmptyTokenIsNotSignedIn) {
  SessionStorage store = session();
  store.saveToken(QString());
  EXPECT_EQ(store.token(), QString());
  EXPECT_FALSE(store.isLoggedIn());
}

TEST_F(SessionStorageTest, IdsFallBackToTheOlderKeysOnlyWhenTheCurrentOnesAreAbsent) {
  // An empty optional among the four stored values means the key is not written at all, which
  // differs from a key holding an empty string. In the expected ids it means that nothing is
  // found.
  struct Case {
    const char* name;
    std::optional<QString> selectedCompany, olderCompany, selectedBranch, olderBranch;
    std::optional<QString> companyId, branchId;
    bool tenant;
  };
  const QString a = QStringLiteral("5"), b = QStringLiteral("9"), empty;
  // The fallback turns on absence, not emptiness. In the third row selected_branch_id holds an
  // empty string and branch_id holds 9: the empty value wins, branchId() is empty, and there is no
  // tenant context although the company is 5.
  const Case cases[] = {
      {"older keys only", std::nullopt, a, std::nullopt, b, a, b, true},
      {"current keys win", QStringLiteral("6"), a, QStringLiteral("8"), b, QStringLiteral("6"), QStringLiteral("8"), true},
      {"empty current branch is kept", a, std::nullopt, empty, b, a, empty, false},
      {"no branch", a, std::nullopt, std::nullopt, std::nullopt, a, std::nullopt, false},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Without this the last row, which stores nothing, would still find company 5 from the row
    // before it.
    prefs_->clear();
    if (c.selectedCompany) put("selected_company_id", *c.selectedCompany);
    if (c.olderCompany) put("company_id", *c.olderCompany);
    if (c.selectedBranch) put("selected_branch_id", *c.selectedBranch);
    if (c.olderBranch) put("branch_id", *c.olderBranch);
    SessionStorage store = session();
    EXPECT_EQ(store.companyId(), c.companyId) << c.name;
    EXPECT_EQ(store.branchId(), c.branchId) << c.name;
    EXPECT_EQ(store.hasTenantContext(), c.tenant) << c.name;
  }
}

// The older key has to follow the new id, or a reader of company_id alone would still see 1.
TEST_F(SessionStorageTest, SavingAnIdReplacesAnOlderKey) {
  put("company_id", QStringLiteral("1"));
  session().saveCompanyId(QStringLiteral("2"));
  EXPECT_EQ(prefs_->getString(QStringLiteral("company_id")), QStringLiteral("2"));
  EXPECT_EQ(session().companyId(), QStringLiteral("2"));
}

// A record that cannot be read counts as absent and raises no error, and reading it leaves the
// stored text untouched.
TEST_F(SessionStorageTest, UnreadableStoredValuesReadAsNothing) {
  struct Case {
    const char* name;
    const char* key;
    QString stored;
    int expectedCount;  // records read back (lists), or 0/1 for a single record
  };
  // Lists are judged entry by entry: an object and a number give one branch. The wrapped form with
  // a data member is not accepted for a stored list. The last row is well-formed JSON whose depth
  // alone makes it unreadable, so depth has to be limited before nesting can exhaust the stack.
  const Case cases[] = {
      {"user not JSON", "user_data", QStringLiteral("{oops"), 0},
      {"user as a list", "user_data", QStringLiteral("[{\"id\": 1}]"), 0},
      {"user empty", "user_data", QString(), 0},
      {"user object", "user_data", QStringLiteral("{\"id\": 1, \"email\": \"a@b\"}"), 1},
      {"company as a number", "company_data", QStringLiteral("42"), 0},
      {"branch not JSON", "branch_data", QStringLiteral("<html>"), 0},
      {"branches with an object and a number", "auth_branches", QStringLiteral("[{\"id\": 4}, 5]"), 1},
      {"branches as an object", "auth_branches", QStringLiteral("{\"data\": [{\"id\": 4}]}"), 0},
      {"companies not JSON", "auth_companies", QStringLiteral("[{"), 0},
      {"companies empty", "auth_companies", QString(), 0},
      {"user with a member nested 30,000 deep", "user_data",
       QStringLiteral("{\"id\": 1, \"x\": ") + QString(30000, u'[') + QString(30000, u']') + u'}', 0},
  };
  for (const Case& c : cases) {
    prefs_->clear();
    put(c.key, c.stored);
    SessionStorage store = session();
    const QString key = QString::fromLatin1(c.key);
    // Stays 0 for a key that none of the lines below handles, so a row with a new key needs its
    // own line here; otherwise an expected 0 would pass without reading anything.
    int count = 0;
    if (key == u"user_data") count = store.user() ? 1 : 0;
    if (key == u"company_data") count = store.companyData() ? 1 : 0;
    if (key == u"branch_data") count = store.branchData() ? 1 : 0;
    if (key == u"auth_branches") count = static_cast<int>(store.branches().size());
    if (key == u"auth_companies") count = static_cast<int>(store.companies().size());
    EXPECT_EQ(count, c.expectedCount) << c.name;
    EXPECT_TRUE(prefs_->getString(key) == c.stored) << c.name << ": the bad value stays until overwritten";
  }
}

TEST_F(SessionStorageTest, ClearTenantKeepsTheSignInAndClearKeepsOtherPreferences) {
  put("locale", QStringLiteral("ar"));
  put("pos_terminal_id", QStringLiteral("T-1"));
  SessionStorage store = session();
  store.saveToken(QStringLiteral("tok"));
  store.saveUser(sampleUser());
  store.saveCompany(company(QStringLiteral("3"), QStringLiteral("North")));
  store.saveBranch(branch(QStringLiteral("12"), QStringLiteral("Harbour")));
  store.saveCompanies({company(QStringLiteral("3"), QStringLiteral("North"))});
  store.saveBranches({branch(QStringLiteral("12"), QStringLiteral("Harbour"))});

  store.clearTenant();
  EXPECT_TRUE(store.isLoggedIn());
  EXPECT_TRUE(store.user());
  EXPECT_FALSE(store.companyId());
  EXPECT_FALSE(store.branchId());
  EXPECT_FALSE(store.companyData());
  EXPECT_TRUE(store.companies().isEmpty());

  // clearTenant() has already removed the company id, so one is put back to give clear() something
  // of the tenant to remove.
  store.saveCompanyId(QStringLiteral("3"));
  store.clear();
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_FALSE(store.token());
  EXPECT_FALSE(store.user());
  EXPECT_FALSE(store.companyId());
  // Comparing the whole key list also catches a session key that clear() left behind, whatever its
  // name.
  EXPECT_EQ(prefs_->keys(), (QStringList{QStringLiteral("locale"), QStringLiteral("pos_terminal_id")}));
}

// A token under the preference key auth_token is still handed out, but it ends up in the secret
// store and its preference is removed.
TEST_F(SessionStorageTest, OldTokenPreferenceMovesIntoTheSecretStoreOnce) {
  put("auth_token", QStringLiteral("old-tok"));
  SessionStorage store = session();
  EXPECT_EQ(store.token(), QStringLiteral("old-tok"));
  EXPECT_EQ(secrets_->read(QStringLiteral("auth_token")), QStringLiteral("old-tok"));
  EXPECT_FALSE(prefs_->contains(QStringLiteral("auth_token")));

  // Later starts find nothing to move.
  store.saveToken(QStringLiteral("new-tok"));
  // A new instance must not bring old-tok back over the token saved since.
  EXPECT_EQ(session().token(), QStringLiteral("new-tok"));
}

TEST_F(SessionStorageTest, TokenThatCannotBeMovedStaysUsableUntilReplaced) {
  put("auth_token", QStringLiteral("old-tok"));
  // Set before the SessionStorage exists, so that its attempt to move the token is refused. The
  // preference is then the sole copy and may not be removed.
  secrets_->refuseWrites = true;
  SessionStorage store = session();
  EXPECT_EQ(prefs_->getString(QStringLiteral("auth_token")), QStringLiteral("old-tok"));
  EXPECT_TRUE(store.isLoggedIn());

  secrets_->refuseWrites = false;
  store.saveToken(QStringLiteral("new-tok"));
  EXPECT_EQ(store.token(), QStringLiteral("new-tok"));
  // Saving a new token must also drop the old preference, or a later start could move old-tok over
  // new-tok.
  EXPECT_FALSE(prefs_->contains(QStringLiteral("auth_token")));
}

TEST_F(SessionStorageTest, RefusedWritesAreReportedAndClearStillRemovesWhatItCan) {
  SessionStorage store = session();
  secrets_->refuseWrites = true;
  EXPECT_THROW(store.saveToken(QStringLiteral("tok")), SessionWriteError);
  EXPECT_FALSE(store.token());

  secrets_->refuseWrites = false;
  store.saveToken(QStringLiteral("tok"));
  store.saveUser(sampleUser());
  store.saveCompanyId(QStringLiteral("3"));
  secrets_->refuseRemovals = true;
  // The refused token removal is reported, yet the user and company id are gone afterwards, so
  // clear() may not stop at the first refusal. The token itself remains, because the removal does
  // not reach inner_.
  EXPECT_THROW(store.clear(), SessionWriteError);
  EXPECT_FALSE(store.user());
  EXPECT_FALSE(store.companyId());
}

TEST(SessionStorageFileTest, RefusedPreferenceWriteIsReported) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A file where the store's folder should be: every write fails.
  QFile blocker(dir.filePath(QStringLiteral("blocked")));
  // Opening for writing is what creates the file.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  std::shared_ptr<PreferenceStore> prefs = PreferenceStore::open(dir.filePath(QStringLiteral("blocked/prefs.json")));
  SessionStorage store(prefs, std::make_shared<InMemorySecretStore>());
  EXPECT_THROW(store.saveUser(sampleUser()), SessionWriteError);
  EXPECT_THROW(store.saveCompanyId(QStringLiteral("3")), SessionWriteError);
  // The refused user must not be readable from memory either, or the program would show a record
  // that a restart loses.
  EXPECT_FALSE(store.user());
}

TEST(SessionStorageFileTest, SessionSurvivesARestart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString prefsFile = dir.filePath(QStringLiteral("prefs.json"));
  const QString secretsFolder = dir.filePath(QStringLiteral("secrets"));
  ASSERT_TRUE(QDir().mkpath(secretsFolder));
  {
    SessionStorage store(PreferenceStore::open(prefsFile), createPlatformSecretStore(secretsFolder));
    store.saveToken(QStringLiteral("tok-restart"));
    store.saveUser(sampleUser());
    store.saveCompany(company(QStringLiteral("3"), QStringLiteral("North")));
    store.saveBranch(branch(QStringLiteral("12"), QStringLiteral("Harbour")));
  }
  // The first storage and its stores went out of scope with the block above, so this one has to
  // find the session in the files.
  SessionStorage again(PreferenceStore::open(prefsFile), createPlatformSecretStore(secretsFolder));
  EXPECT_EQ(again.token(), QStringLiteral("tok-restart"));
  EXPECT_EQ(again.user(), sampleUser());
  EXPECT_EQ(again.companyId(), QStringLiteral("3"));
  EXPECT_EQ(again.branchData(), branch(QStringLiteral("12"), QStringLiteral("Harbour")));

  // The raw bytes are searched instead of looking up a key, so a token written under another name
  // would be found too.
  QFile prefsText(prefsFile);
  ASSERT_TRUE(prefsText.open(QIODevice::ReadOnly));
  EXPECT_FALSE(prefsText.readAll().contains("tok-restart")) << "the token never reaches the preference file";
}

}  // namespace
}  // namespace orvo
