// Permission keys: normalising, comparing, extracting from records and reading the catalogue.
#include <gtest/gtest.h>

#include <optional>

#include "core/auth/permission_keys_parser.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

// Checks how permission keys are brought to one spelling, gathered from loosely shaped JSON and
// turned into catalogue entries. Tables pair an input with the exact result, and the order inside
// a result is part of what is checked. Normalising comes first because the set, extraction and
// catalogue tests all expect its spelling, such as "view.invoice" for "VIEW_INVOICE". Optional
// texts keep an absent value apart from an empty one.
std::optional<QString> text(const char* value) { return QString::fromUtf8(value); }

// Keys are trimmed and lower-cased, and underscores become dots only when the key holds no dot
// yet: "Manage_Users" gives "manage.users", but "pos_invoice.create" stays whole. A blank key
// gives no value, not an empty one.
TEST(PermissionKeysParserTest, Normalize) {
  const struct {
    std::optional<QString> in;
    std::optional<QString> out;
  } cases[] = {
      {text("Manage_Users"), text("manage.users")},
      {text("  view_invoice "), text("view.invoice")},
      {text("VIEW_INVOICE"), text("view.invoice")},
      {text("create.credit-note"), text("create.credit-note")},
      {text("pos_invoice.create"), text("pos_invoice.create")},  // holds a ".": underscores stay
      {text("   "), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PermissionKeysParser::normalize(c.in), c.out);
}

TEST(PermissionKeysParserTest, SetsCompareByNormalisedKey) {
  EXPECT_TRUE(PermissionKeysParser::setContains({QStringLiteral("VIEW.INVOICE")}, QStringLiteral("view_invoice")));
  // A blank key has no normal form, so no set contains it.
  EXPECT_FALSE(PermissionKeysParser::setContains({QStringLiteral("view.invoice")}, QStringLiteral("  ")));
  // The order of first appearance is kept: "B_KEY" gives "b.key" first, then "a.key", and the
  // later spellings of both and the blank are dropped.
  EXPECT_EQ(PermissionKeysParser::normalizeSet({"B_KEY", "a.key", "b.key", " ", "A.KEY"}),
            (QStringList{"b.key", "a.key"}));
  // Keys the catalogue knows come first and unknown ones follow, so "custom.key" moves behind
  // "view.invoice" although it was given first.
  EXPECT_EQ(PermissionKeysParser::withCatalogKeys({"custom.key", "VIEW_INVOICE", "view.invoice"},
                                                  PermissionKeysParser::knownCatalog()),
            (QStringList{"view.invoice", "custom.key"}));
}

// Results come back normalised and sorted, whatever order the record has. Relationships are read
// whatever their name, so the company's numeric id 5 turns up as the key "5", while a bare number
// in a permission list, like the 4, is dropped.
TEST(PermissionKeysParserTest, ExtractKeysLooksInListsFlagsRelationshipsAndNestedObjects) {
  const struct {
    const char* name;
    const char* record;
    // Chooses the call: true passes the record as an additional source beside an empty object,
    // false passes it as the record itself. Relationships are found only the first way.
    bool recordAsExtraSource;
    QStringList keys;
  } cases[] = {
      {"relationships of a JSON:API role",
       R"({"id": 1, "type": "roles", "relationships": {
            "permissions": {"data": [{"type": "permissions", "id": "view.invoice"}, {"type": "permissions", "id": "manage.users"}]},
            "company": {"data": {"type": "companies", "id": 5}}}})",
       true, {"5", "manage.users", "view.invoice"}},
      {"relationships are not read without the record as a source",
       R"({"relationships": {"permissions": {"data": [{"id": "view.invoice"}]}}})", false, {}},
      {"a relationship entry prefers its id over its key",
       R"({"relationships": {"p": {"data": [{"id": "a.one", "key": "b.two"}, {"slug": "c.three"}, {"type": "x"}]}}})",
       true, {"a.one", "c.three"}},
      {"a list entry prefers its slug over its id",
       R"({"permissions": [{"slug": "view.products", "id": 9}, "VIEW_INVOICE", 4, {"name": "view.customers"}]})",
       false, {"view.customers", "view.invoice", "view.products"}},
      {"flags and authorization lists",
       R"({"permission_keys": {"manage.roles": true, "manage.users": false},
           "authorization": {"permissionKeys": ["share_invoice"]}})",
       false, {"manage.roles", "share.invoice"}},
      {"attributes, nested user and role of a source",
       R"({"attributes": {"granted_permissions": ["view.products"]},
           "user": {"attributes": {"permissions": ["create.customers"]}},
           "role": {"permission_keys": ["view.categories"]}})",
       true, {"create.customers", "view.categories", "view.products"}},
  };
  for (const auto& c : cases) {
    const Json record = Json::parse(c.record);
    const QStringList keys = c.recordAsExtraSource ? PermissionKeysParser::extractKeys(Json::object(), {record})
                                                   : PermissionKeysParser::extractKeys(record);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

struct CatalogEntry {
  const char* key;
  const char* label;
  std::optional<QString> group;
};

// `name` is added to each message because one helper serves many cases, and without it a failure
// would not tell which body was read.
void expectCatalog(const QList<BranchPermission>& actual, const std::vector<CatalogEntry>& expected,
                   const char* name) {
  // Must be fatal: the loop indexes `actual` by the length of `expected`. It leaves only this
  // helper, so the remaining cases still run. The cast avoids comparing Qt's signed size with an
  // unsigned one.
  ASSERT_EQ(actual.size(), static_cast<qsizetype>(expected.size())) << name;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].key, QString::fromUtf8(expected[i].key)) << name;
    EXPECT_EQ(actual[i].label, QString::fromUtf8(expected[i].label)) << name;
    EXPECT_EQ(actual[i].group, expected[i].group) << name;
  }
}

