// The connection dot over the products and add-on groups pages' toolbars, following connectivity.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include <functional>

#include "core/providers/app_providers.h"
#include "core/services/connectivity_service.h"
#include "features/management/widgets/addons/management_addons_view.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/toolbar_connection_dot.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/system/fake_connectivity.h"
#include "support/selling_ui_fixture.h"

namespace orvo::test {
namespace {

// Drives the dot from a fake connectivity source: the test changes the network kinds, the service
// passes them on through the online provider, and the dot on the open page follows. Both pages go
// through the same checks in a left-to-right and a right-to-left language. The override has to be
// in place before the container is rebuilt, so the set-up ends with a restart. Each pass starts
// offline and goes online with the page still open.
class ConnectionDotTest : public SellingUiFixture {
protected:
  void SetUp() override {
    SellingUiFixture::SetUp();
    connectivity_ = std::make_shared<FakeConnectivity>(Connectivity::Kinds{Connectivity::Kind::none});
    extraOverrides_.push_back(
        connectivityServiceProvider.overrideWithValue(std::make_shared<ConnectivityService>(connectivity_)));
    restart();
  }
  std::shared_ptr<FakeConnectivity> connectivity_;
};

TEST_F(ConnectionDotTest, TheDotIsGreenOnlineGreyOfflineAtTheToolbarsEndCorner) {
  // The second function casts the widget made by the first without a check, so both must name the
  // same page type.
  struct Page {
    const char* what;
    std::function<QWidget*(ProviderContainer&, QWidget*)> make;
    std::function<std::pair<ToolbarConnectionDot*, QWidget*>(QWidget*)> dotAndToolbar;
  };
  const std::vector<Page> pages = {
      {"products", [](ProviderContainer& c, QWidget* parent) { return new ManagementProductsView(c, false, parent); },
       [](QWidget* w) {
         auto* page = static_cast<ManagementProductsView*>(w);
         return std::pair<ToolbarConnectionDot*, QWidget*>(page->connectionDot(), page->toolbar());
       }},
      {"add-on groups", [](ProviderContainer& c, QWidget* parent) { return new ManagementAddonsView(c, parent); },
       [](QWidget* w) {
         auto* page = static_cast<ManagementAddonsView*>(w);
         return std::pair<ToolbarConnectionDot*, QWidget*>(page->connectionDot(), page->toolbar());
       }},
  };
  signInWithCatalogue();
  for (const Page& p : pages) {
    for (const char* language : {"en", "ar"}) {
      const std::string what = std::string(p.what) + " " + language;
      // The pass before ended on wifi, so the source is set back before the new page is built.
      connectivity_->setKinds({Connectivity::Kind::none});
      openWindow(QString::fromLatin1(language));
      auto* layout = new QVBoxLayout(screen_);
      // No margins, so the page fills the screen and the toolbar has its full width.
      layout->setContentsMargins(0, 0, 0, 0);
      QWidget* page = p.make(container(), screen_);
      layout->addWidget(page);
      page->show();
      const auto [dot, toolbar] = p.dotAndToolbar(page);
      ASSERT_NE(dot, nullptr) << what;
      // Waits for the provider first and the dot second, so a timeout shows which of the two did
      // not follow.
      ORVO_WAIT_EQ(container().read(isOnlineProvider).valueOrNull(), std::optional<bool>(false));
      ORVO_WAIT_TRUE(!dot->isOnline());
      EXPECT_EQ(dot->colour(), QColor::fromRgba(0xFFB5B5B5)) << what;
      EXPECT_TRUE(dot->isVisible()) << what;
      EXPECT_EQ(dot->size(), QSize(8, 8)) << what;
      EXPECT_EQ(dot->y(), 4) << what;
      // The distance to the end edge: the left side in a right-to-left toolbar, otherwise the
      // right. QRect::right() is x + width - 1, hence the extra 1. In a toolbar 1000 wide, a dot 8
      // wide at x 984 has its right at 991, and 1000 - 991 - 1 gives 8.
      const int end = toolbar->isRightToLeft() ? dot->x() : toolbar->width() - dot->geometry().right() - 1;
      EXPECT_EQ(end, 8) << what;
      // It lies over the tools and takes none of their taps.
      EXPECT_TRUE(dot->testAttribute(Qt::WA_TransparentForMouseEvents)) << what;
      // Qt paints later siblings over earlier ones, so being the last child keeps the dot above
      // the tools.
      EXPECT_EQ(toolbar->children().last(), dot) << what;
      // The page is not rebuilt here; the same dot has to change colour.
      connectivity_->setKinds({Connectivity::Kind::wifi});
      ORVO_WAIT_TRUE(dot->isOnline());
      EXPECT_EQ(dot->colour(), QColor::fromRgba(0xFF2E7D32)) << what;
      window_.reset();
    }
  }
}

}  // namespace
}  // namespace orvo::test
