// The catalogue clients (products and categories, add-on groups, tax codes) against the local back end
// and its demo catalogue.
#include <gtest/gtest.h>

#include <algorithm>

#include "api_fixture.h"
#include "core/services/addon_groups_api.h"
#include "core/services/products_api.h"
#include "core/services/tax_codes_api.h"
#include "core/utils/money.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;

// Company 1 and branch 1 are what the login in SetUp selects, and stored() reads the back end's
// records under the same two ids, so all three have to change together.
const QString kBranch = QStringLiteral("/api/pos/v1/companies/1/branches/1");
const QString kProducts = kBranch + QStringLiteral("/products");
const QString kCategories = kBranch + QStringLiteral("/categories");
const QString kAddonGroups = kBranch + QStringLiteral("/addon-groups");
// Fault patterns in the router's syntax.
const QString kProductsRoute = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products");

// Fixture of a signed-in session shared by three clients. Clearing the tenant on session_ after
// SetUp affects them all, since they look at the session when a call is made and not when they are
// built. runTask hands back a call's result or lets its exception through, which the failure tests
// rely on.
class CatalogueClientsTest : public ApiFixture {
protected:
  // The base fixture has to be set up first: the login and the three clients below use the auth_,
  // client_ and session_ that it provides.
  void SetUp() override {
    ApiFixture::SetUp();
    runTask(auth_->login(kDemoEmail, kDemoPassword));  // selects company 1, branch 1
    // Forgets the traffic of the login, so that tests which count requests or look at the first
    // one see only what the catalogue clients sent.
    backend().clearRequests();
    products_ = std::make_unique<ProductsApi>(client_->http(), session_);
    addonGroups_ = std::make_unique<AddonGroupsApi>(client_->http(), session_);
    taxCodes_ = std::make_unique<TaxCodesApi>(client_->http(), session_);
  }

  // Narrows the back end's request log for one path to a single method. The result holds copies,
  // so it stays valid after clearRequests(). The const_cast is there only because the fixture's
  // backend() cannot be called on a const object.
  std::vector<backend::HttpRequest> requests(const QByteArray& method, const QString& path) const {
    std::vector<backend::HttpRequest> found;
    for (const backend::HttpRequest& request : requestsTo(const_cast<CatalogueClientsTest*>(this)->backend(), path)) {
      if (request.method == method) found.push_back(request);
    }
    return found;
  }

  // Returns a reference into the back end's live data, not a copy: writing through it changes what
  // later requests see. The update test uses this to put a product back as it was.
  backend::Json& stored(const char* resource) {
    return backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QLatin1String(resource));
  }

  // Null when no product has the id. The pointer leads into the live list, so look the product up
  // again after a call that may change the list instead of keeping the pointer.
  backend::Json* storedProduct(qint64 id) {
    for (backend::Json& product : stored("products")) {
      if (product["id"] == id) return &product;
    }
    return nullptr;
  }

  // Matches the English name exactly and gives the first hit, or null, which callers check with
  // ASSERT_TRUE before reading from it. The result points into the caller's list and lives no
  // longer than that list.
  const Product* byName(const std::vector<Product>& list, const QString& name) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const Product& p) { return p.nameEn == name; });
    return found == list.end() ? nullptr : &*found;
  }

  std::unique_ptr<ProductsApi> products_;
  std::unique_ptr<AddonGroupsApi> addonGroups_;
  std::unique_ptr<TaxCodesApi> taxCodes_;
};

