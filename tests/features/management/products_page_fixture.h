#pragma once

// The products page of the back office filling the test window against the local back end, and the
// product editor opened on it.
#include <optional>

#include "features/management/section_page_fixture.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/new_product_panel.h"

namespace orvo::test {

class ProductsPageFixture : public ManagementSectionFixture {
protected:
  // The page filling the window.
  ManagementProductsView* openPage(const QString& language = QStringLiteral("en"), QSize size = {1280, 800}) {
    return show<ManagementProductsView>(
        [this] { return new ManagementProductsView(container(), false, screen_); }, language, false, size);
  }
  // The page once it lists products.
  ManagementProductsView* openListedPage(const QString& language = QStringLiteral("en"), QSize size = {1280, 800}) {
    ManagementProductsView* page = openPage(language, size);
    [&] { ORVO_WAIT_TRUE_FOR(!page->listedProducts().isEmpty(), 60000); }();
    return page;
  }
  static std::optional<MgmtProduct> listed(ManagementProductsView* page, const QString& name) {
    for (const MgmtProduct& p : page->listedProducts()) {
      if (p.name == name) return p;
    }
    return std::nullopt;
  }
  // The editor of a new product, once its choices have loaded.
  static NewProductPanel* newProduct(ManagementProductsView* page) {
    page->openNewProduct();
    return loaded(page->productPanel());
  }
  // The editor of the listed product with that name, once it has loaded.
  static NewProductPanel* editProduct(ManagementProductsView* page, const QString& name) {
    [&] { ORVO_WAIT_TRUE(listed(page, name).has_value()); }();
    if (!listed(page, name)) return nullptr;
    page->selectProduct(listed(page, name)->code);
    page->openEditProduct();
    return loaded(page->productPanel());
  }

private:
  static NewProductPanel* loaded(NewProductPanel* panel) {
    if (panel) [&] { ORVO_WAIT_TRUE(!panel->isLoading()); }();
    return panel;
  }
};

}  // namespace orvo::test
