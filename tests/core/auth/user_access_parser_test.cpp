// The access answer read into keys, role and the allow-all flag, and the questions asked of it.
#include <gtest/gtest.h>

#include <optional>

#include "core/auth/access_rules.h"
#include "core/auth/user_access_parser.h"
#include "platform/l10n/translation_loader.h"
#include "support/qt_print.h"
#include "support/test_paths.h"

namespace orvo {
namespace {

// Checks the way from an access answer to a decision: the parser turns JSON into keys, a role and
// an allow-all flag, and the rules then answer which parts of the till that access opens. Parser
// cases start from JSON text, while rule cases mostly build the access directly, so the two can
// fail separately. Whether the access was loaded matters throughout: without it the gates stay
// shut, whatever else is set.
std::optional<QString> accessText(const char* value) { return QString::fromUtf8(value); }

// One body and everything expected from it. Role ids are compared as text although the bodies give
// them as numbers, so 3 is expected as "3".
struct ParseCase {
  const char* name;
  const char* body;
  QStringList keys;
  std::optional<QString> roleId;
  std::optional<QString> roleName;
  bool allowAll;
};

// Keys are expected in the order they are found, not sorted. Id and name of the role are settled
// separately: with "Waiter" under data and role 8 "Cashier" under access, the result is the name
// "Waiter" with the id "8".
TEST(UserAccessParserTest, ReadsKeysRoleAndAllowAllFromEveryShape) {
  // Allow-all comes from an empty body, an unrestricted role name, an admin access level or a true
  // is_admin, but not from the text "true". In an object of flags, true, 1 and "yes" grant a key
  // while false and 0 do not. A cashier role without keys leaves the flag false.
  const ParseCase cases[] = {
      {"empty body: full access", "{}", {}, std::nullopt, std::nullopt, true},
      {"role object and keys under data",
       R"({"data": {"role": {"id": 3, "name": "Cashier"}, "permissions": ["VIEW_INVOICE", " create.pos.invoice "]}})",
       {"view.invoice", "create.pos.invoice"}, accessText("3"), accessText("Cashier"), false},
      {"object of flags",
       R"({"permissions": {"view.invoice": true, "manage.users": false, "view.products": 1, "share.invoice": "yes",
           "view.customers": 0}, "role_id": 2})",
       {"view.invoice", "view.products", "share.invoice"}, accessText("2"), std::nullopt, false},
      {"refused entries grant nothing; an id and a name both count",
       R"({"role_name": "Clerk", "permissions": [{"key": "manage.users", "granted": false},
           {"key": "manage.roles", "allowed": false}, {"id": 7, "name": "view.invoice"}]})",
       {"7", "view.invoice"}, std::nullopt, accessText("Clerk"), false},
      {"an unrestricted role name wins over keys",
       R"({"role": {"id": 1, "name": "  Super Admin Team "}, "permissions": ["view.invoice"]})",
       {"view.invoice"}, accessText("1"), accessText("Super Admin Team"), true},
      {"access level admin", R"({"access_level": "ADMIN", "permission_keys": ["view.invoice"], "role_id": 4})",
       {"view.invoice"}, accessText("4"), std::nullopt, true},
      {"allow_all as text does not count", R"({"allow_all": "true", "permission_keys": ["view.invoice"]})",
       {"view.invoice"}, std::nullopt, std::nullopt, false},
      {"a restricted role without keys", R"({"data": {"role": {"id": 5, "name": "Cashier"}}})", {}, accessText("5"),
       accessText("Cashier"), false},
      {"a role object without id hides role_id", R"({"role": {"name": "Cashier"}, "role_id": 9})", {}, std::nullopt,
       accessText("Cashier"), false},
      {"the first candidate naming a role wins; keys add up across candidates",
       R"({"data": {"role_name": "Waiter", "permissions": ["view.products"]},
           "access": {"role": {"id": 8, "name": "Cashier"}, "permissions": ["view.invoice"]}})",
       {"view.products", "view.invoice"}, accessText("8"), accessText("Waiter"), false},
      {"authorization objects and the role inside them",
       R"({"data": {"authorization": {"permission_keys": ["MANAGE_ROLES"], "role": {"permissions": ["manage.users"]}}},
           "authorization": {"is_admin": true}})",
       {"manage.roles", "manage.users"}, std::nullopt, std::nullopt, true},
      {"a JSON:API record is read by its attributes",
       R"({"data": {"id": 12, "type": "access", "attributes": {"granted_permissions": ["view.customers"],
           "user_type": "staff"}}})",
       {"view.customers"}, std::nullopt, accessText("staff"), false},
  };
  for (const ParseCase& c : cases) {
    const UserAccess access = UserAccessParser::parse(Json::parse(c.body));
    // Even an empty body counts as loaded; that is what sets a parsed answer apart from a
    // UserAccess nobody has filled.
    EXPECT_TRUE(access.loaded) << c.name;
    EXPECT_EQ(access.permissionKeys, c.keys) << c.name;
    EXPECT_EQ(access.roleId, c.roleId) << c.name;
    EXPECT_EQ(access.roleName, c.roleName) << c.name;
    EXPECT_EQ(access.allowAll, c.allowAll) << c.name;
  }
}