TEST_F(CatalogueClientsTest, DemoCatalogueLoadsPageByPageWithPricesImagesAndAddons) {
  // Groups are read before products because a product names its groups only by id; byId() turns
  // the list into the lookup that fetchPosProducts uses to fill in addonGroups.
  const std::vector<AddonGroup> groups = runTask(addonGroups_->fetchAllGroups());
  const std::vector<Product> catalogue = runTask(products_->fetchPosProducts(AddonGroupsApi::byId(groups)));

  ASSERT_EQ(catalogue.size(), 40u);
  // Three pages: the first by number, the others through the answers' next links.
  const auto pages = requests("GET", kProducts);
  // Forty products would fit on one page of the 100 asked for. Three requests mean that the back
  // end serves smaller pages and that the client goes on by what the answers say, not by the size
  // it requested.
  ASSERT_EQ(pages.size(), 3u);
  // Compares the whole query in order, so it also shows that no category_id is sent when the
  // caller names no category.
  EXPECT_EQ(pages[0].queryItems(),
            (QList<std::pair<QString, QString>>{{"per_page", "100"}, {"page", "1"}, {"order_by", "order_index"}}));
  EXPECT_EQ(pages[1].queryValue(QStringLiteral("page")), QStringLiteral("2"));
  EXPECT_EQ(pages[2].queryValue(QStringLiteral("page")), QStringLiteral("3"));
  for (const auto& page : pages) EXPECT_EQ(page.header("Accept"), "application/json");

  const Product* platter = byName(catalogue, QStringLiteral("Family Shawarma Platter"));
  ASSERT_TRUE(platter);
  // The price shown includes VAT: 100.00 without tax plus 15 % gives 115.00.
  EXPECT_EQ(formatSar(platter->price), QStringLiteral("SAR 115.00"));
  EXPECT_EQ(platter->priceExclVat, 100.0);
  EXPECT_EQ(platter->vatRate, 15);
  EXPECT_EQ(platter->taxCode, QStringLiteral("S"));
  EXPECT_EQ(platter->nameAr, QStringLiteral("صحن شاورما عائلي"));
  EXPECT_EQ(platter->unit, QStringLiteral("pc"));
  EXPECT_EQ(platter->categoryId, QStringLiteral("1"));
  EXPECT_EQ(platter->imageUrl, backend().origin() + QStringLiteral("/storage/products/family-shawarma-platter.png"));
  ASSERT_EQ(platter->addonGroups.size(), 2u);
  EXPECT_EQ(platter->addonGroups[0].nameEn, QStringLiteral("Extras"));
  EXPECT_EQ(platter->addonGroups[0].options.size(), 3u);
  EXPECT_EQ(platter->addonGroups[1].nameEn, QStringLiteral("Bread"));
  EXPECT_TRUE(platter->addonGroups[1].isRequired);

  struct Price {
    const char* name;
    QString incl, excl;
    double rate;
    std::size_t packagings;
  };
  // The price without VAT is the full price divided by one plus the rate: 20.00 / 1.15 = 17.391,
  // shown as 17.39, and 5.00 / 1.15 = 4.348, shown as 4.35. At rate 0 both prices are equal.
  // Comparing formatted text keeps the digits beyond two decimals out of the test.
  const Price prices[] = {
      {"Bottled Water", QStringLiteral("SAR 1.50"), QStringLiteral("SAR 1.50"), 0, 2},
      {"Zinger Burger", QStringLiteral("SAR 20.00"), QStringLiteral("SAR 17.39"), 15, 1},
      {"Date Maamoul", QStringLiteral("SAR 5.00"), QStringLiteral("SAR 4.35"), 15, 2},
      {"Soft Drink Can", QStringLiteral("SAR 4.00"), QStringLiteral("SAR 3.48"), 15, 2},
  };
  for (const Price& p : prices) {
    const Product* product = byName(catalogue, QLatin1String(p.name));
    ASSERT_TRUE(product) << p.name;
    EXPECT_EQ(formatSar(product->price), p.incl) << p.name;
    // A product without a price before VAT would read as SAR 0.00 here and fail against the
    // expected text.
    EXPECT_EQ(formatSar(product->priceExclVat.value_or(0)), p.excl) << p.name;
    EXPECT_EQ(product->vatRate, p.rate) << p.name;
    EXPECT_EQ(product->packagings.size(), p.packagings) << p.name;
  }

  // A group that is switched off is named by the product but not offered with it.
  const Product* greek = byName(catalogue, QStringLiteral("Greek Salad"));
  ASSERT_TRUE(greek);
  // Group 5 is not in the list from fetchAllGroups(), so the lookup finds nothing for it: the id
  // stays in addonGroupIds while addonGroups remains empty.
  EXPECT_EQ(greek->addonGroupIds, std::vector<qint64>{5});
  EXPECT_TRUE(greek->addonGroups.empty());

  // The image addresses load.
  net::HttpClient images;
  // This client is created on the spot without the session, so the address has to work as it
  // stands in the product.
  const net::HttpResponse image = runTask(images.get(*platter->imageUrl));
  EXPECT_EQ(image.headers.value(QStringLiteral("Content-Type")), QStringLiteral("image/png"));
  // The PNG signature at the start of the body shows that an image came back, whatever the
  // Content-Type header claims.
  EXPECT_TRUE(image.body.startsWith("\x89PNG\r\n\x1a\n"));
}

TEST_F(CatalogueClientsTest, OneCategoryIsAskedForByItsId) {
  // The empty first argument is the add-on group lookup, which does not matter here. The back end
  // does the filtering, so the test checks both the products returned and the category_id that was
  // sent.
  const std::vector<Product> drinks = runTask(products_->fetchPosProducts({}, QStringLiteral("4")));
  EXPECT_EQ(drinks.size(), 8u);
  for (const Product& product : drinks) EXPECT_EQ(product.categoryId, QStringLiteral("4"));
  EXPECT_EQ(requests("GET", kProducts).at(0).queryValue(QStringLiteral("category_id")), QStringLiteral("4"));
}

