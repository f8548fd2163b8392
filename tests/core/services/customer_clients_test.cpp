// The answer readers of the customers and custom-fields clients.
#include <gtest/gtest.h>

#include "core/services/custom_fields_api.h"
#include "core/services/customers_api.h"

namespace orvo {
namespace {

TEST(CustomersApiPaging, NextPageIsAnnounced) {
  struct Case {
    const char* body;
    int page;
    bool next;
  };
  // The position is taken from meta first; a missing or unreadable current_page ends up as the
  // page argument, so last_page "2" gives true for page 1 and false for page 2. A null
  // current_page in meta falls back to the body, where 4 of 4 means no next page. Once meta
  // exists, a last_page beside it is ignored, and then only a non-blank links.next announces
  // another page.
  const Case cases[] = {
      {R"({"meta": {"current_page": 1, "last_page": 3}})", 1, true},
      {R"({"meta": {"current_page": 3, "last_page": 3}})", 3, false},
      {R"({"meta": {"last_page": "2"}})", 1, true},
      {R"({"meta": {"last_page": "2"}})", 2, false},
      {R"({"meta": {"current_page": "x", "last_page": 2}})", 1, true},
      {R"({"meta": {"current_page": 1, "last_page": "many"}})", 1, false},
      {R"({"meta": {"current_page": null, "last_page": 4}, "current_page": 4})", 1, false},
      {R"({"current_page": 1, "last_page": 2})", 1, true},
      {R"({"meta": {"current_page": 1}, "last_page": 5})", 1, false},
      {R"({"meta": {"current_page": 1}, "last_page": 5, "links": {"next": "/customers?page=2"}})", 1, true},
      {R"({"links": {"next": "/customers?page=2"}})", 1, true},
      {R"({"links": {"next": null}})", 1, false},
      {R"({"links": {"next": "  "}})", 1, false},
      {R"({"links": "next"})", 1, false},
      {R"({})", 1, false},
      {R"([])", 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CustomersApi::hasNextPage(Json::parse(c.body), c.page), c.next) << c.body;
}

TEST(CustomersApiPaging, CustomerKeys) {
  // The same customer is filled step by step: code replaces name as the key, then id replaces
  // code. Values are trimmed, but only the name is lower-cased.
  MgmtCustomer c;
  c.name = QStringLiteral("  Sara ");
  EXPECT_EQ(CustomersApi::customerKey(c), QStringLiteral("name:sara"));
  c.code = QStringLiteral(" C-1 ");
  EXPECT_EQ(CustomersApi::customerKey(c), QStringLiteral("code:C-1"));
  c.id = QStringLiteral(" 7 ");
  EXPECT_EQ(CustomersApi::customerKey(c), QStringLiteral("id:7"));
}

TEST(CustomFieldsApiAnswers, ListIsFilteredAndSortedByEnglishLabel) {
  const QList<CustomField> fields = CustomFieldsApi::readFields(Json::parse(R"({"data": [
      {"id": 1, "name": "beta"}, {"id": 2, "name": "Alpha"}, {"name": "No id"}, {"id": "0", "name": "Zero"},
      {"type": "custom-fields", "id": "4", "attributes": {"name_ar": "عربي"}}, {"id": 5, "name": "alpha"}]})"));
  QList<qint64> ids;
  for (const CustomField& f : fields) ids.append(f.id);
  // Id 4 has no English name and sorts first; Alpha (2) and alpha (5) compare equal without case
  // and keep their order in the answer. Entries with no id or id 0 are dropped.
  EXPECT_EQ(ids, (QList<qint64>{4, 2, 5, 1}));
  EXPECT_EQ(CustomFieldsApi::readFields(Json::parse(R"([{"id": 3, "name": "Bare"}])")).size(), 1);
}

TEST(CustomFieldsApiAnswers, RecordAnswers) {
  EXPECT_EQ(CustomFieldsApi::parseRecord(Json()), CustomField{});
  // Text instead of a record yields id 0 rather than an exception.
  EXPECT_EQ(CustomFieldsApi::parseRecord(Json("created")).id, 0);
  EXPECT_EQ(CustomFieldsApi::parseRecord(Json::parse(R"({"data": {"id": 9, "name": "Zone"}})")).id, 9);
  EXPECT_EQ(CustomFieldsApi::parseRecord(Json::parse(R"({"id": 8, "type": "select"})")).type, CustomFieldType::select);
}

}  // namespace
}  // namespace orvo
