// Names the back office writes to the catalogue are stored without control characters and without the
// bidirectional override characters that would turn the text around them wherever the name is shown.
#include <gtest/gtest.h>

#include <QString>

#include "backend/data/data_store.h"
#include "http_test_client.h"
#include "support/local_backend_fixture.h"

namespace orvo::test {
namespace {

using backend::Json;

// U+202E (right-to-left override), U+2066 (left-to-right isolate), U+2069 (pop isolate), U+202A
// (left-to-right embedding), U+202C (pop directional formatting) and BEL around and inside a name.
const std::string kDressed = "\u202E\u2066Garlic\u202A sauce\a\u202C\u2069";

class CatalogueNamesTest : public LocalBackendFixture {
protected:
  // A write as the demo restaurant's owner (company 1, branch 1); the answer.
  HttpResult write(const char* path, const Json& body) {
    const QByteArray bearer = "Bearer " + backend().issueToken(QStringLiteral("1")).toLatin1();
    return call(manager_, "POST", QUrl(apiBase() + QStringLiteral("/companies/1/branches/1") + QLatin1String(path)),
                QByteArray::fromStdString(body.dump()), {{"Authorization", bearer}, {"Content-Type", "application/json"}});
  }
  Json& records(const char* resource) {
    return backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QLatin1String(resource));
  }

  QNetworkAccessManager manager_;
};

TEST_F(CatalogueNamesTest, NamesAreStoredWithoutControlAndOverrideCharacters) {
  struct Case {
    const char* what;
    const char* path;
    Json body;
    const char* resource;
    std::vector<Json::json_pointer> names;  // in the stored record
  };
  const Case cases[] = {
      {"product group", "/categories", {{"name", kDressed}}, "categories", {Json::json_pointer("/name")}},
      {"product",
       "/products",
       {{"product_name", kDressed}, {"name_en", kDressed}, {"price", 12}},
       "products",
       {Json::json_pointer("/product_name"), Json::json_pointer("/name"), Json::json_pointer("/name_en")}},
      {"add-on group and its option",
       "/addon-groups",
       {{"name", kDressed}, {"name_en", kDressed}, {"options", {{{"name", kDressed}, {"name_en", kDressed}, {"price", 2}}}}},
       "addon_groups",
       {Json::json_pointer("/name"), Json::json_pointer("/name_en"), Json::json_pointer("/options/0/name"),
        Json::json_pointer("/options/0/name_en")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpResult result = write(c.path, c.body);
    ASSERT_EQ(result.status, 201) << result.body.constData();
    const Json stored = records(c.resource).back();
    for (const Json::json_pointer& name : c.names) EXPECT_EQ(stored.value(name, Json()), "Garlic sauce") << name.to_string();
  }
}

TEST_F(CatalogueNamesTest, ANameOfOnlyOverrideCharactersIsBlank) {
  const std::string invisible = "\u202E\u2066\u2069";
  struct Case {
    const char* path;
    Json body;
  };
  const Case cases[] = {
      {"/categories", {{"name", invisible}}},
      {"/products", {{"product_name", invisible}, {"price", 12}}},
      {"/addon-groups", {{"name", invisible}}},
      {"/addon-groups", {{"name", "Sauces"}, {"options", {{{"name", invisible}, {"price", 2}}}}}},
  };
  for (const Case& c : cases) {
    const HttpResult result = write(c.path, c.body);
    EXPECT_EQ(result.status, 422) << c.path << ' ' << result.body.constData();
  }
}

}  // namespace
}  // namespace orvo::test