// Answers that would keep a walk of the product list going for ever.
TEST_F(CatalogueClientsTest, ProductPagesEndWhateverTheLinksSay) {
  // Builds one page holding a single product, so the number of products loaded equals the number
  // of answers used. Without a next link, links.next is sent as null.
  const auto page = [](qint64 current, qint64 last, std::optional<QString> next, int id) {
    backend::Json links = backend::Json::object();
    links["next"] = next ? backend::Json(next->toStdString()) : backend::Json();
    return HttpResponse::json(200, backend::Json{{"data", {{{"id", id}, {"name", "Item " + std::to_string(id)}}}},
                                                 {"meta", {{"current_page", current}, {"last_page", last}}},
                                                 {"links", links}});
  };
  // A full address on the back end's own origin, the kind of next link the client does follow. The
  // cases below set it against a foreign origin and a bare path.
  const QString absolute = backend().origin() + kProducts + QStringLiteral("?page=2");
  struct Case {
    const char* name;
    std::vector<HttpResponse> answers;
    std::vector<QString> pageParams;  // "page" of each request, "link" for one that followed a next link
  };
  // In the third case both answers carry the same link to page 2: it is followed once, and when it
  // turns up again the walk stops, as the last page is given as 1. In the fourth every answer
  // claims to be page 1 of 3, so the client has to count for itself to reach pages 2 and 3 and
  // then end.
  const Case cases[] = {
      {"next link on another origin is not followed",
       {page(1, 1, dunel().origin() + kProducts + QStringLiteral("?page=2"), 1)},
       {QStringLiteral("1")}},
      {"relative next link: pages go by number",
       {page(1, 2, kProducts + QStringLiteral("?page=2"), 1), page(2, 2, std::nullopt, 2)},
       {QStringLiteral("1"), QStringLiteral("2")}},
      {"a link that comes back is not requested twice",
       {page(1, 1, absolute, 1), page(1, 1, absolute, 2)},
       {QStringLiteral("1"), QStringLiteral("2")}},
      {"pages that keep saying they are the first",
       {page(1, 3, std::nullopt, 1), page(1, 3, std::nullopt, 2), page(1, 3, std::nullopt, 3)},
       {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
      {"after links, numbers go on from the page the answer names",
       {page(1, 3, absolute, 1), page(2, 3, std::nullopt, 2), page(3, 3, std::nullopt, 3)},
       {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
  };
  for (const Case& c : cases) {
    backend().clearRequests();
    dunel().clearRequests();
    // The answers queue up and are served in this order, one for each request. A request beyond
    // them would show as an extra entry in params.
    for (const HttpResponse& answer : c.answers) backend().failNext("GET", kProductsRoute, answer);
    const std::vector<Product> products = runTask(products_->fetchPosProducts({}));
    EXPECT_EQ(products.size(), c.answers.size()) << c.name;
    std::vector<QString> params;
    for (const auto& request : requests("GET", kProducts)) {
      // A request that followed a link is listed by the page number in that link's own query, so
      // it looks the same as one made by number. A request with no page parameter is recorded as
      // empty text.
      params.push_back(request.queryValue(QStringLiteral("page")).value_or(QString()));
    }
    EXPECT_EQ(params, c.pageParams) << c.name;
    // The first case's link leads to dunel(), so a request arriving there would mean that the
    // client had left the back end's origin.
    EXPECT_TRUE(dunel().requests().empty()) << c.name;
    // Drops answers that a failing case left in the queue, which would otherwise be served to the
    // next case.
    backend().clearFaults();
  }
}

TEST_F(CatalogueClientsTest, ProductsAreFoundByIdAndByPackagingBarcode) {
  // The blanks around the barcode are trimmed before it is sent, as the query checked below shows.
  const std::optional<Product> water = runTask(products_->fetchByPackagingBarcode(QStringLiteral(" 6282000000257 ")));
  ASSERT_TRUE(water);
  EXPECT_EQ(water->nameEn, QStringLiteral("Bottled Water"));
  // The barcode belongs to the carton and not to the single bottle, so the product comes back with
  // the packaging that matched and its factor of 12.
  ASSERT_TRUE(water->matchedPackaging);
  EXPECT_EQ(water->matchedPackaging->unitName, QStringLiteral("Carton of 12"));
  EXPECT_EQ(water->matchedPackaging->conversionFactor, 12);
  const auto lookups = requests("GET", kProducts);
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].queryItems(),
            (QList<std::pair<QString, QString>>{{"packaging_barcode", "6282000000257"}, {"per_page", "10"}}));

  // An unknown barcode is an ordinary outcome and gives an empty result, not an exception.
  EXPECT_FALSE(runTask(products_->fetchByPackagingBarcode(QStringLiteral("0000000000000"))));
  backend().clearRequests();
  // Blank barcodes and ids are answered with nothing before any request is made. For an id this
  // matters because a blank one would otherwise end up in the address.
  EXPECT_FALSE(runTask(products_->fetchByPackagingBarcode(QStringLiteral("   "))));
  EXPECT_FALSE(runTask(products_->fetchPosProductById(QStringLiteral(" "), {})));
  EXPECT_TRUE(backend().requests().empty());

  const std::optional<Product> kunafa = runTask(products_->fetchPosProductById(QStringLiteral("33"), {}));
  ASSERT_TRUE(kunafa);
  EXPECT_EQ(kunafa->nameEn, QStringLiteral("Kunafa"));
  // A failed read gives nothing; the id stays one path segment.
  EXPECT_FALSE(runTask(products_->fetchPosProductById(QStringLiteral("33/../1"), {})));
  // The slashes are sent as %2F. Left as they are, "33/../1" could be resolved to the address of
  // product 1 and return the wrong product.
  EXPECT_EQ(backend().requests().back().path, kProducts + QStringLiteral("/33%2F..%2F1"));
  backend().failNext("GET", kProductsRoute + QStringLiteral("/{id}"), 500);
  // The same call as the successful one above, now answered with 500: the caller gets an empty
  // result and cannot tell it from a product that does not exist.
  EXPECT_FALSE(runTask(products_->fetchPosProductById(QStringLiteral("33"), {})));
}

TEST_F(CatalogueClientsTest, EveryCallNeedsACompanyAndBranch) {
  // The login stays in place and only the chosen company and branch are removed, so the failures
  // below come from the missing choice.
  session_->clearTenant();
  backend().clearRequests();
  const QString products = QStringLiteral("Company and branch must be selected before accessing products.");
  // Each call is wrapped in a function so that the loop can run it inside its own try block. The
  // empty drafts and made-up ids do no harm, because the company and branch are checked before
  // anything is sent.
  const std::pair<const char*, std::function<void()>> productCalls[] = {
      {"list", [&] { runTask(products_->fetchPosProducts({})); }},
      {"by id (which otherwise fails quietly)",
       [&] { runTask(products_->fetchPosProductById(QStringLiteral("1"), {})); }},
      {"by barcode", [&] { runTask(products_->fetchByPackagingBarcode(QStringLiteral("1"))); }},
      {"create", [&] { runTask(products_->createProduct({})); }},
      {"update", [&] { runTask(products_->updateProduct({}, 1)); }},
      {"categories (which otherwise fail quietly)", [&] { runTask(products_->fetchCategories()); }},
      {"category rename", [&] { runTask(products_->updateCategory(QStringLiteral("1"), QStringLiteral("Grills"))); }},
      {"category delete", [&] { runTask(products_->deleteCategory(QStringLiteral("1"))); }},
  };
  for (const auto& [name, call] : productCalls) {
    try {
      call();
      ADD_FAILURE() << name << ": no failure";
    } catch (const ProductsApiException& e) {
      EXPECT_EQ(e.message(), products) << name;
    }
  }
  try {
    runTask(addonGroups_->fetchAllGroups(true));
    ADD_FAILURE() << "add-on groups: no failure";
  } catch (const AddonGroupsApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Company and branch must be selected before accessing addon groups."));
  }
  try {
    runTask(taxCodes_->fetchTaxCodes());
    ADD_FAILURE() << "tax codes: no failure";
  } catch (const TaxCodesApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Company and branch must be selected before accessing tax codes."));
  }
  // Holds for all the calls above together: the check comes before any traffic, including the
  // category load that createProduct may need.
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CatalogueClientsTest, CreatedProductSendsItsFormInOrderWithTheImage) {
  NewProductDraft draft;
  draft.name = QStringLiteral(" Mint Lemonade ");
  draft.code = QStringLiteral("P-2001");
  draft.narration = QStringLiteral("Fresh");
  // The draft's price includes VAT, while the form sends it without: 11.5 / 1.15 = 10.
  draft.salePrice = 11.5;
  draft.vatRate = 15;
  draft.groupName = QStringLiteral("drinks");  // no category id: the group's name finds it
  draft.addonGroupIds = {3, 4};
  draft.taxCode = QStringLiteral("S");
  draft.stock = 20;
  // The length is given by hand: 8 bytes of signature and 10 of text make 18. Change it together
  // with the text.
  const QByteArray png("\x89PNG\r\n\x1a\nfake image", 18);
  draft.imageBytes = png;
  draft.imageFileName = QStringLiteral("lemonade.png");

  const MgmtProduct created = runTask(products_->createProduct(draft));

  // The categories were loaded once to turn "drinks" into an id.
  const auto categoryLoads = requests("GET", kCategories);
  ASSERT_EQ(categoryLoads.size(), 1u);
  // Disabled categories are asked for as well, so a group name is looked up in the full list and
  // not only among the active ones.
  EXPECT_EQ(categoryLoads[0].queryValue(QStringLiteral("with_disabled")), QStringLiteral("1"));

  const auto creates = requests("POST", kProducts);
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_TRUE(creates[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
  QStringList names, values;
  // File parts are left out of values, so names has one entry more than values: the image.
  for (const backend::MultipartPart& part : creates[0].parts) {
    names << part.name;
    if (!part.isFile()) values << part.text();
  }
  // The order of the fields is part of the check, and the image has to come last because
  // parts.back() is read as the image below. A list goes out as one addon_group_ids[] field for
  // each id.
  EXPECT_EQ(names, (QStringList{"product_name", "price", "vat_rate", "tax_code", "product_no", "category_id",
                                "narration", "stock", "addon_group_ids[]", "addon_group_ids[]", "image"}));
  EXPECT_EQ(values, (QStringList{"Mint Lemonade", "10", "15", "S", "P-2001", "4", "Fresh", "20", "3", "4"}));
  const backend::MultipartPart& image = creates[0].parts.back();
  EXPECT_EQ(image.fileName, QStringLiteral("lemonade.png"));
  // The draft gives no content type, so the client has to work it out itself.
  EXPECT_EQ(image.contentType, "image/png");
  EXPECT_EQ(image.data, png);

  // The code of a created product is its back end id and not the typed "P-2001": with 40 demo
  // products, the next id is 41.
  EXPECT_EQ(created.code, 41);
  EXPECT_EQ(created.name, QStringLiteral("Mint Lemonade"));
  EXPECT_EQ(created.group, QStringLiteral("Drinks"));
  EXPECT_EQ(created.categoryId, QStringLiteral("4"));
  EXPECT_EQ(created.addonGroupIds, (std::vector<qint64>{3, 4}));
  // The back end was sent 10 without VAT; at 15 % it comes back as the 11.50 that was entered.
  EXPECT_EQ(formatSar(created.salePrice), QStringLiteral("SAR 11.50"));
  ASSERT_TRUE(created.imageUrl);

  // The stored image is served where the product says.
  net::HttpClient images;
  EXPECT_EQ(runTask(images.get(*created.imageUrl)).body, png);

  // A refused create shows the back end's reason.
  draft.name = QStringLiteral("  ");
  try {
    // The client does not stop a blank name itself here. The request goes out and the back end's
    // message becomes the exception's text.
    runTask(products_->createProduct(draft));
    ADD_FAILURE() << "no failure";
  } catch (const ProductsApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("The product name field is required."));
  }
}

// After a 404 the update tries the product's other addresses, but writes only where the product being
// edited is found: a typed product code may be another product's id.
TEST_F(CatalogueClientsTest, UpdateNeverLandsOnAnotherProduct) {
  // The SKU id tells the client which product is being edited when the typed code or the given id
  // leads elsewhere; without one it has less to go by.
  const auto draftFor = [](const QString& code, std::optional<qint64> sku) {
    NewProductDraft draft;
    draft.name = QStringLiteral("Renamed");
    draft.code = code;
    draft.salePrice = 23;
    draft.vatRate = 15;
    draft.productSkuId = sku;
    return draft;
  };
  struct Case {
    const char* name;
    NewProductDraft draft;
    qint64 productId;
    std::optional<qint64> renamed;  // the product that takes the change; none: the call fails
    QStringList posts;              // addresses written to, after "/products/"
    QString failure;
  };
  // Product 2 has code P-1002 and SKU id 5002, and no product has id 999. In the third case 999
  // gives a 404, code "3" leads to product 3 and is passed over without a write, and 5002 then
  // reaches product 2. The fourth case has no SKU id to try, so the call ends as not found.
  const Case cases[] = {
      {"its own id", draftFor(QStringLiteral("P-1002"), 5002), 2, 2, {"2"}, {}},
      {"stale id, code of the same product", draftFor(QStringLiteral("P-1002"), 5002), 999, 2, {"999", "P-1002"}, {}},
      {"code naming another product, SKU id of this one",
       draftFor(QStringLiteral("3"), 5002),
       999,
       2,
       {"999", "5002"},
       {}},
      {"nothing leads to this product",
       draftFor(QStringLiteral("3"), std::nullopt),
       999,
       std::nullopt,
       {"999"},
       QStringLiteral("Product not found.")},
  };
  for (const Case& c : cases) {
    backend().clearRequests();
    // A copy of the record, not a pointer to it, so that the comparison after the call sees any
    // change made to product 3.
    const backend::Json before3 = *storedProduct(3);
    const QString name2 = QString::fromStdString((*storedProduct(2))["product_name"].get<std::string>());
    try {
      const MgmtProduct updated = runTask(products_->updateProduct(c.draft, c.productId));
      // Reaching this line is right only for cases that expect a rename; the catch block checks
      // the opposite, so each case fails if it ends the wrong way.
      EXPECT_TRUE(c.renamed) << c.name;
      EXPECT_EQ(updated.code, c.renamed.value_or(0)) << c.name;
      EXPECT_EQ(updated.name, QStringLiteral("Renamed")) << c.name;
      EXPECT_EQ(formatSar(updated.salePrice), QStringLiteral("SAR 23.00")) << c.name;
    } catch (const ProductsApiException& e) {
      EXPECT_FALSE(c.renamed) << c.name << ": " << e.message().toStdString();
      EXPECT_EQ(e.message(), c.failure) << c.name;
    }
    // Collects only the writes. Reads that the client makes to find out whose address it has are
    // skipped, as they change nothing.
    QStringList posts;
    for (const backend::HttpRequest& request : backend().requests()) {
      if (request.method != "POST" || !request.path.startsWith(kProducts + u'/')) continue;
      posts << request.path.mid(kProducts.size() + 1);
      ASSERT_FALSE(request.parts.empty());
      // An update travels as a POST form whose first field, _method, names the PUT that is meant.
      EXPECT_EQ(request.parts[0].name, QStringLiteral("_method")) << c.name;
      EXPECT_EQ(request.parts[0].text(), QStringLiteral("PUT")) << c.name;
    }
    EXPECT_EQ(posts, c.posts) << c.name;
    EXPECT_EQ(*storedProduct(3), before3) << c.name;
    // The cases share one back end, so product 2 gets its name and code back. The third case sends
    // "3" as the code, and the check after the loop needs P-1002 to lead to product 2 again.
    if (c.renamed) {
      EXPECT_EQ((*storedProduct(2))["product_name"], "Renamed") << c.name;
      (*storedProduct(2))["product_name"] = name2.toStdString();
      (*storedProduct(2))["product_no"] = "P-1002";
    }
  }

  // Any failure other than 404 ends the call at once, even on a later address.
  backend().clearRequests();
  // The POST to 999 gets a real 404, which moves the update on to P-1002, where this 422 is
  // waiting.
  backend().failNext("POST", kProductsRoute + QStringLiteral("/P-1002"), 422,
                     backend::Json{{"message", "The price is too high."}});
  try {
    runTask(products_->updateProduct(draftFor(QStringLiteral("P-1002"), 5002), 999));
    ADD_FAILURE() << "no failure";
  } catch (const ProductsApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("The price is too high."));
  }
  // The SKU id would be the next address to try, so neither a write nor a read there shows that
  // the search really stopped.
  EXPECT_TRUE(requests("POST", kProducts + QStringLiteral("/5002")).empty());
  EXPECT_TRUE(requests("GET", kProducts + QStringLiteral("/5002")).empty());
}

TEST_F(CatalogueClientsTest, ProductOrderIsSaved) {
  // Fills the category cache first; otherwise finding it empty after the reorder would prove
  // nothing.
  runTask(products_->fetchCategories());
  // Each pair is a product id followed by its new order_index, so product 2 goes to 1 and product
  // 1 to 2.
  runTask(products_->reorderProducts({{2, 1}, {1, 2}}));
  const auto reorders = requests("POST", kProducts + QStringLiteral("/reorder"));
  ASSERT_EQ(reorders.size(), 1u);
  EXPECT_EQ(reorders[0].json->dump(), R"({"items":[{"id":2,"order_index":1},{"id":1,"order_index":2}]})");
  EXPECT_EQ((*storedProduct(2))["order_index"], 1);
  EXPECT_TRUE(products_->cachedCategories().empty());

  backend().clearRequests();
  // With nothing to reorder the call returns without sending a request.
  runTask(products_->reorderProducts({}));
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CatalogueClientsTest, CategoriesAreListedChangedAndRemoved) {
  const std::vector<PosCategory> active = runTask(products_->fetchCategories());
  ASSERT_EQ(active.size(), 5u);
  EXPECT_EQ(active[3].name, QStringLiteral("Drinks"));
  EXPECT_EQ(active[3].nameAr, QStringLiteral("مشروبات"));
  // Agrees with the eight products that the category test above gets for id 4.
  EXPECT_EQ(active[3].productsCount, 8);

  const PosCategory breakfast = runTask(products_->createCategory(QStringLiteral(" Breakfast ")));
  EXPECT_EQ(breakfast.name, QStringLiteral("Breakfast"));
  // The cache holds the back end's JSON records, not PosCategory values. A new category is added
  // at its end without loading the list again.
  EXPECT_EQ(products_->cachedCategories().back()["name"], "Breakfast");

  // The back end takes changes only as POST: the PUT's 405 is followed by the same body as POST.
  backend().clearRequests();
  const PosCategory renamed = runTask(products_->updateCategory(breakfast.id, QStringLiteral("Breakfast Menu")));
  EXPECT_EQ(renamed.name, QStringLiteral("Breakfast Menu"));
  const QString path = kCategories + u'/' + breakfast.id;
  // Exactly two requests: the refused PUT and the POST. The cached entry is updated from the
  // answer, with no new load.
  ASSERT_EQ(backend().requests().size(), 2u);
  EXPECT_EQ(backend().requests()[0].method, "PUT");
  EXPECT_EQ(backend().requests()[1].method, "POST");
  EXPECT_EQ(backend().requests()[1].path, path);
  EXPECT_EQ(backend().requests()[1].json->dump(), R"({"name":"Breakfast Menu"})");
  EXPECT_EQ(products_->cachedCategories().back()["name"], "Breakfast Menu");

  runTask(products_->disableCategory(breakfast.id, QStringLiteral("Breakfast Menu")));
  // The name goes along with is_active, which is why disableCategory takes it as an argument.
  EXPECT_EQ(backend().requests().back().json->dump(), R"({"name":"Breakfast Menu","is_active":false})");
  EXPECT_EQ(runTask(products_->fetchCategories()).size(), 5u);
  // Passing false includes disabled categories, so Breakfast is counted here but not in the
  // default list above.
  EXPECT_EQ(runTask(products_->fetchCategories(false)).size(), 6u);
  EXPECT_TRUE(runTask(products_->enableCategory(breakfast.id)).isActive);
  EXPECT_EQ(runTask(products_->fetchCategories()).size(), 6u);

  // Breakfast moves to the front, and category 1, first until now, moves behind all the others.
  runTask(products_->reorderCategories({{breakfast.id, 0}, {QStringLiteral("1"), 9}}));
  // Category ids are text in the client but go out as plain JSON numbers, hence %1 without quotes.
  EXPECT_EQ(requests("POST", kCategories + QStringLiteral("/reorder")).at(0).json->dump(),
            QStringLiteral(R"({"items":[{"id":%1,"order_index":0},{"id":1,"order_index":9}]})")
                .arg(breakfast.id)
                .toStdString());
  EXPECT_TRUE(products_->cachedCategories().empty());

  // The reorder emptied the cache, so it is filled again with six entries; the delete then has one
  // to remove, leaving five.
  runTask(products_->fetchCategories());
  runTask(products_->deleteCategory(breakfast.id));
  EXPECT_EQ(products_->cachedCategories().size(), 5u);
  const std::vector<PosCategory> reordered = runTask(products_->fetchCategories());
  // With Breakfast gone, Grills comes first, and category 1, Sandwiches, is last because of its
  // index 9.
  EXPECT_EQ(reordered.front().name, QStringLiteral("Grills"));
  EXPECT_EQ(reordered.back().name, QStringLiteral("Sandwiches"));

  // Refusals and blanks.
  const std::pair<const char*, std::function<void()>> refused[] = {
      {"The category still has products.", [&] { runTask(products_->deleteCategory(QStringLiteral("1"))); }},
      {"The name has already been taken.", [&] { runTask(products_->createCategory(QStringLiteral("grills"))); }},
      {"Category name is required.", [&] { runTask(products_->createCategory(QStringLiteral("  "))); }},
      {"Category name is required.", [&] { runTask(products_->updateCategory(QString(), QStringLiteral(" "))); }},
      {"Category id is required.",
       [&] { runTask(products_->updateCategory(QStringLiteral(" "), QStringLiteral("A"))); }},
      {"Category id is required.", [&] { runTask(products_->enableCategory(QString())); }},
  };
  // The second entry shows that names are compared without regard to case. In the fourth both id
  // and name are blank and the name is reported, so the name is checked before the id.
  for (const auto& [message, call] : refused) {
    try {
      call();
      ADD_FAILURE() << message << ": no failure";
    } catch (const ProductsApiException& e) {
      EXPECT_EQ(e.message(), QLatin1String(message));
    }
  }
}

TEST_F(CatalogueClientsTest, CategoryChangesTheBackEndRefuses) {
  // The company and branch are placeholders but the category is fixed, so these faults hit
  // category 2 only.
  const QString categoryPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/categories/2");
  // The rename's POST is refused as well: the text names what the server allows.
  backend().failNext("POST", categoryPattern, HttpResponse::empty(405).withHeader("Allow", "GET, HEAD"));
  try {
    runTask(products_->updateCategory(QStringLiteral("2"), QStringLiteral("Barbecue")));
    ADD_FAILURE() << "no failure";
  } catch (const ProductsApiException& e) {
    // The back end's own 405 to the PUT leads to the POST, which gets the queued 405. The allowed
    // methods in the text are taken from that answer's Allow header.
    EXPECT_EQ(e.message(), QStringLiteral("Category update failed (HTTP 405). The live API has not enabled this route "
                                          "yet. Server allows: GET, HEAD. Ask backend to deploy POST/PUT/DELETE on "
                                          "/companies/{id}/branches/{id}/categories."));
  }
  EXPECT_EQ(requests("PUT", kCategories + QStringLiteral("/2")).size(), 1u);
  EXPECT_EQ(requests("POST", kCategories + QStringLiteral("/2")).size(), 1u);

  // A PUT refused otherwise is not sent again.
  backend().clearRequests();
  backend().failNext("PUT", categoryPattern, 422, backend::Json{{"message", "Too long."}});
  // Only a 405 leads to a second try as POST. A 422 is a verdict on the content, and the same body
  // would be refused again.
  EXPECT_THROW(runTask(products_->updateCategory(QStringLiteral("2"), QStringLiteral("Barbecue"))),
               ProductsApiException);
  EXPECT_TRUE(requests("POST", kCategories + QStringLiteral("/2")).empty());

  // A category reorder maps like the product calls.
  backend().failNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/categories/reorder"), 405);
  try {
    runTask(products_->reorderCategories({{QStringLiteral("2"), 1}}));
    ADD_FAILURE() << "no failure";
  } catch (const ProductsApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Failed to load products. Please try again."));
  }

  // Enabling a category the answer does not describe and the cache does not hold.
  backend().failNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/categories/77/enable"),
                     HttpResponse::json(200, backend::Json::object()));
  // The answer is an empty object, so the result is put together from what is known: the id asked
  // for, no name, and active because that was the request.
  const PosCategory enabled = runTask(products_->enableCategory(QStringLiteral("77")));
  EXPECT_EQ(enabled.id, QStringLiteral("77"));
  EXPECT_TRUE(enabled.name.isEmpty());
  EXPECT_TRUE(enabled.isActive);
}

TEST_F(CatalogueClientsTest, CategoryListOutlivesARefusedSwitch) {
  const QString pattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/categories");
  backend().failNext("GET", pattern, 500);
  // The first load asks for disabled categories and fails; a second one without that switch brings
  // the five active ones.
  EXPECT_EQ(runTask(products_->fetchCategories()).size(), 5u);
  const auto loads = requests("GET", kCategories);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].queryValue(QStringLiteral("with_disabled")), QStringLiteral("1"));
  EXPECT_FALSE(loads[1].queryValue(QStringLiteral("with_disabled")));

  // The count of 2 makes both tries fail. The caller then gets an empty list and no exception.
  backend().failNext("GET", pattern, 500, std::nullopt, 2);
  EXPECT_TRUE(runTask(products_->fetchCategories()).empty());
}