// Builds an access as if the back end had answered. The keys are stored just as given, which lets
// a test put an underscored key in front of the rules without the parser normalising it first.
UserAccess loadedWith(QStringList keys, std::optional<QString> roleName = std::nullopt, bool allowAll = false) {
  UserAccess access;
  access.permissionKeys = std::move(keys);
  access.roleId = QStringLiteral("1");
  access.roleName = std::move(roleName);
  // Without this every gate would refuse, and the cases would no longer test their keys.
  access.loaded = true;
  access.allowAll = allowAll;
  return access;
}

// The asked key is trimmed and lower-cased before it is compared, so "  View.Invoice " finds
// "view.invoice".
TEST(AccessRulesTest, CanMatchesTrimmedLowerCaseKeysAlsoWithUnderscores) {
  const UserAccess access = loadedWith({QStringLiteral("view.invoice"), QStringLiteral("create_credit_note")});
  EXPECT_TRUE(access.can(QStringLiteral("  View.Invoice ")));
  EXPECT_TRUE(access.can(QStringLiteral("create.credit.note")));  // stored with "_", asked with "."
  EXPECT_FALSE(access.can(QStringLiteral("manage.users")));
  EXPECT_FALSE(access.can(QString()));
  // An empty list asks for nothing, and nothing is not granted, not even to an access that allows
  // all.
  EXPECT_FALSE(access.canAny({}));
  EXPECT_FALSE(loadedWith({}, std::nullopt, true).canAny({}));
}

// The five flags stand in the order in which the loop below checks the gates. The rows fill them
// by position, so a new gate belongs at the same place in both.
struct GateCase {
  const char* name;
  UserAccess access;
  bool roles, users, management, salesHistory, sell;
};

// Gates overlap: the sales key also opens the sales history, and any key that opens another gate
// opens management too, as does "view.products" alone. A loaded access with no keys at all opens
// everything, but one whose only keys are unknown to the gates opens nothing.
TEST(AccessRulesTest, GatesFollowTheKeysAndDenyAnAccessThatIsNotLoaded) {
  UserAccess notLoaded;
  UserAccess notLoadedButAllowAll;  // never trusted before the back end answered
  notLoadedButAllowAll.allowAll = true;
  const GateCase cases[] = {
      {"not loaded", notLoaded, false, false, false, false, false},
      {"not loaded with allowAll", notLoadedButAllowAll, false, false, false, false, false},
      {"loaded without keys: unrestricted", loadedWith({}, QStringLiteral("Cashier")), true, true, true, true, true},
      {"allow all", loadedWith({QStringLiteral("view.products")}, std::nullopt, true), true, true, true, true, true},
      {"products only", loadedWith({QStringLiteral("view.products")}), false, false, true, false, false},
      {"invoices", loadedWith({QStringLiteral("view.invoice")}), false, false, true, true, false},
      {"underscored sales key", loadedWith({QStringLiteral("create_pos_invoice")}), false, false, true, true, true},
      {"users", loadedWith({QStringLiteral("manage.users")}), false, true, true, false, false},
      {"roles", loadedWith({QStringLiteral("manage.roles")}), true, false, true, false, false},
      {"keys no gate names", loadedWith({QStringLiteral("share.invoice"), QStringLiteral("create.credit-note")}), false,
       false, false, false, false},
  };
  for (const GateCase& c : cases) {
    EXPECT_EQ(canManageBranchRoles(c.access), c.roles) << c.name;
    EXPECT_EQ(canManageBranchUsers(c.access), c.users) << c.name;
    EXPECT_EQ(canAccessManagement(c.access), c.management) << c.name;
    EXPECT_EQ(canViewSalesHistory(c.access), c.salesHistory) << c.name;
    EXPECT_EQ(canSell(c.access), c.sell) << c.name;
  }
  EXPECT_FALSE(notLoaded.can(QStringLiteral("view.invoice")));
  // An unloaded access has no keys either, so the rule that no keys means unrestricted has to look
  // at `loaded` first.
  EXPECT_FALSE(isUnrestrictedAccess(notLoaded));
}

