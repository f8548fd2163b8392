// The toolbar's cash drawer follows the access that lets a user sell: a user who may not sell is not
// offered the drawer and a request for it opens nothing; a user who may sell opens it.
#include <gtest/gtest.h>

#include "backend/data/data_store.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/widgets/pos_top_toolbar.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

struct DrawerAccessCase {
  const char* name;
  std::vector<const char*> keys;
  bool opens;
};

class CashDrawerAccess : public test::SellingScreenHarness, public ::testing::WithParamInterface<DrawerAccessCase> {};

TEST_P(CashDrawerAccess, TheDrawerOpensOnlyForAUserWhoMaySell) {
  const DrawerAccessCase c = GetParam();
  // The demo cashier's access in the demo branch becomes exactly these keys.
  auto& users = backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("branch_users"));
  for (auto& user : users) {
    user["authorization"]["mode"] = "direct";
    user["authorization"]["permission_keys"] = std::vector<std::string>(c.keys.begin(), c.keys.end());
  }
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() ==
                             static_cast<qsizetype>(c.keys.size()),
                     60000);
  PosTileButton* drawer = pos->toolbar()->cell(QStringLiteral("cash_drawer"));
  ORVO_WAIT_EQ(drawer->isVisibleTo(pos->toolbar()), c.opens);
  receiptPrinter_.clearJobs();

  if (c.opens) {
    ASSERT_TRUE(test::clickWhenReady(drawer));
    ORVO_WAIT_EQ(receiptPrinter_.jobs().size(), 1);
    ORVO_WAIT_EQ(toastText(), orvo::tr(QStringLiteral("pos.cart.cash_drawer_signal_sent")));
  } else {
    // Asked for all the same (a tap that was under way as the button went): nothing reaches the printer.
    Q_EMIT pos->toolbar()->cashDrawerRequested();
    ASSERT_TRUE(test::runUntilIdle());
    EXPECT_TRUE(receiptPrinter_.jobs().isEmpty());
    EXPECT_EQ(receiptPrinter_.openConnections(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, CashDrawerAccess,
                         ::testing::Values(DrawerAccessCase{"products_only", {"view.products"}, false},
                                           DrawerAccessCase{"invoices_only", {"view.invoice", "share.invoice"}, false},
                                           DrawerAccessCase{"sells", {"create.pos.invoice"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