TEST_F(CatalogueClientsTest, AddonGroupsForEachAudienceAndTheirChanges) {
  std::vector<qint64> selling, management;
  for (const AddonGroup& group : runTask(addonGroups_->fetchAllGroups())) selling.push_back(group.id);
  for (const AddonGroup& group : runTask(addonGroups_->fetchAllGroups(true))) management.push_back(group.id);
  // Groups 5 and 6 appear only when disabled ones are asked for, which is also why Greek Salad
  // shows no group in the first test.
  EXPECT_EQ(selling, (std::vector<qint64>{1, 2, 3, 4}));
  EXPECT_EQ(management, (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
  const auto reads = requests("GET", kAddonGroups);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].queryItems(), (QList<std::pair<QString, QString>>{{"per_page", "100"}, {"page", "1"}}));
  EXPECT_EQ(reads[1].queryValue(QStringLiteral("with_disabled")), QStringLiteral("1"));

  AddonGroupDraft draft;
  draft.name = QStringLiteral(" صوص ");
  draft.nameEn = QStringLiteral(" ");
  draft.selectionType = QStringLiteral("Multiple Choice");
  // The second option has a blank name and is left out of what is sent, so the created group has
  // one option.
  draft.options = {AddonOptionDraft{std::nullopt, QStringLiteral("ثوم"), QStringLiteral("Garlic"), 1},
                   AddonOptionDraft{std::nullopt, QStringLiteral(" "), std::nullopt, 2}};
  const AddonGroup created = runTask(addonGroups_->createGroup(draft));
  EXPECT_EQ(created.id, 7);
  ASSERT_EQ(created.options.size(), 1u);
  // The group name is trimmed, and the blank English name is dropped altogether instead of being
  // sent as empty text.
  EXPECT_EQ(requests("POST", kAddonGroups).at(0).json->dump(),
            R"({"name":"صوص","selection_type":"Multiple Choice","is_required":false,"is_active":true,)"
            R"("options":[{"name":"ثوم","name_en":"Garlic","price":1.0}]})");

  // With its id filled in, the option is changed in place; the check below expects the same id
  // with the new price.
  draft.options[0].id = created.options[0].id;
  draft.options[0].price = 1.5;
  const AddonGroup updated = runTask(addonGroups_->updateGroup(created.id, draft));
  EXPECT_EQ(updated.options.at(0).id, created.options[0].id);
  EXPECT_EQ(updated.options.at(0).price, 1.5);

  runTask(addonGroups_->deleteGroup(created.id));
  EXPECT_EQ(runTask(addonGroups_->fetchAllGroups(true)).size(), 6u);

  draft.name = QString();
  try {
    runTask(addonGroups_->createGroup(draft));
    ADD_FAILURE() << "no failure";
  } catch (const AddonGroupsApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("The name field is required."));
  }
  backend().failNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/addon-groups"),
                     HttpResponse::json(201, backend::Json{{"message", "Created."}}));
  // A valid name, so that the failure comes from the queued answer: a 201 without a data record
  // still counts as an error.
  draft.name = QStringLiteral("x");
  try {
    runTask(addonGroups_->createGroup(draft));
    ADD_FAILURE() << "no failure";
  } catch (const AddonGroupsApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("No addon group data returned from server."));
  }
}