// Case and outer blanks do not matter, and longer names such as "Super Admin Team" count as well.
// Yet "admins", "Co-owner" and "Ownership" do not, so a plain search for "admin" or "owner" inside
// the name would be wrong. The rows expecting false at the end keep the folding of look-alike
// letters from catching ordinary names, Arabic ones included.
TEST(AccessRulesTest, UnrestrictedRoleNames) {
  const struct {
    std::optional<QString> name;
    bool unrestricted;
  } cases[] = {
      {std::nullopt, false},
      {QStringLiteral("   "), false},
      {QStringLiteral(" ADMIN "), true},
      {QStringLiteral("Owner"), true},
      {QStringLiteral("super_admin"), true},
      {QStringLiteral("SuperAdmin"), true},
      {QStringLiteral("System Administrator"), true},
      {QStringLiteral("Super Admin Team"), true},
      {QStringLiteral("admins"), false},
      {QStringLiteral("Co-owner"), false},
      {QStringLiteral("Cashier"), false},
      // Names that only look reserved read as the reserved ones, as the back end reads them.
      {QStringLiteral(u"\uA4F3wner"), true},          // Lisu O
      {QStringLiteral(u"\u13AAdmin"), true},          // Cherokee A
      {QStringLiteral(u"\u2C9Ewner"), true},          // Coptic O
      {QStringLiteral(u"\U0001F17Ewner"), true},      // negative squared O
      {QStringLiteral("0wner"), true},
      {QStringLiteral("SUPER ADM1N"), true},
      {QStringLiteral(u"Owner\u2800"), true},         // a blank braille cell after it
      {QStringLiteral(u"Own\u200Ber"), true},         // zero-width space
      {QStringLiteral(u"O\u03C9ner"), true},          // Greek small omega
      {QStringLiteral(u"\u04E8wner"), true},          // Cyrillic barred O
      {QStringLiteral(u"Own\u2028er"), true},         // a line separator inside it
      {QStringLiteral(u"Super\u2029Admin"), true},    // a paragraph separator inside it
      {QStringLiteral(u"\u041Ewner"), true},          // Cyrillic O
      {QStringLiteral(u"\u1D0F\u1D21\u0274\u1D07\u0280"), true},  // small capitals
      {QStringLiteral(u"\uFF2F\uFF37\uFF2E\uFF25\uFF32"), true},  // full-width letters
      {QStringLiteral(u"Branch Adm\u0131n\u0131strator"), true},   // dotless i
      {QStringLiteral(u"Owner\uFFFC"), true},         // an object replacement character after it: drawn as nothing
      {QStringLiteral(u"Admin\uFFFC"), true},
      {QStringLiteral(u"Own\u0454r"), true},          // Ukrainian ie
      {QStringLiteral(u"\u25CBwner"), true},          // white circle
      {QStringLiteral(u"\u2B55wner"), true},          // heavy large circle
      {QStringLiteral(u"\uA669wner"), true},          // Cyrillic monocular o
      {QStringLiteral(u"\uA668WNER"), true},          // Cyrillic capital monocular O
      {QStringLiteral(u"\u200B\u2800"), false},       // nothing to read
      {QStringLiteral("Ownership"), false},
      {QStringLiteral("Admiral"), false},
      {QStringLiteral(u"\u0645\u062F\u064A\u0631 \u0627\u0644\u0641\u0631\u0639"), false},  // Arabic
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isUnrestrictedRoleName(c.name), c.unrestricted) << c.name.value_or(QStringLiteral("<none>")).toStdString();
  }
}

// Each line describes a different state, and the order of the questions shows: not loaded comes
// first, then allow-all, then no keys, and only then the list of keys.
TEST(AccessRulesTest, DescribesTheAccessInOneLine) {
  // The loader is one shared instance, so the test loads the texts and picks English itself and
  // does not rely on what another test left set.
  TranslationLoader::instance().load(test::sourcePath(QStringLiteral("assets")));
  TranslationLoader::instance().setLanguage(TranslationLoader::kEnglish);
  EXPECT_EQ(describeUserAccess(UserAccess{}), QStringLiteral("Access not loaded (nothing is allowed until it loads)."));
  // An empty answer sets allow-all and reads as admin access. The next check has no keys and no
  // such flag, which also means full access but is worded differently.
  EXPECT_EQ(describeUserAccess(UserAccessParser::parse(Json::object())),
            QStringLiteral("Full access (admin / unrestricted)."));
  EXPECT_EQ(describeUserAccess(loadedWith({}, QStringLiteral("Cashier"))),
            QStringLiteral("Full access (no branch restrictions)."));
  // The role name is trimmed and the keys are sorted for display: "view.invoice" is given first
  // but printed second.
  EXPECT_EQ(describeUserAccess(
                loadedWith({QStringLiteral("view.invoice"), QStringLiteral("create.pos.invoice")}, QStringLiteral(" Cashier "))),
            QStringLiteral("Role: Cashier. 2 permission(s): create.pos.invoice, view.invoice"));
  // Without a role name the "Role:" part is left out, although the access still has the role id
  // "1".
  EXPECT_EQ(describeUserAccess(loadedWith({QStringLiteral("view.invoice")})),
            QStringLiteral("1 permission(s): view.invoice"));
}

}  // namespace
}  // namespace orvo