// Entries are expected in alphabetical order, not in the body's. Labels depend on the shape: a
// record without one shows its key in the case it was sent, "MANAGE.USERS"; a bare key or a flag
// gets a title, "Manage Users"; a text value in a group is itself the label.
TEST(PermissionKeysParserTest, ParseCatalogReadsListsGroupsAndFallsBackToTheBuiltInKeys) {
  const struct {
    const char* name;
    const char* body;
    std::vector<CatalogEntry> entries;
  } cases[] = {
      {"a list of records",
       R"({"data": [{"key": "view.invoice", "label": "View invoices", "group": "Invoices"},
                    {"permission_key": "MANAGE_USERS"}]})",
       {{"manage.users", "MANAGE.USERS", std::nullopt}, {"view.invoice", "View invoices", text("Invoices")}}},
      {"a grouped object",
       R"({"data": {"Invoices": ["view.invoice"], "Users": {"manage.users": true, "manage_roles": "Manage roles"}}})",
       {{"manage.roles", "Manage roles", text("Users")},
        {"manage.users", "Manage Users", text("Users")},
        {"view.invoice", "View Invoice", text("Invoices")}}},
      {"the first entry of a key wins",
       R"({"data": [{"key": "view.invoice", "label": "First", "group": "A"}, {"key": "VIEW_INVOICE"},
                    {"key": "view.invoice", "label": "Second", "group": "B"}]})",
       {{"view.invoice", "First", text("A")}}},
      {"flag keys without a dot are skipped", R"({"data": {"Misc": {"enabled": true, "view.products": 1}}})",
       {{"view.products", "View Products", text("Misc")}}},
      {"an empty list", R"({"data": []})", {}},
      {"an empty body", "{}", {}},
  };
  for (const auto& c : cases) expectCatalog(PermissionKeysParser::parseCatalog(Json::parse(c.body)), c.entries, c.name);

  // A list that has entries but no readable one gives the ten built-in keys. An empty list or
  // body, as in the table above, gives an empty catalogue instead.
  const QList<BranchPermission> fallback = PermissionKeysParser::parseCatalog(Json::parse(R"({"data": [1, true]})"));
  ASSERT_EQ(fallback.size(), 10);
  EXPECT_EQ(fallback.first().key, QStringLiteral("create.credit-note"));
  EXPECT_EQ(fallback.first().label, QStringLiteral("Create Credit-note"));
  // The built-in catalogue keeps an order of its own, whereas the fallback above is sorted and so
  // starts with "create.credit-note".
  EXPECT_EQ(PermissionKeysParser::knownCatalog().first().label, QStringLiteral("Create Pos Invoice"));
}

}  // namespace
}  // namespace orvo
