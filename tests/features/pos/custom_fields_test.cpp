// The sale's custom fields and SMS choice: the branch's active fields, the values entered for the sale and
// the "custom_fields" entries they give the invoice.
#include <gtest/gtest.h>

#include <QStringList>

#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_scope_invalidation.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

class CustomFieldsTest : public SellingFixture {
public:
  PosCustomFieldValuesNotifier& values() { return container().notifier(posCustomFieldValuesProvider); }
};

// Gate has a null disabled_at and is_active false, and it must still be left out, so a null
// disabled_at alone does not make a field active.
TEST_F(CustomFieldsTest, OnlyTheBranchsActiveFieldsAreOffered) {
  signIn();
  // A field the back office marked inactive without disabling it.
  records("custom_fields").push_back({{"id", 9}, {"name", "Gate"}, {"type", "text"}, {"options", backend::Json::array()},
                                      {"disabled_at", nullptr}, {"is_active", false}});
  QStringList names;
  for (const CustomField& field : runTask(container().future(posCustomFieldsProvider))) names << field.name;
  EXPECT_EQ(names, (QStringList{"Car plate", "Delivery zone", "Table note"}));
  const auto asked = requestsTo(branchPath("custom-fields"));
  ASSERT_EQ(asked.size(), 1u);
  // The query is compared as a whole, so it carries no filter for active fields beside the page
  // size.
  EXPECT_EQ(asked[0].rawQuery, QByteArray("per_page=300"));
}

TEST_F(CustomFieldsTest, SignedOutThereAreNoFieldsAndNoRequest) {
  EXPECT_TRUE(runTask(container().future(posCustomFieldsProvider)).isEmpty());
  // The list of all requests is checked, not just those to custom-fields: without a sign-in the
  // provider answers with an empty list by itself.
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CustomFieldsTest, TheValuesBecomeTheInvoicesCustomFields) {
  struct Case {
    const char* name;
    PosCustomFieldValues values;
    const char* payload;
  };
  // Ids and texts are pairs in a list, so order and repeated ids reach toInvoicePayload as
  // entered. In the first case id 3 loses its outer spaces, id 0 is dropped for its id and id 5
  // for its blank text. With 4:x, 1:y, 4:z the id 4 stays first and takes z.
  const Case cases[] = {
      {"trimmed texts of fields above 0",
       {{3, QStringLiteral("  KSA 1234 ")}, {0, QStringLiteral("lost")}, {5, QStringLiteral("   ")}},
       R"([{"id":3,"value":"KSA 1234"}])"},
      {"in the order entered", {{7, QStringLiteral("b")}, {2, QStringLiteral("a")}},
       R"([{"id":7,"value":"b"},{"id":2,"value":"a"}])"},
      {"an id given twice keeps its place and its last text",
       {{4, QStringLiteral("x")}, {1, QStringLiteral("y")}, {4, QStringLiteral("z")}},
       R"([{"id":4,"value":"z"},{"id":1,"value":"y"}])"},
      {"no values", {}, "[]"},
      {"a negative id", {{-2, QStringLiteral("x")}}, "[]"},
  };
  for (const Case& c : cases) {
    // Replaces the whole set, so no values of the previous case are left over.
    values().replaceAll(c.values);
    EXPECT_EQ(values().toInvoicePayload().dump(), c.payload) << c.name;
  }
  // The stored values are a copy of what was given.
  PosCustomFieldValues given{{1, QStringLiteral("window")}};
  values().replaceAll(given);
  given[0].second = QStringLiteral("door");
  EXPECT_EQ(container().read(posCustomFieldValuesProvider).at(0).second, QStringLiteral("window"));
  values().clear();
  EXPECT_TRUE(container().read(posCustomFieldValuesProvider).empty());
}

TEST_F(CustomFieldsTest, TheSmsChoiceOutlivesATenantResetButNotAnEmptiedCart) {
  signIn();
  container().notifier(sendInvoiceSmsOnCheckoutProvider).setState(true);
  values().replaceAll({{1, QStringLiteral("x")}});
  // The tenant reset drops the field values but must leave the SMS choice; voiding the order is
  // what clears it. The test adds no line to the cart, so the clearing does not depend on lines
  // being removed.
  invalidateTenantScopedProviders(container());
  EXPECT_TRUE(container().read(sendInvoiceSmsOnCheckoutProvider));
  EXPECT_TRUE(container().read(posCustomFieldValuesProvider).empty());
  container().notifier(cartProvider).voidOrder();
  EXPECT_FALSE(container().read(sendInvoiceSmsOnCheckoutProvider));
}

}  // namespace
}  // namespace orvo::test
