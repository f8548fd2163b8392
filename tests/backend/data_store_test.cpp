/*
 * Checks the data the back end works on: how a DataStore takes in a JSON document or file, how
 * users, companies, branches and per-branch lists are then found by text id, and how bad input is
 * turned away. Further tests cover the generated product catalogue, both directly and through a
 * LocalBackend, and the arithmetic that cuts a list into pages. Tests that need a store or a back
 * end build their own, so records changed in one do not reach another.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <set>

#include <stdexcept>

#include "backend/data/catalogue_json_api.h"
#include "backend/data/catalogue_generator.h"
#include "backend/data/data_store.h"
#include "backend/local_backend.h"

namespace orvo::backend {
namespace {

// Throws on malformed text, so a slip in a test literal shows up as an exception and not as a load
// that was refused.
Json document(const std::string& text) { return Json::parse(text); }

TEST(DataStoreTest, DemoDataLoads) {
  DataStore data;
  QString error;
  ASSERT_TRUE(data.loadFile(LocalBackend::defaultDataFile(), &error)) << error.toStdString();

  // Signs in with capitals in the address, while the wrong-password check below uses lower case:
  // letter case must not decide whether a user is found.
  const BackendUser* user = data.authenticate(QStringLiteral("Cashier@Orvo.test"), QStringLiteral("demo1234"));
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(data.authenticate(QStringLiteral("cashier@orvo.test"), QStringLiteral("demo12345")), nullptr);
  // The record can be handed on to callers, so neither the hash nor the clear password may appear
  // in it; the dump is searched to catch the password under any key.
  EXPECT_FALSE(user->record.contains("password_hash"));
  EXPECT_FALSE(user->record.dump().find("demo1234") != std::string::npos);

  ASSERT_FALSE(user->companyIds.isEmpty());
  const QString companyId = user->companyIds.first();
  const Json* company = data.company(companyId);
  ASSERT_NE(company, nullptr);
  // Branches are taken out of the company record on loading and are reached through branches()
  // instead.
  EXPECT_FALSE(company->contains("branches"));
  const Json branches = data.branches(companyId);
  ASSERT_FALSE(branches.empty());
  for (const char* key : {"name_en", "name_ar"}) {
    EXPECT_TRUE((*company)[key].is_string()) << key;
    EXPECT_TRUE(branches[0][key].is_string()) << key;
  }
  const QString branchId = DataStore::idText(branches[0]["id"]);
  EXPECT_TRUE(data.hasBranch(companyId, branchId));
  EXPECT_TRUE(data.belongsTo(user->id, companyId));
}

TEST(DataStoreTest, ResourcesAreListsPerBranch) {
  DataStore data;
  QString error;
  // Ids are mixed on purpose: numbers (1, 2, 4) and strings ("b1", "x"). Lookups take text, so the
  // table with the number 4 is found by "4". Branch 2 has no resources entry at all, which is
  // allowed.
  ASSERT_TRUE(data.load(document(R"({
    "companies": [{"id": 1, "branches": [
      {"id": "b1", "name": "One", "resources": {"tables": [{"id": 4, "name": "T4"}, {"id": "x", "name": "TX"}]}},
      {"id": 2}]}]})"),
                        &error))
      << error.toStdString();
  EXPECT_EQ(data.resourceNames(QStringLiteral("1"), QStringLiteral("b1")), QStringList{QStringLiteral("tables")});
  EXPECT_FALSE(data.branch(QStringLiteral("1"), QStringLiteral("b1"))->contains("resources"));
  ASSERT_NE(data.findRecord(QStringLiteral("1"), QStringLiteral("b1"), QStringLiteral("tables"), QStringLiteral("4")),
            nullptr);
  EXPECT_EQ((*data.findRecord(QStringLiteral("1"), QStringLiteral("b1"), QStringLiteral("tables"),
                              QStringLiteral("x")))["name"],
            "TX");
  // An unknown branch gives a null record here, unlike records(), which throws for a company it
  // does not know.
  EXPECT_EQ(data.findRecord(QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("tables"), QStringLiteral("4")),
            nullptr);

  // A resource another branch never had starts empty, and each branch keeps its own.
  Json& other = data.records(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("tables"));
  // Asking for the list created it. The reference refers to the stored list itself, so the push
  // below must show up in the next lookup: branch 2 then has one table and b1 still has two.
  EXPECT_TRUE(other.is_array() && other.empty());
  other.push_back(Json{{"id", 1}});
  EXPECT_EQ(data.records(QStringLiteral("1"), QStringLiteral("b1"), QStringLiteral("tables")).size(), 2u);
  EXPECT_EQ(data.records(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("tables")).size(), 1u);
  EXPECT_THROW(data.records(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("tables")), std::out_of_range);
}

TEST(DataStoreTest, BadDataIsRefusedWithTheEntryNamedAndNothingChanges) {
  const std::string hash = PasswordHash::create(QStringLiteral("pw"), 10).encoded().toStdString();
  struct Case {
    std::string json;
    const char* expectedInError;
  };
  // The expected texts give the position of the bad entry, such as users[1] for the second user.
  // Ids are compared as text, so 1 and "1" clash, and emails without regard to case, so "a@b" and
  // "A@B" clash. A fractional id such as 2.5 counts as missing.
  const std::vector<Case> cases{
      {R"([])", "not a JSON object"},
      {R"({"users": {}})", "users is not a list"},
      {R"({"users": [{"id": 1, "email": "a@b", "password": "pw"}]})", "never a password"},
      {R"({"users": [{"email": "a@b", "password_hash": ")" + hash + R"("}]})", "users[0]: missing id"},
      {R"({"users": [{"id": 1, "password_hash": ")" + hash + R"("}]})", "users[0]: missing email"},
      {R"({"users": [{"id": 1, "email": "a@b", "password_hash": "plain"}]})", "malformed password_hash"},
      {R"({"users": [{"id": 1, "email": "a@b", "password_hash": ")" + hash + R"("},
                     {"id": 2, "email": "A@B", "password_hash": ")" + hash + R"("}]})",
       "users[1]: id or email used twice"},
      {R"({"companies": [{"id": 1}, {"id": "1"}]})", "companies[1]: id used twice"},
      {R"({"companies": [{"name": "x"}]})", "companies[0]: missing id"},
      {R"({"companies": [{"id": 1, "branches": [{"id": 1, "resources": {"products": {}}}]}]})",
       "companies[0].branches[0]: resource \"products\" is not a list"},
      {R"({"companies": [{"id": 1, "branches": [{"id": 2.5}]}]})", "companies[0].branches[0]: missing id"},
  };
  // A good load comes first, so that the cases can show a refused load leaves the earlier data in
  // place. The error pointer may be null.
  DataStore data;
  ASSERT_TRUE(data.load(document(R"({"companies": [{"id": 1, "branches": [{"id": 1}]}]})"), nullptr));
  for (const Case& c : cases) {
    QString error;
    EXPECT_FALSE(data.load(document(c.json), &error)) << c.json;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.expectedInError))) << error.toStdString();
    // A load that replaced the data before checking all of it would lose this branch.
    EXPECT_TRUE(data.hasBranch(QStringLiteral("1"), QStringLiteral("1"))) << c.json;
  }
}

TEST(DataStoreTest, UnreadableFileIsReported) {
  QTemporaryDir dir;
  // Two ways to fail: a file cut off in the middle of its JSON, and one that was never written.
  // Both errors must name the path.
  const QString broken = dir.filePath(QStringLiteral("broken.json"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"users\": [");
  file.close();
  for (const QString& path : {broken, dir.filePath(QStringLiteral("missing.json"))}) {
    QString error;
    DataStore data;
    EXPECT_FALSE(data.loadFile(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();

    LocalBackend backend(path);
    // start() returns the port it serves on, so 0 means it did not start. Data that can't be read
    // surfaces here, with the reason in errorString(), and not as an exception from the
    // constructor.
    EXPECT_EQ(backend.start(0), 0);
    EXPECT_FALSE(backend.errorString().isEmpty());
  }
}

TEST(DataStoreTest, AddedUserSignsInButNeverTwice) {
  DataStore data;
  const BackendUser& user = data.addUser({{"id", 7}, {"email", "new@orvo.test"}, {"company_ids", {1}}},
                                         QStringLiteral("secret"), 10);
  EXPECT_EQ(user.id, QStringLiteral("7"));
  // Compares addresses: signing in returns the very user that addUser() stored, not a copy.
  EXPECT_EQ(data.authenticate(QStringLiteral("new@orvo.test"), QStringLiteral("secret")), &user);
  // Three refusals: an id already taken, an email that differs from a stored one just by case, and
  // a missing id.
  EXPECT_THROW(data.addUser({{"id", 7}, {"email", "other@orvo.test"}}, QStringLiteral("x"), 10), std::invalid_argument);
  EXPECT_THROW(data.addUser({{"id", 8}, {"email", "NEW@orvo.test"}}, QStringLiteral("x"), 10), std::invalid_argument);
  EXPECT_THROW(data.addUser({{"email", "third@orvo.test"}}, QStringLiteral("x"), 10), std::invalid_argument);
}

TEST(CatalogueGeneratorTest, IsDeterministicWithValidBarcodes) {
  const Json first = generateCatalogue(2000);
  // Two separate runs must give equal output, so tests can rely on fixed names, prices and
  // barcodes.
  EXPECT_EQ(first, generateCatalogue(2000));
  ASSERT_EQ(first.size(), 2000u);
  EXPECT_EQ(first[0]["id"], 1);
  EXPECT_EQ(first[0]["name_en"], "Product 00001");
  EXPECT_EQ(first[0]["name_ar"], "منتج 00001");
  // The last digit is the EAN-13 check digit. For 620000000001 the weights 1 and 3 alternate from
  // the left: 6×1 + 2×3 + 1×3 = 15, and 5 more reaches the next multiple of ten, 20.
  EXPECT_EQ(first[0]["barcode"], "6200000000015");

  std::set<std::string> barcodes;
  for (const Json& product : first) {
    const std::string barcode = product["barcode"].get<std::string>();
    ASSERT_EQ(barcode.size(), 13u);
    EXPECT_EQ(ean13CheckDigit(QByteArray::fromStdString(barcode.substr(0, 12))), barcode[12] - '0') << barcode;
    barcodes.insert(barcode);
    const double price = product["price"].get<double>();
    EXPECT_GE(price, 1.0);
    EXPECT_LE(price, 99.99);
  }
  // A set drops duplicates, so equal sizes mean that no barcode occurs twice.
  EXPECT_EQ(barcodes.size(), first.size());
}

TEST(CatalogueGeneratorTest, ReplacesTheBranchProducts) {
  LocalBackend backend;
  backend.generateCatalogue(QStringLiteral("1"), QStringLiteral("1"), 50);
  // Had the second run appended, the branch would hold 80 products; 30 shows that the first 50
  // were replaced.
  backend.generateCatalogue(QStringLiteral("1"), QStringLiteral("1"), 30);
  EXPECT_EQ(backend.data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("products")).size(), 30u);
  EXPECT_THROW(backend.generateCatalogue(QStringLiteral("1"), QStringLiteral("404"), 1), std::out_of_range);
}

}  // namespace
}  // namespace orvo::backend

namespace orvo::backend {
namespace {

TEST(PageWindowTest, APagePastTheLastOneIsEmptyHoweverLarge) {
  // Five items at two per page make three pages, so 4 is the first page past the end. The largest
  // page numbers would overflow a plain (page - 1) * 2, and must still give the empty window from
  // 5 to 5.
  for (const qint64 page : {qint64{4}, qint64{1} << 40, std::numeric_limits<qint64>::max()}) {
    const PageWindow window = PageWindow::of(5, page, 2);
    EXPECT_EQ(window.begin, 5u) << page;
    EXPECT_EQ(window.end, 5u) << page;
    EXPECT_EQ(window.lastPage, 3) << page;
  }
  const PageWindow second = PageWindow::of(5, 2, 2);
  // Page 2 skips two items and covers indexes 2 and 3; end is one past the last.
  EXPECT_EQ(second.begin, 2u);
  EXPECT_EQ(second.end, 4u);
}

}  // namespace
}  // namespace orvo::backend
