// The pieces of the products client that read answers and build requests.
#include "core/services/products_api.h"

#include <gtest/gtest.h>

#include "core/services/products_page.h"
#include "platform/net/http_error.h"

namespace orvo {
namespace {

// Keeps the form's order and repeated names, so a test can check both.
QStringList fieldNames(const net::MultipartForm& form) {
  QStringList names;
  for (const auto& field : form.fields()) names << field.first;
  return names;
}

QString fieldValue(const net::MultipartForm& form, const QString& name) {
  for (const auto& field : form.fields()) {
    if (field.first == name) return field.second;
  }
  // A marker rather than an empty string, so a field sent empty and a field not sent give
  // different results.
  return QStringLiteral("<absent>");
}

TEST(ProductsPageTest, ReadsPagePositionLinksAndLists) {
  struct Case {
    const char* name;
    const char* body;
    qint64 current, last;
    std::optional<QString> next;
    std::size_t records, included;
  };
  // Each position is looked up in meta and, if missing there, in the body, so current_page 2 in
  // meta beats the 9 outside it. Text is trimmed and read as an integer, 2.9 is cut to 2, and a
  // word or a boolean gives 1. A data or included member that is not a list counts as empty.
  const Case cases[] = {
      {"meta wins over the body",
       R"({"data": [{}, {}], "meta": {"current_page": 2, "last_page": 3}, "current_page": 9})", 2, 3, std::nullopt, 2,
       0},
      {"meta without the member falls back to the body", R"({"meta": {}, "current_page": 2, "last_page": "4"})", 2, 4,
       std::nullopt, 0, 0},
      {"text holding an integer", R"({"meta": {"current_page": "2", "last_page": " 5 "}})", 2, 5, std::nullopt, 0, 0},
      {"fractions are truncated", R"({"meta": {"current_page": 2.9, "last_page": 3.0}})", 2, 3, std::nullopt, 0, 0},
      {"unreadable or absent is 1", R"({"meta": {"current_page": "two", "last_page": true}})", 1, 1, std::nullopt, 0,
       0},
      {"next link and included", R"({"data": [], "links": {"next": "https://h/p?page=2"}, "included": [{}]})", 1, 1,
       QStringLiteral("https://h/p?page=2"), 0, 1},
      {"null next is absent", R"({"links": {"next": null}})", 1, 1, std::nullopt, 0, 0},
      {"data that is not a list", R"({"data": {"id": 1}, "included": {}})", 1, 1, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    const ProductsPage page = ProductsPage::fromJson(Json::parse(c.body));
    EXPECT_EQ(page.pages.current, c.current) << c.name;
    EXPECT_EQ(page.pages.last, c.last) << c.name;
    EXPECT_EQ(page.next, c.next) << c.name;
    EXPECT_EQ(page.data.size(), c.records) << c.name;
    EXPECT_EQ(page.included.size(), c.included) << c.name;
  }
}

TEST(ProductsApiTest, QuantityText) {
  // Whole values are written without decimals, the others with two. Negative zero must lose its
  // sign, and 1e15 must not turn into exponent notation.
  const std::pair<double, const char*> cases[] = {
      {15.0, "15"},
      {0.0, "0"},
      {-0.0, "0"},
      {7.5, "7.50"},
      {86.95652173913044, "86.96"},
      {115.0 / 1.15, "100.00"},  // 100.00000000000001: not whole
      {0.125, "0.13"},           // exact half away from zero
      {1e15, "1000000000000000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(ProductsApi::quantityText(value), QLatin1String(text)) << value;
}

TEST(ProductsApiTest, PriceAndRateOfTheForm) {
  struct Case {
    double salePrice, rate;
    bool excludesVat;
    const char *price, *vatRate;
  };
  // A price that includes VAT is divided by 1 + rate / 100: 115 at 15 gives 100, and 115 at 5
  // gives 109.5238095..., sent as 109.52381. A price that already excludes VAT goes out undivided,
  // and a negative one becomes 0. The price drops trailing zeros, while the rate uses the
  // two-decimal form, so 7.5 is sent as 7.50.
  const Case cases[] = {
      {115, 15, false, "100", "15"},     {115, 5, false, "109.52381", "5"}, {100, 15, true, "100", "15"},
      {0, 15, false, "0", "15"},         {-3, 15, true, "0", "15"},         {50, 0, false, "50", "0"},
      {20, 7.5, false, "18.604651", "7.50"}, {12, 15, false, "10.434783", "15"},
  };
  for (const Case& c : cases) {
    NewProductDraft draft;
    draft.name = QStringLiteral("Tea");
    draft.salePrice = c.salePrice;
    draft.vatRate = c.rate;
    draft.salePriceExcludesVat = c.excludesVat;
    // No category and no method override are passed, so the form holds only what the draft yields.
    const net::MultipartForm form = ProductsApi::productForm(draft, std::nullopt);
    EXPECT_EQ(fieldValue(form, QStringLiteral("price")), QLatin1String(c.price)) << c.salePrice << " at " << c.rate;
    EXPECT_EQ(fieldValue(form, QStringLiteral("vat_rate")), QLatin1String(c.vatRate))
        << c.salePrice << " at " << c.rate;
  }
}

TEST(ProductsApiTest, FullFormKeepsItsFieldOrderAndCarriesTheImage) {
  // Surrounding blanks must be trimmed from the texts, and stock 0 must still be sent, because
  // zero is a real quantity and differs from an unset stock.
  NewProductDraft draft;
  draft.name = QStringLiteral("  Karak Tea ");
  draft.code = QStringLiteral(" K-1 ");
  draft.narration = QStringLiteral(" hot ");
  draft.salePrice = 4.6;
  draft.salePriceExcludesVat = true;
  draft.vatRate = 15;
  draft.taxCode = QStringLiteral(" S ");
  // The ids are not sorted: 3 goes out before 1, each in its own addon_group_ids[] field.
  draft.addonGroupIds = {3, 1};
  draft.productSkuId = 77;
  draft.stock = 0;
  draft.imageBytes = QByteArray("\x89PNG", 4);
  draft.imageFileName = QStringLiteral("tea.PNG");

  const net::MultipartForm form = ProductsApi::productForm(draft, QStringLiteral("4"), QStringLiteral("PUT"));
  // The override comes first, and the image is absent from this list because the form holds its
  // file apart from the text fields.
  EXPECT_EQ(fieldNames(form),
            (QStringList{"_method", "product_name", "price", "vat_rate", "tax_code", "product_no", "category_id",
                         "narration", "product_sku_id", "stock", "addon_group_ids[]", "addon_group_ids[]"}));
  QStringList values;
  for (const auto& field : form.fields()) values << field.second;
  EXPECT_EQ(values, (QStringList{"PUT", "Karak Tea", "4.6", "15", "S", "K-1", "4", "hot", "77", "0", "3", "1"}));
  ASSERT_TRUE(form.file());
  EXPECT_EQ(form.file()->fieldName, QStringLiteral("image"));
  EXPECT_EQ(form.file()->fileName, QStringLiteral("tea.PNG"));
  // The type follows the extension of the file name, here in upper case.
  EXPECT_EQ(form.file()->contentType, QStringLiteral("image/png"));
  EXPECT_EQ(form.file()->bytes, QByteArray("\x89PNG", 4));
}

TEST(ProductsApiTest, FormLeavesOutWhatTheDraftDoesNotHold) {
  struct Case {
    const char* name;
    std::function<void(NewProductDraft&)> change;
    QStringList fields;
    std::optional<std::pair<QString, QString>> file;  // file name and content type
  };
  // These three fields are sent in each case below, whatever else the draft lacks.
  const QStringList bare{"product_name", "price", "vat_rate"};
  // A blank text is treated like a missing one. SKU id 0 means no SKU, yet a stock of -2 is still
  // sent. An image counts only if it has bytes; without a name it becomes product.jpg, and an
  // extension that is not recognised gives application/octet-stream.
  const Case cases[] = {
      {"blank texts and no ids",
       [](NewProductDraft& d) {
         d.code = d.narration = QStringLiteral("  ");
         d.taxCode = QString();
       },
       bare, std::nullopt},
      {"SKU id 0 is not sent, stock -2 is",
       [](NewProductDraft& d) {
         d.productSkuId = 0;
         d.stock = -2;
       },
       bare + QStringList{"stock"}, std::nullopt},
      {"empty image bytes", [](NewProductDraft& d) { d.imageBytes = QByteArray(); }, bare, std::nullopt},
      {"image without a name", [](NewProductDraft& d) { d.imageBytes = QByteArray("x"); }, bare,
       std::pair{QStringLiteral("product.jpg"), QStringLiteral("image/jpeg")}},
      {"image of an unknown kind",
       [](NewProductDraft& d) {
         d.imageBytes = QByteArray("x");
         d.imageFileName = QStringLiteral("photo.zzqq");
       },
       bare, std::pair{QStringLiteral("photo.zzqq"), QStringLiteral("application/octet-stream")}},
  };
  for (const Case& c : cases) {
    NewProductDraft draft;
    draft.name = QStringLiteral("Tea");
    c.change(draft);
    const net::MultipartForm form = ProductsApi::productForm(draft, std::nullopt);
    EXPECT_EQ(fieldNames(form), c.fields) << c.name;
    EXPECT_EQ(form.file().has_value(), c.file.has_value()) << c.name;
    // Both must be present before either is read; a mismatch has already been reported above.
    if (form.file() && c.file) {
      EXPECT_EQ(form.file()->fileName, c.file->first) << c.name;
      EXPECT_EQ(form.file()->contentType, c.file->second) << c.name;
    }
  }
}

TEST(ProductsApiTest, UpdateAddresses) {
  struct Case {
    qint64 id;
    QString code;
    std::optional<qint64> sku;
    std::vector<QString> expected;
  };
  // The order is product id, trimmed code, SKU id. Blank codes, SKU id 0 and repeats are dropped:
  // for id 12, code 12 with SKU 0 leaves one address, and code 40 with SKU 40 leaves two.
  const Case cases[] = {
      {12, QStringLiteral("12"), 0, {QStringLiteral("12")}},
      {12, QStringLiteral(" A-7 "), 40, {QStringLiteral("12"), QStringLiteral("A-7"), QStringLiteral("40")}},
      {12, QStringLiteral("  "), std::nullopt, {QStringLiteral("12")}},
      {12, QStringLiteral("40"), 40, {QStringLiteral("12"), QStringLiteral("40")}},
  };
  for (const Case& c : cases) {
    NewProductDraft draft;
    draft.code = c.code;
    draft.productSkuId = c.sku;
    EXPECT_EQ(ProductsApi::updateCandidates(draft, c.id), c.expected) << c.code.toStdString();
  }
}

TEST(ProductsApiTest, SameProductOnlyByItsIds) {
  struct Case {
    const char* name;
    const char* record;
    qint64 productId;
    std::optional<qint64> sku;
    bool same;
  };
  // A record matches when its id, product_sku_id or product_id equals the given id, or its SKU id
  // equals the draft's; the text "12" equals the number 12. product_no counts only when the record
  // has no id, so a record with id 40 and product_no 12 is another product. Zero means no id, so 0
  // against 0 is not a match.
  const Case cases[] = {
      {"its own id", R"({"id": 12, "product_sku_id": 3})", 12, std::nullopt, true},
      {"its SKU id is the draft's", R"({"id": 7, "product_sku_id": 40})", 12, 40, true},
      {"its SKU id is the given id", R"({"id": 7, "product_sku_id": "12"})", 12, std::nullopt, true},
      {"its parent product", R"({"id": 7, "product_id": 12})", 12, std::nullopt, true},
      {"its product number stands in for a missing id", R"({"product_no": "12"})", 12, std::nullopt, true},
      {"another product", R"({"id": 40, "product_sku_id": 41, "product_no": "12"})", 12, 5, false},
      {"ids 0 never match", R"({"id": 0, "product_sku_id": 0})", 0, 0, false},
      {"unreadable id", R"({"id": true})", 12, std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProductsApi::isSameProduct(Json::parse(c.record), c.productId, c.sku), c.same) << c.name;
  }
}

TEST(ProductsApiTest, UnwrapsProductsAndCategories) {
  struct ProductCase {
    const char* body;
    std::optional<const char*> record;
  };
  // A product is recognised by an id or a product_name, or by a product object inside data. An
  // object holding just a message is none. When data is a list, the outer object is tried instead.
  const ProductCase products[] = {
      {R"({"data": {"id": 1}})", R"({"id": 1})"},
      {R"({"data": {"product_name": "Tea"}})", R"({"product_name": "Tea"})"},
      {R"({"data": {"product": {"id": 2}}})", R"({"id": 2})"},
      {R"({"data": {"message": "ok"}})", std::nullopt},
      {R"({"id": 3, "data": [1]})", R"({"id": 3, "data": [1]})"},
      {R"({"message": "saved"})", std::nullopt},
  };
  for (const ProductCase& c : products) {
    const std::optional<Json> record = ProductsApi::unwrapProduct(Json::parse(c.body));
    EXPECT_EQ(record.has_value(), c.record.has_value()) << c.body;
    // Both optionals are dereferenced, so the comparison is skipped when either is empty.
    if (record && c.record) {
      EXPECT_EQ(*record, Json::parse(*c.record)) << c.body;
    }
  }

  // An object under data is taken even when empty, giving a category with an empty id. An object
  // without data needs a name beside its id, and a list is refused.
  const std::pair<const char*, std::optional<QString>> categories[] = {
      {R"({"data": {"id": 4, "name": "Drinks"}})", QStringLiteral("4")}, {R"({"data": {}})", QString()},
      {R"({"id": 5, "name": "Grills"})", QStringLiteral("5")},           {R"({"id": 5})", std::nullopt},
      {R"({"data": [{"id": 5, "name": "Grills"}]})", std::nullopt},
  };
  for (const auto& [body, id] : categories) {
    const std::optional<PosCategory> category = ProductsApi::unwrapCategory(Json::parse(body));
    // No category and a category with an empty id must stay distinct, so the id is put into an
    // optional of its own.
    EXPECT_EQ(category ? std::optional<QString>(category->id) : std::nullopt, id) << body;
  }
}

TEST(ProductsApiTest, CategoryCacheRecords) {
  PosCategory numeric;
  numeric.id = QStringLiteral("7");
  numeric.name = QStringLiteral("Drinks");
  numeric.isActive = false;
  numeric.productsCount = 3;
  numeric.sortOrder = 2;
  // An id made of digits is written as a number, 7 here, while c-7 below stays text. Comparing the
  // dump also fixes the order of the members.
  EXPECT_EQ(ProductsApi::categoryToCacheJson(numeric).dump(),
            R"({"id":7,"name":"Drinks","is_active":false,"products_count":3,"sort_order":2})");
  PosCategory text;
  text.id = QStringLiteral("c-7");
  EXPECT_EQ(ProductsApi::categoryToCacheJson(text)["id"], "c-7");

  // Two of the names differ only in case, so the lookup must settle on the earlier record, d1, and
  // not on 9. Numeric ids come back as text.
  const std::vector<Json> cache{Json::parse(R"({"id": 1, "name": "Grills"})"),
                                Json::parse(R"({"id": "d1", "name": "Drinks"})"),
                                Json::parse(R"({"id": 9, "name": "drinks"})"), Json::parse(R"({"name": "Salads"})")};
  const std::pair<QString, std::optional<QString>> lookups[] = {
      {QStringLiteral("drinks"), QStringLiteral("d1")},  // the first match
      {QStringLiteral("GRILLS"), QStringLiteral("1")},
      {QStringLiteral("Products"), std::nullopt},
      {QStringLiteral("  "), std::nullopt},
      {QStringLiteral("Salads"), std::nullopt},  // a record without an id names nothing
      {QStringLiteral("Desserts"), std::nullopt},
  };
  for (const auto& [name, id] : lookups) {
    EXPECT_EQ(ProductsApi::categoryIdForName(cache, name), id) << name.toStdString();
  }
}

// Builds the error of a failed call. Status 0 means that no answer arrived, so the response stays
// empty; otherwise the body is decoded as JSON, because the mapping looks for the server's message
// there.
net::HttpError productsFailure(net::HttpErrorKind kind, int status = 0, const QByteArray& body = {},
                       net::HttpHeaders headers = {}) {
  std::optional<net::HttpResponse> response;
  if (status != 0) {
    response.emplace();
    response->statusCode = status;
    response->headers = std::move(headers);
    response->body = body;
    response->data = net::HttpResponse::decodeBody(body, QStringLiteral("application/json"));
  }
  return net::HttpError(kind, QStringLiteral("failed"), QUrl(QStringLiteral("http://127.0.0.1/x")), response);
}

TEST(ProductsApiTest, CategoryChangeFailureTexts) {
  using K = net::HttpErrorKind;
  const QString ask =
      QStringLiteral(" Ask backend to deploy POST/PUT/DELETE on /companies/{id}/branches/{id}/categories.");
  struct Case {
    const char* name;
    net::HttpError productsFailure;
    QString action;
    QString message;
  };
  // The 405 and 404 texts name the action, and the 404 text is used in spite of the server's
  // message. The allowed methods are added only when the Allow header is not blank, and a
  // lower-case header name is found too. Other failures take the usual mapping: the server's
  // message for the 422, the general text for a 400 without one.
  const Case cases[] = {
      {"405 with Allow", productsFailure(K::BadResponse, 405, {}, {{QStringLiteral("allow"), QStringLiteral("GET, HEAD")}}),
       QStringLiteral("update"),
       QStringLiteral("Category update failed (HTTP 405). The live API has not enabled this route yet. Server allows: "
                      "GET, HEAD.") +
           ask},
      {"405 with a blank Allow", productsFailure(K::BadResponse, 405, {}, {{QStringLiteral("Allow"), QStringLiteral(" ")}}),
       QStringLiteral("delete"),
       QStringLiteral("Category delete failed (HTTP 405). The live API has not enabled this route yet.") + ask},
      {"404", productsFailure(K::BadResponse, 404, R"({"message": "Not found."})"), QStringLiteral("enable"),
       QStringLiteral("Category enable endpoint was not found (HTTP 404). Ask the backend team to deploy the category "
                      "mutation routes.")},
      {"422 keeps the server's message, not the field list",
       productsFailure(K::BadResponse, 422,
               R"({"message": "The name has already been taken.", "errors": {"name": ["Taken."]}})"),
       QStringLiteral("create"), QStringLiteral("The name has already been taken.")},
      {"400 without a message", productsFailure(K::BadResponse, 400), QStringLiteral("create"),
       QStringLiteral("Failed to load products. Please try again.")},
      {"no answer", productsFailure(K::ConnectionError), QStringLiteral("create"),
       QStringLiteral("Cannot connect to server. Check your internet connection.")},
  };
  for (const Case& c : cases) {
    const ProductsApiException e = ProductsApi::mapCategoryMutationError(c.productsFailure, c.action);
    EXPECT_EQ(e.message(), c.message) << c.name;
    // The 422 answer does carry an errors object, but a category failure exposes the message
    // alone.
    EXPECT_FALSE(e.fieldErrors()) << c.name;
  }
  // The product calls map a 405 like any other productsFailure.
  EXPECT_EQ(ProductsApi::mapHttpError(productsFailure(K::BadResponse, 405)).message(),
            QStringLiteral("Failed to load products. Please try again."));
}

}  // namespace
}  // namespace orvo
