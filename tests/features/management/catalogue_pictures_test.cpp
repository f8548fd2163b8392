// Pictures of the catalogue pages for a person to look at, in both languages, at a desktop and at a phone
// width: the products page with its connection dot, the product editor's picture and price tabs, the add-on
// groups page and editor, the price lists and the stock page. Nothing is asserted about pixels.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "features/management/providers/mgmt_addon_groups_provider.h"
#include "features/management/widgets/addons/management_addons_view.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "features/management/widgets/stock/management_stock_view.h"
#include "features/pos/widgets/product_image_cache.h"
#include "section_page_fixture.h"

namespace orvo::test {
namespace {

// Opens each catalogue page in a window of its own for every combination of language and width,
// brings it into the state worth seeing and saves a picture. Pages load asynchronously, so each
// picture is taken after a wait for the content it should show. The window is dropped at the end
// of each pass, while the container and its loaded data carry on to the next. State changed in the
// container must therefore be put back before the pass ends.
class CataloguePicturesTest : public ManagementSectionFixture {
protected:
  // The extra arguments go between the container and the parent widget. They are captured by
  // reference and forwarded, so the factory has to run once, before this call returns. It reads
  // screen_ when it runs, not when it is made.
  template <typename Page, typename... Args>
  Page* openPage(const QString& language, QSize size, Args&&... args) {
    return show<Page>([&] { return new Page(container(), std::forward<Args>(args)..., screen_); }, language, false,
                      size);
  }
  struct Look {
    QString language;
    QSize size;
    // Language and width give names such as en_1280 and ar_420, which keeps the four pictures of
    // one page apart.
    QString name() const { return language + QLatin1Char('_') + QString::number(size.width()); }
  };
  static std::vector<Look> looks() {
    return {{QStringLiteral("en"), {1280, 800}}, {QStringLiteral("ar"), {1280, 800}},
            {QStringLiteral("en"), {420, 800}},  {QStringLiteral("ar"), {420, 800}}};
  }
};

TEST_F(CataloguePicturesTest, ProductsPageAndEditor) {
  // Set on the back end's record before signing in, so that the catalogue loaded afterwards
  // already names the image.
  for (backend::Json& p : records("products")) {
    if (p.value("product_name", std::string()) == "Fattoush") p["image"] = "products/gen-fattoush.png";
  }
  signInWithCatalogue();
  for (const Look& look : looks()) {
    // Emptied for each look, so every pass has to load the picture again instead of showing the
    // one kept from the pass before.
    ProductImageCache::instance().clear();
    auto* page = openPage<ManagementProductsView>(look.language, look.size, false);
    ORVO_WAIT_TRUE(!page->listedProducts().isEmpty());
    saveWindowPicture(QStringLiteral("catalogue/shots/products_") + look.name());
    // The editor opens for the selected product, so the selection has to come first.
    for (const MgmtProduct& p : page->listedProducts()) {
      if (p.name == QStringLiteral("Fattoush")) page->selectProduct(p.code);
    }
    page->openEditProduct();
    NewProductPanel* panel = page->productPanel();
    ASSERT_NE(panel, nullptr);
    // The tabs are used only once the product has loaded.
    ORVO_WAIT_TRUE(!panel->isLoading());
    panel->selectTab(3);
    // Without this wait the picture could be taken before the image has arrived.
    ORVO_WAIT_TRUE(panel->showsImage());
    saveWindowPicture(QStringLiteral("catalogue/shots/product_picture_") + look.name());
    panel->selectTab(1);
    // Far above the largest amount the inputs accept, 999999999.99, so the picture shows the price
    // tab with a refused amount.
    panel->priceEdit()->setText(QStringLiteral("99999999999999999999"));
    saveWindowPicture(QStringLiteral("catalogue/shots/product_price_too_large_") + look.name());
    window_.reset();
  }
}

TEST_F(CataloguePicturesTest, AddonGroupsPageAndEditor) {
  signInWithCatalogue();
  for (const Look& look : looks()) {
    auto* page = openPage<ManagementAddonsView>(look.language, look.size);
    ORVO_WAIT_TRUE(!page->groups().isEmpty());
    // Shows the list with a search in effect; the query is cleared again before the editor opens.
    page->setQuery(QStringLiteral("a"));
    saveWindowPicture(QStringLiteral("catalogue/shots/addons_") + look.name());
    page->setQuery(QString());
    page->openNewGroup();
    page->panel()->nameEdit()->setText(QStringLiteral("Sizes"));
    // A new group opens with one option row ready, so row 0 can be filled without adding it.
    page->panel()->optionRowName(0)->setText(QStringLiteral("كبير"));
    page->panel()->optionRowNameEn(0)->setText(QStringLiteral("Large"));
    page->panel()->addOptionRow(QStringLiteral("صغير"), QStringLiteral("99999999999"), std::nullopt,
                                QStringLiteral("Small"));
    saveWindowPicture(QStringLiteral("catalogue/shots/addon_editor_") + look.name());
    page->closePanels();
    // Empties the provider's state without deleting a group from the back end. The sync that ends
    // the pass loads the groups again, since the next look waits for a list that is not empty.
    container().notifier(mgmtAddonGroupsProvider).setState(AsyncValue<QList<AddonGroup>>::data({}));
    ORVO_WAIT_TRUE(page->emptyLabel()->isVisible());
    saveWindowPicture(QStringLiteral("catalogue/shots/addons_empty_") + look.name());
    window_.reset();
    (void)runTask(container().notifier(mgmtAddonGroupsProvider).syncWithCloud());
  }
}

TEST_F(CataloguePicturesTest, PriceListsAndStock) {
  for (const Look& look : looks()) {
    auto* prices = openPage<ManagementPriceListsView>(look.language, look.size);
    ORVO_WAIT_TRUE(prices->body()->showsContent());
    saveWindowPicture(QStringLiteral("catalogue/shots/price_lists_") + look.name());
    // The first page's window goes before the stock page opens, because both use the same window_
    // and screen_ members.
    window_.reset();
    auto* stock = openPage<ManagementStockView>(look.language, look.size);
    ORVO_WAIT_TRUE(stock->body()->showsContent());
    saveWindowPicture(QStringLiteral("catalogue/shots/stock_") + look.name());
    window_.reset();
  }
}

}  // namespace
}  // namespace orvo::test