TEST_F(CatalogueClientsTest, AddonGroupPagesAreWalkedByNumber) {
  const QString pattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/addon-groups");
  // These answers carry no next links, so the only guide to further pages is last_page, fixed at
  // 3.
  const auto page = [](qint64 current, int id) {
    return HttpResponse::json(200,
                              backend::Json{{"data", {{{"id", id}, {"name", "G"}, {"options", {{{"name", "o"}}}}}}},
                                            {"meta", {{"current_page", current}, {"last_page", 3}}}});
  };
  backend().failNext("GET", pattern, page(1, 1));
  backend().failNext("GET", pattern, page(2, 2));
  backend().failNext("GET", pattern, page(3, 1));  // group 1 again replaces the first in its place
  const std::vector<AddonGroup> groups = runTask(addonGroups_->fetchAllGroups());
  // Three answers with ids 1, 2 and 1 leave two groups, in the order in which the ids first
  // appeared.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].id, 1);
  EXPECT_EQ(groups[1].id, 2);
  std::vector<QString> pages;
  for (const auto& request : requests("GET", kAddonGroups)) {
    EXPECT_EQ(request.queryValue(QStringLiteral("per_page")), QStringLiteral("100"));
    pages.push_back(request.queryValue(QStringLiteral("page")).value_or(QString()));
  }
  EXPECT_EQ(pages, (std::vector<QString>{"1", "2", "3"}));

  // A failure on a later page reaches the caller as the HTTP client's failure.
  backend().failNext("GET", pattern, page(1, 1));
  backend().failNext("GET", pattern, 500);
  // The group from the first page is not returned as a partial list. Callers of fetchAllGroups
  // have to handle net::HttpError as well as AddonGroupsApiException.
  EXPECT_THROW(runTask(addonGroups_->fetchAllGroups()), net::HttpError);
}

TEST_F(CatalogueClientsTest, TaxCodesOfTheBranch) {
  const std::vector<TaxCode> codes = runTask(taxCodes_->fetchTaxCodes());
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].code, QStringLiteral("S"));
  EXPECT_EQ(codes[0].vatRate, 15);
  EXPECT_EQ(codes[1].code, QStringLiteral("Z"));
  EXPECT_EQ(codes[1].vatRate, 0);
  // Tax codes are read in a single request without paging parameters, unlike products and add-on
  // groups.
  EXPECT_TRUE(requests("GET", kBranch + QStringLiteral("/tax-codes")).at(0).rawQuery.isEmpty());

  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/tax-codes"), 503);
  try {
    runTask(taxCodes_->fetchTaxCodes());
    ADD_FAILURE() << "no failure";
  } catch (const TaxCodesApiException& e) {
    // Here a server failure is turned into the client's own exception with a text for the user,
    // where fetchAllGroups lets net::HttpError through.
    EXPECT_EQ(e.message(), QStringLiteral("Server error. Please try again later."));
  }
}

}  // namespace
}  // namespace orvo::test
