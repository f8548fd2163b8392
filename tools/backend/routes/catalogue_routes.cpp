// The branch catalogue: products, categories, add-on groups, tax codes, and the stored images.
// Every path below lies under /api/pos/v1/companies/{companyId}/branches/{branchId}.
//
//   GET    /products                 JSON:API page: {"data": [resource], "included": [add-on groups and
//                                    categories], "meta": {"current_page", "last_page", ...}, "links":
//                                    {"next": absolute URL or null}}. Query: "page", "per_page" (at most
//                                    15, so the demo catalogue spans three pages), "category_id",
//                                    "order_by" ("order_index" or "id"). With "packaging_barcode": the
//                                    products having a packaging (or their own barcode) of that code, each
//                                    with "matched_packaging".
//   GET    /products/{key}           {"data": resource, "included": [...]}; the key is the product's id,
//                                    else its "product_no", else its "product_sku_id"; 404 when none
//   POST   /products                 multipart form (or JSON): "product_name", "price", "vat_rate",
//                                    "tax_code", "product_no", "category_id", "narration", "product_sku_id",
//                                    "stock", "addon_group_ids[]", file "image" -> 201 {"data": product}
//                                    with "product_name", "category" and "addon_groups"; 422 with "errors"
//   POST   /products/{key}           the same form with "_method" PUT or PATCH: changes the fields sent
//                                    (a new price or VAT rate reaches the base packaging too);
//                                    405 without "_method"
//   POST   /products/reorder         {"items": [{"id", "order_index"}]} -> {"message"}
//   GET    /categories               {"data": [category with "products_count"], "meta"}; inactive ones only
//                                    with "with_disabled" 1
//   POST   /categories               {"name"} -> 201 {"data": category}; 422 for a blank or taken name
//   PUT    /categories/{id}          405 with "Allow: GET, HEAD, POST, DELETE" (changes go by POST)
//   POST   /categories/{id}          {"name", "is_active"} -> {"data": category}
//   POST   /categories/{id}/enable   -> {"data": category}
//   DELETE /categories/{id}          -> {"message"}; 422 while products use it
//   POST   /categories/reorder       {"items": [{"id", "order_index"}]} -> {"message"}
//   GET    /addon-groups             {"data": [JSON:API resource], "meta"}; inactive ones only with
//                                    "with_disabled" 1. Query "page", "per_page" (at most 100)
//   POST   /addon-groups             {"name", "name_en", "selection_type", "is_required", "is_active",
//                                    "options": [{"id", "name", "name_en", "price"}]} -> 201 {"data": group}
//
// Names (of products, categories, add-on groups and options) are stored without control and
// bidirectional override characters (cleanCatalogueRecordName); one that is blank then is refused (422).
//   PUT    /addon-groups/{id}        the same -> {"data": group}
//   DELETE /addon-groups/{id}        -> {"message"}; the products drop the group
//   GET    /tax-codes                {"data": [{"code", "label", "description", "vat_rate"}]}
//
//   GET    /storage/products/{file}  (outside the API prefix, public) an uploaded image, or the generated
//                                    picture of a demo image path that a product refers to
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "backend/data/catalogue_json_api.h"
#include "backend/data/data_store.h"
#include "backend/data/demo_images.h"
#include "backend/data/record_names.h"
#include "backend/local_backend.h"
#include "backend/routes/branch_records.h"
#include "backend/routes/operations_support.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

using ops::branchPattern;
using ops::textOf;

// Both the default and the upper limit of "per_page" for products.
constexpr qint64 kMaxProductsPerPage = 15;
// Default and upper limit of "per_page" for categories and add-on groups.
constexpr qint64 kMaxPerPage = 100;
// 2,097,152 bytes; an image of exactly this size is still accepted.
constexpr qsizetype kMaxImageBytes = 2 * 1024 * 1024;

// Images written through the API, by their storage path ("products/upload-3.png").
struct StoredFile {
  // The part's content type, trimmed and in lower case. It is one of the four image types
  // applyProductFields accepts, and storedFile sends it back unchanged as the Content-Type header.
  QByteArray contentType;
  // The upload as it was received, from 1 byte to kMaxImageBytes.
  QByteArray bytes;
};
using Storage = QHash<QString, StoredFile>;

// The company and branch whose lists a handler works on. Handlers pass it to records() for each
// resource, so products, categories and add-on groups of one request come from the same branch.
struct Scope {
  QString company;
  QString branch;
};

// Reads the ids from the path, so it suits the routes built with branchPattern. The image route
// carries no such parameters, which is why referencedByAProduct fills its scopes from the data
// store instead.
Scope scopeOf(const HttpRequest& request) {
  return {request.param(QLatin1String(Router::kCompanyParam)), request.param(QLatin1String(Router::kBranchParam))};
}

// Gives a reference to the stored list, not a copy: a push_back, an erase or an assignment through
// it changes the branch's data at once. Validate before writing through it.
Json& records(LocalBackend& backend, const Scope& scope, const char* resource) {
  return backend.data().records(scope.company, scope.branch, QLatin1String(resource));
}

// Ids are compared as text throughout, because path keys and form fields arrive as text while new
// records get numeric ids.
QString idOf(const Json& record) { return DataStore::idText(record.value("id", Json())); }

// The pointer leads into the list itself, so the caller can edit the record in place. Adding or
// removing records of that list can invalidate it; look the record up again afterwards. Null when
// no record has the id, and the first one wins if several do.
Json* findById(Json& list, const QString& id) {
  for (Json& record : list) {
    if (idOf(record) == id) return &record;
  }
  return nullptr;
}

// Json holds its texts as UTF-8 std::string, so each QString passes through here on its way into a
// record or an answer.
std::string text(const QString& value) { return value.toStdString(); }

// A name sent as a text is stored cleaned; any other value as it came.
Json cleanedNameValue(const Json& value) {
  return value.is_string() ? Json(text(cleanCatalogueRecordName(QString::fromStdString(value.get<std::string>()))))
                           : value;
}

// The fallback stands in for an absent value and for one that is no whole number, such as "abc" or
// "2.5". The range is not checked here: callers clamp "per_page" themselves.
qint64 queryInt(const HttpRequest& request, const QString& name, qint64 fallback) {
  bool ok = false;
  const qint64 value = request.queryValue(name).value_or(QString()).toLongLong(&ok);
  return ok ? value : fallback;
}

// True for "1" and for "true" in any letter case, with spaces around it ignored. Everything else,
// an absent item included, is false.
bool queryFlag(const HttpRequest& request, const QString& name) {
  const QString value = request.queryValue(name).value_or(QString()).trimmed().toLower();
  return value == u"1" || value == u"true";
}

// The 422 answer for a single field. The message stands twice, at the top and in a one-element
// list under the field: {"message": m, "errors": {"name": [m]}}. Validation stops at the first bad
// field, so one answer names one field.
HttpResponse invalid(const char* field, const QString& message) {
  return HttpResponse::json(422, Json{{"message", text(message)}, {"errors", {{field, {text(message)}}}}});
}

// The URL of the same list with another page.
QString pageLink(const LocalBackend& backend, const HttpRequest& request, qint64 page) {
  QUrlQuery query;
  bool pageSet = false;
  // The other items are carried over in their order, so a filter such as "category_id" still holds
  // on the next page. If "page" occurs several times, the first is replaced and the rest are
  // dropped; if it is absent, it is added at the end.
  for (const auto& [key, value] : request.queryItems()) {
    if (key == u"page") {
      if (!pageSet) query.addQueryItem(key, QString::number(page));
      pageSet = true;
    } else {
      query.addQueryItem(key, value);
    }
  }
  if (!pageSet) query.addQueryItem(QStringLiteral("page"), QString::number(page));
  return backend.origin() + request.path + u'?' + query.toString(QUrl::FullyEncoded);
}

// ---- products ----

// The product a path key names: by id, else by product number, else by SKU id.
Json* productByKey(Json& products, const QString& key) {
  // The id goes first, so key "7" means the product with id 7 even when another product has the
  // number "7".
  if (Json* product = findById(products, key)) return product;
  // The field is the outer loop: all product numbers are tried before any SKU id, whatever the
  // order of the products.
  for (const char* field : {"product_no", "product_sku_id"}) {
    for (Json& product : products) {
      if (DataStore::idText(product.value(field, Json())) == key) return &product;
    }
  }
  return nullptr;
}

// A product without a numeric index counts as 0 and so comes before the ones createProduct
// numbers, which start at 1.
qint64 orderIndexOf(const Json& product) {
  const auto index = product.find("order_index");
  return index != product.end() && index->is_number() ? index->get<qint64>() : 0;
}

// The category id of a product as a number (0 without one), read without copying the product's members.
qint64 categoryKeyOf(const Json& product) {
  const auto category = product.find("category_id");
  if (category == product.end() || category->is_null()) return 0;
  if (category->is_number_integer()) return category->get<qint64>();
  // A category id kept as text sorts by its number, "12" as 12. Text that is no number gives 0 and
  // sorts with the products without a category.
  return DataStore::idText(*category).toLongLong();
}

// A field of a write: a form field, or a member of a JSON body in its text form.
std::optional<QString> fieldOf(const HttpRequest& request, const char* name) {
  // The form value wins over a JSON member of the same name. A JSON null counts as not sent, so on
  // an update it leaves the stored value alone.
  if (const std::optional<QString> value = request.formValue(QLatin1String(name))) return value;
  if (request.json && request.json->is_object()) {
    const auto found = request.json->find(name);
    if (found != request.json->end() && !found->is_null()) {
      // Other JSON values are written out as text, 12.5 as "12.5", so callers parse and check form
      // fields and JSON members with the same code.
      return found->is_string() ? QString::fromStdString(found->get<std::string>())
                                : QString::fromStdString(found->dump());
    }
  }
  return std::nullopt;
}

// Tells "not sent" from "sent empty": nullopt leaves a product's groups as they are, while an
// empty JSON array gives an empty list and so removes them all. A form sends one part per id, with
// the brackets in the part's name; JSON sends a single array without them.
std::optional<std::vector<QString>> addonIdsOf(const HttpRequest& request) {
  std::vector<QString> ids;
  bool sent = false;
  for (const MultipartPart& part : request.parts) {
    if (part.name == u"addon_group_ids[]") {
      ids.push_back(part.text().trimmed());
      sent = true;
    }
  }
  if (request.json && request.json->is_object() && request.json->contains("addon_group_ids")) {
    sent = true;
    for (const Json& id : (*request.json)["addon_group_ids"]) ids.push_back(DataStore::idText(id));
  }
  if (!sent) return std::nullopt;
  return ids;
}

// Keeps ids in the numeric form that nextRecordId gives: "12" is stored as the number 12, "A12"
// stays a text.
Json numberOrText(const QString& value) {
  bool ok = false;
  const qint64 whole = value.toLongLong(&ok);
  if (ok) return whole;
  return text(value);
}

// Applies the fields of a product write to `product`; an error answer when a field is not valid.
std::optional<HttpResponse> applyProductFields(LocalBackend& backend, const Scope& scope, const HttpRequest& request,
                                               Json& product, bool creating, Storage& storage) {
  Json& products = records(backend, scope, "products");
  // An update without the name leaves it alone. A name that is sent but blank after cleaning is
  // refused on an update just as on a create.
  const std::optional<QString> sentName = fieldOf(request, "product_name");
  if (creating || sentName) {
    const QString name = cleanCatalogueRecordName(sentName.value_or(QString()));
    if (name.isEmpty()) return invalid("product_name", QStringLiteral("The product name field is required."));
    product["product_name"] = text(name);
    product["name"] = text(name);
    // The back office edits one name: the English name follows it unless the request names one itself.
    if (const std::optional<QString> nameEn = fieldOf(request, "name_en")) {
      product["name_en"] = text(cleanCatalogueRecordName(*nameEn));
    } else if (product.contains("name_en")) {
      product["name_en"] = text(name);
    }
  }
  // Only a new product must have a price. A VAT rate that is not sent stays as it was, which for a
  // new product is the 15 set by createProduct. Zero is allowed for both, a negative number is
  // not.
  for (const char* field : {"price", "vat_rate"}) {
    const std::optional<QString> value = fieldOf(request, field);
    if (!value) {
      if (creating && QLatin1String(field) == u"price") {
        return invalid(field, QStringLiteral("The price field is required."));
      }
      continue;
    }
    bool ok = false;
    const double number = value->trimmed().toDouble(&ok);
    if (!ok || number < 0) return invalid(field, QStringLiteral("The %1 must be a number.").arg(QLatin1String(field)));
    product[field] = number;
  }
  if (const std::optional<QString> code = fieldOf(request, "product_no")) {
    // The product itself is left out of the comparison by its id, so an update may send its own
    // number again. On a create the id is already a fresh one, so every stored product is
    // compared.
    for (const Json& other : products) {
      if (idOf(other) != idOf(product) && DataStore::idText(other.value("product_no", Json())) == code->trimmed()) {
        return invalid("product_no", QStringLiteral("The product no has already been taken."));
      }
    }
    product["product_no"] = text(code->trimmed());
  }
  if (const std::optional<QString> categoryId = fieldOf(request, "category_id")) {
    // The category must exist in the same branch. Together with the check in deleteCategory this
    // keeps products from pointing at a category that is gone.
    if (!findById(records(backend, scope, "categories"), categoryId->trimmed())) {
      return invalid("category_id", QStringLiteral("The selected category id is invalid."));
    }
    product["category_id"] = numberOrText(categoryId->trimmed());
  }
  if (const std::optional<std::vector<QString>> ids = addonIdsOf(request)) {
    // The new list is built apart and assigned once every id has been found, and it replaces the
    // old list as a whole: a product with groups 1 and 2 that is sent only 2 keeps only 2.
    Json list = Json::array();
    for (const QString& id : *ids) {
      if (!findById(records(backend, scope, "addon_groups"), id)) {
        return invalid("addon_group_ids", QStringLiteral("The selected addon group ids are invalid."));
      }
      list.push_back(numberOrText(id));
    }
    product["addon_group_ids"] = list;
  }
  // Free texts with no check of their own. A blank value is stored as an empty text, so a client
  // can clear them.
  for (const char* field : {"tax_code", "narration"}) {
    if (const std::optional<QString> value = fieldOf(request, field)) product[field] = text(value->trimmed());
  }
  // Whole numbers only: "2.5" is refused with 422, not rounded.
  for (const char* field : {"product_sku_id", "stock"}) {
    const std::optional<QString> value = fieldOf(request, field);
    if (!value) continue;
    bool ok = false;
    const qint64 number = value->trimmed().toLongLong(&ok);
    if (!ok) return invalid(field, QStringLiteral("The %1 must be an integer.").arg(QLatin1String(field)));
    product[field] = number;
  }
  // The image must stay the last field handled. Its insert into the storage is a lasting effect,
  // and the caller cannot undo it; placed earlier, a later field's error would refuse the product
  // but leave the file behind. A part named "image" that is not a file is ignored.
  if (const MultipartPart* image = request.part(QStringLiteral("image")); image && image->isFile()) {
    // Lists the accepted types and the file extension each gets in the storage path; image/jpeg
    // becomes "jpg". To accept another type, add it here.
    static const QHash<QByteArray, QString> extensions{{"image/png", QStringLiteral("png")},
                                                       {"image/jpeg", QStringLiteral("jpg")},
                                                       {"image/webp", QStringLiteral("webp")},
                                                       {"image/gif", QStringLiteral("gif")}};
    const QByteArray type = image->contentType.trimmed().toLower();
    if (!extensions.contains(type)) return invalid("image", QStringLiteral("The image must be an image."));
    if (image->data.isEmpty() || image->data.size() > kMaxImageBytes) {
      return invalid("image", QStringLiteral("The image must not be empty or larger than 2 MB."));
    }
    // The stored name is the back end's own; the client's file name never becomes a path.
    const QString path = QStringLiteral("products/upload-%1.%2").arg(storage.size() + 1).arg(extensions.value(type));
    storage.insert(path, StoredFile{type, image->data});
    product["image"] = text(path);
  }
  return std::nullopt;
}

// The base packaging sells at the product's own price: after the price or the VAT rate changed, its sale price
// follows, and so does its price with VAT where it states one. The other packagings keep their own prices.
void keepBasePackagingPrice(Json& product) {
  // Works on the product handed in, after its new price and rate have been set. Without a list of
  // packagings or a numeric price there is nothing to carry over, and the product stays as it is.
  // A missing VAT rate counts as 0, which makes the price with VAT equal to the price, rounded to
  // cents.
  const auto packagings = product.find("packagings");
  const auto price = product.find("price");
  if (packagings == product.end() || !packagings->is_array() || price == product.end() || !price->is_number()) return;
  const auto rate = product.find("vat_rate");
  const double vatRate = rate != product.end() && rate->is_number() ? rate->get<double>() : 0;
  const double salePrice = price->get<double>();
  // Rounds to whole cents by way of a hundredfold value: 19.99 at 15 % is 22.9885, times 100 is
  // 2298.85, rounded 2299, so 22.99.
  const double inclVat = std::round(salePrice * (1 + vatRate / 100) * 100) / 100;
  for (Json& packaging : *packagings) {
    if (!packaging.is_object()) continue;
    // The flag is accepted as true, as the number 1 or as the text "1". A packaging without it is
    // not a base packaging.
    const Json base = packaging.value("is_base", Json(false));
    if (base != Json(true) && base != Json(1) && base != Json("1")) continue;
    packaging["sale_price"] = salePrice;
    if (packaging.contains("sale_price_incl_vat")) packaging["sale_price_incl_vat"] = inclVat;
  }
}

// Gives one of two answers. With "packaging_barcode" it is a barcode lookup that ignores the page,
// the category and the order; otherwise it filters, sorts and pages the branch's products. Both
// work with pointers into the stored list, so no product may be added or removed before the answer
// is built.
HttpResponse listProducts(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  Json& products = records(backend, scope, "products");
  const Json& groups = records(backend, scope, "addon_groups");
  const Json& categories = records(backend, scope, "categories");
  // Out-of-range values are moved to the nearest limit: 50 becomes 15 and 0 becomes 1. An
  // unreadable value gives the default of 15.
  const qint64 perPage =
      std::clamp<qint64>(queryInt(request, QStringLiteral("per_page"), kMaxProductsPerPage), 1, kMaxProductsPerPage);
  const qint64 page = queryInt(request, QStringLiteral("page"), 1);

  if (const std::optional<QString> barcode = request.queryValue(QStringLiteral("packaging_barcode"))) {
    Json data = Json::array();
    std::vector<const Json*> matched;
    for (const Json& product : products) {
      // Holds a copy, because value() returns a temporary list that is gone after the inner loop.
      // If several packagings of a product share the code, the last one is kept.
      std::optional<Json> packaging;
      for (const Json& candidate : product.value("packagings", Json::array())) {
        if (DataStore::idText(candidate.value("barcode", Json())) == barcode->trimmed()) packaging = candidate;
      }
      // The product's own barcode counts only when no packaging matched. Such a product is listed
      // without "matched_packaging".
      if (!packaging && DataStore::idText(product.value("barcode", Json())) != barcode->trimmed()) continue;
      Json resource = productResource(product);
      if (packaging) resource["attributes"]["matched_packaging"] = *packaging;
      data.push_back(std::move(resource));
      matched.push_back(&product);
      // The search ends once a full page is found, so the lookup has no further pages; the total
      // in "meta" is the number of products returned.
      if (static_cast<qint64>(matched.size()) == perPage) break;
    }
    const PageWindow window = PageWindow::of(matched.size(), 1, perPage);
    return HttpResponse::json(
        Json{{"data", data}, {"included", includedFor(matched, groups, categories)}, {"meta", window.meta()}});
  }

  const std::optional<QString> categoryId = request.queryValue(QStringLiteral("category_id"));
  std::vector<const Json*> selected;
  for (const Json& product : products) {
    // An empty "category_id" is treated like an absent one and filters nothing.
    if (categoryId && !categoryId->isEmpty() &&
        DataStore::idText(product.value("category_id", Json())) != *categoryId) {
      continue;
    }
    selected.push_back(&product);
  }
  // With any other value, "id" included, the products keep their stored order, in which
  // createProduct puts new ones at the end.
  if (request.queryValue(QStringLiteral("order_by")).value_or(QString()) == u"order_index") {
    // The keys are read once per product, so a generated catalogue of many thousands pages quickly.
    struct Keyed {
      qint64 category;
      qint64 orderIndex;
      const Json* product;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(selected.size());
    for (const Json* product : selected) {
      keyed.push_back({categoryKeyOf(*product), orderIndexOf(*product), product});
    }
    // Sorts by category first, then by index within it: the pairs (2, 1), (1, 5), (1, 3) come out
    // as (1, 3), (1, 5), (2, 1). The sort is stable, so products with equal keys keep their stored
    // order and do not move between pages from one request to the next.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      if (a.category != b.category) return a.category < b.category;
      return a.orderIndex < b.orderIndex;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) selected[i] = keyed[i].product;
  }
  const PageWindow window = PageWindow::of(selected.size(), page, perPage);
  // Stays empty on the last page; productListPage gets the link only when there is a page to go
  // to.
  std::optional<QString> next;
  if (window.page < window.lastPage) next = pageLink(backend, request, window.page + 1);
  return HttpResponse::json(productListPage(selected, window, groups, categories, next));
}

HttpResponse showProduct(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  Json& products = records(backend, scope, "products");
  const Json* product = productByKey(products, request.param(QStringLiteral("key")));
  if (!product) return HttpResponse::message(404, QStringLiteral("Product not found."));
  return HttpResponse::json(Json{{"data", productResource(*product)},
                                 {"included", includedFor({product}, records(backend, scope, "addon_groups"),
                                                          records(backend, scope, "categories"))}});
}

HttpResponse createProduct(LocalBackend& backend, Storage& storage, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  Json& products = records(backend, scope, "products");
  // Values a new product has before the request's fields are applied. The order index is the count
  // plus one: in a branch with 40 products the new one gets 41.
  Json product{{"id", nextRecordId(products)},   {"vat_rate", 15},
               {"status", "active"},          {"addon_group_ids", Json::array()},
               {"packagings", Json::array()}, {"order_index", static_cast<qint64>(products.size()) + 1}};
  // The product joins the list only after every field has passed, so a refused request adds
  // nothing.
  if (auto error = applyProductFields(backend, scope, request, product, true, storage)) return *error;
  products.push_back(product);
  return HttpResponse::json(201, Json{{"data", plainProduct(product, records(backend, scope, "addon_groups"),
                                                            records(backend, scope, "categories"))}});
}

HttpResponse updateProduct(LocalBackend& backend, Storage& storage, const HttpRequest& request) {
  // The method comes from the form or the JSON body, in any letter case. It is checked before the
  // product is looked up, so a request without it gets 405 even for an unknown key.
  const QString method = fieldOf(request, "_method").value_or(QString()).trimmed().toUpper();
  if (method != u"PUT" && method != u"PATCH") {
    return HttpResponse::message(405, QStringLiteral("The POST method is not supported for this route."))
        .withHeader("Allow", "GET, HEAD");
  }
  const Scope scope = scopeOf(request);
  Json& products = records(backend, scope, "products");
  Json* product = productByKey(products, request.param(QStringLiteral("key")));
  if (!product) return HttpResponse::message(404, QStringLiteral("Product not found."));
  // The fields are applied to a copy. applyProductFields sets them one by one and may stop
  // halfway, and the stored product must not be left with half of the changes.
  Json changed = *product;
  if (auto error = applyProductFields(backend, scope, request, changed, false, storage)) return *error;
  // Runs only when the price or the rate was sent, so an update of other fields does not overwrite
  // the base packaging's sale price.
  if (fieldOf(request, "price") || fieldOf(request, "vat_rate")) keepBasePackagingPrice(changed);
  *product = changed;
  return HttpResponse::json(Json{{"data", plainProduct(*product, records(backend, scope, "addon_groups"),
                                                       records(backend, scope, "categories"))}});
}

// Applies {"items": [{"id", "order_index"}]} to the records' `orderKey`.
HttpResponse reorder(Json& list, const HttpRequest& request, const char* orderKey, const QString& done) {
  // Null when the body is absent, is not an object or has no "items"; the test below then answers
  // 422 for these and for "items" that is no array.
  const Json* items = request.json && request.json->is_object() && request.json->contains("items")
                          ? &(*request.json)["items"]
                          : nullptr;
  if (!items || !items->is_array()) return invalid("items", QStringLiteral("The items field is required."));
  // All items are checked before the first one is written, so one unknown id or non-integer index
  // leaves the whole order unchanged. The second loop relies on this when it uses the result of
  // findById without a test.
  for (const Json& item : *items) {
    if (!item.is_object() || !findById(list, DataStore::idText(item.value("id", Json()))) ||
        !item.value("order_index", Json()).is_number_integer()) {
      return invalid("items", QStringLiteral("The selected items are invalid."));
    }
  }
  // Clients send "order_index" for both lists, while the record keeps it under `orderKey`, which
  // is "sort_order" for categories. Records not named keep their index, and if an id occurs twice
  // the last item counts.
  for (const Json& item : *items) (*findById(list, DataStore::idText(item["id"])))[orderKey] = item["order_index"];
  return HttpResponse::message(200, done);
}

// ---- categories ----

Json categoryOut(const Json& category, const Json& products) {
  Json out = category;
  qint64 count = 0;
  for (const Json& product : products) {
    if (DataStore::idText(product.value("category_id", Json())) == idOf(category)) ++count;
  }
  out["products_count"] = count;
  return out;
}

// A record without the flag is active; only the boolean false makes it inactive.
bool isActive(const Json& record) { return record.value("is_active", Json(true)) != Json(false); }

HttpResponse listCategories(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  const Json& categories = records(backend, scope, "categories");
  const Json& products = records(backend, scope, "products");
  const bool withDisabled = queryFlag(request, QStringLiteral("with_disabled"));
  std::vector<const Json*> selected;
  for (const Json& category : categories) {
    if (withDisabled || isActive(category)) selected.push_back(&category);
  }
  // Sorts the pointers, so the stored list keeps its order. A category without "sort_order" counts
  // as 0, and equal values stay in stored order.
  std::stable_sort(selected.begin(), selected.end(), [](const Json* a, const Json* b) {
    return a->value("sort_order", Json(0)).get<qint64>() < b->value("sort_order", Json(0)).get<qint64>();
  });
  const PageWindow window =
      PageWindow::of(selected.size(), queryInt(request, QStringLiteral("page"), 1),
                     std::clamp<qint64>(queryInt(request, QStringLiteral("per_page"), kMaxPerPage), 1, kMaxPerPage));
  Json data = Json::array();
  // The products are counted only for the categories on this page, since each count is a full pass
  // over the products.
  for (std::size_t i = window.begin; i < window.end; ++i) data.push_back(categoryOut(*selected[i], products));
  return HttpResponse::json(Json{{"data", data}, {"meta", window.meta()}});
}

// `name` as it is stored (cleanCatalogueRecordName).
std::optional<HttpResponse> checkCategoryName(const Json& categories, const QString& name, const QString& ownId) {
  if (name.isEmpty()) return invalid("name", QStringLiteral("The name field is required."));
  for (const Json& other : categories) {
    if (idOf(other) != ownId &&
        QString::fromStdString(other.value("name", std::string())).compare(name, Qt::CaseInsensitive) == 0) {
      return invalid("name", QStringLiteral("The name has already been taken."));
    }
  }
  return std::nullopt;
}

HttpResponse createCategory(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  Json& categories = records(backend, scope, "categories");
  const QString name = cleanCatalogueRecordName(fieldOf(request, "name").value_or(QString()));
  if (auto error = checkCategoryName(categories, name, QString())) return *error;
  // The id also serves as the first "sort_order", which places a new category after those whose
  // order still equals their smaller ids.
  const qint64 id = nextRecordId(categories);
  Json category{{"id", id}, {"name", text(name)}, {"is_active", true}, {"sort_order", id}};
  categories.push_back(category);
  return HttpResponse::json(201, Json{{"data", categoryOut(category, records(backend, scope, "products"))}});
}

HttpResponse updateCategory(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  Json& categories = records(backend, scope, "categories");
  Json* category = findById(categories, request.param(QStringLiteral("id")));
  if (!category) return HttpResponse::message(404, QStringLiteral("Category not found."));
  // The name is needed on every update, even when only "is_active" is to change. It is checked
  // before anything is written, so a refused request leaves the category as it was.
  const QString name = cleanCatalogueRecordName(fieldOf(request, "name").value_or(QString()));
  if (auto error = checkCategoryName(categories, name, idOf(*category))) return *error;
  (*category)["name"] = text(name);
  (*category)["name_en"] = text(name);
  // Only a boolean is taken over; any other value is passed over without an error. Sending false
  // here is how a category gets disabled.
  if (request.json && request.json->contains("is_active") && (*request.json)["is_active"].is_boolean()) {
    (*category)["is_active"] = (*request.json)["is_active"];
  }
  return HttpResponse::json(Json{{"data", categoryOut(*category, records(backend, scope, "products"))}});
}

// Needs no body, unlike updateCategory, which insists on a name. Enabling an active category
// changes nothing and succeeds too.
HttpResponse enableCategory(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  Json* category = findById(records(backend, scope, "categories"), request.param(QStringLiteral("id")));
  if (!category) return HttpResponse::message(404, QStringLiteral("Category not found."));
  (*category)["is_active"] = true;
  return HttpResponse::json(Json{{"data", categoryOut(*category, records(backend, scope, "products"))}});
}

HttpResponse deleteCategory(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  Json& categories = records(backend, scope, "categories");
  const QString id = request.param(QStringLiteral("id"));
  if (!findById(categories, id)) return HttpResponse::message(404, QStringLiteral("Category not found."));
  // Deleting a category in use would leave products with the id of a category that no longer
  // exists, so one such product is enough to refuse.
  for (const Json& product : records(backend, scope, "products")) {
    if (DataStore::idText(product.value("category_id", Json())) == id) {
      return HttpResponse::message(422, QStringLiteral("The category still has products."));
    }
  }
  categories.erase(std::remove_if(categories.begin(), categories.end(), [&](const Json& c) { return idOf(c) == id; }),
                   categories.end());
  return HttpResponse::message(200, QStringLiteral("Category deleted."));
}

// ---- add-on groups ----

HttpResponse listAddonGroups(LocalBackend& backend, const HttpRequest& request) {
  // Groups are listed in their stored order; unlike categories they are not sorted.
  const Json& groups = records(backend, scopeOf(request), "addon_groups");
  const bool withDisabled = queryFlag(request, QStringLiteral("with_disabled"));
  std::vector<const Json*> selected;
  for (const Json& group : groups) {
    if (withDisabled || isActive(group)) selected.push_back(&group);
  }
  const PageWindow window =
      PageWindow::of(selected.size(), queryInt(request, QStringLiteral("page"), 1),
                     std::clamp<qint64>(queryInt(request, QStringLiteral("per_page"), kMaxPerPage), 1, kMaxPerPage));
  Json data = Json::array();
  for (std::size_t i = window.begin; i < window.end; ++i) data.push_back(addonGroupResource(*selected[i]));
  return HttpResponse::json(Json{{"data", data}, {"meta", window.meta()}});
}

// The group a create or update describes; an error answer when it is not valid.
std::optional<HttpResponse> readGroup(const HttpRequest& request, Json& groups, Json& group) {
  // A missing body, or one that is not an object, is read as an empty one and so ends in the error
  // for the missing name. `group` is filled step by step and may be half done when an error
  // returns, so callers pass a record that is not yet stored.
  const Json body = request.json && request.json->is_object() ? *request.json : Json::object();
  const QString name = cleanCatalogueRecordName(textOf(body, "name"));
  if (name.isEmpty()) return invalid("name", QStringLiteral("The name field is required."));
  group["name"] = text(name);
  if (body.contains("name_en")) group["name_en"] = cleanedNameValue(body["name_en"]);
  // These defaults apply on an update too, because updateAddonGroup starts from a record with
  // nothing but the id. A PUT without "is_active" therefore makes the group active.
  group["selection_type"] = body.value("selection_type", std::string("Single Choice"));
  group["is_required"] = body.value("is_required", false);
  group["is_active"] = body.value("is_active", true);
  // Finds the highest option id across all groups of the branch, not just this one, so that new
  // options are numbered on from there: with stored ids 4 and 9 the first new option gets 10.
  qint64 optionId = 0;
  for (const Json& other : groups) {
    for (const Json& option : other.value("options", Json::array())) {
      optionId = std::max(optionId, option.value("id", Json(0)).is_number_integer() ? option["id"].get<qint64>() : 0);
    }
  }
  Json options = Json::array();
  // The options sent replace the old ones as a whole, and a request without "options" leaves the
  // group with none.
  for (const Json& option : body.value("options", Json::array())) {
    if (!option.is_object() || cleanCatalogueRecordName(textOf(option, "name")).isEmpty()) {
      return invalid("options", QStringLiteral("Every option needs a name."));
    }
    // A price of 0 is valid, for an option without a surcharge. A price sent as text is refused,
    // unlike a product's price, which may come from a form.
    if (!option.value("price", Json()).is_number() || option["price"].get<double>() < 0) {
      return invalid("options", QStringLiteral("Every option needs a price."));
    }
    Json stored = option;
    stored["name"] = text(cleanCatalogueRecordName(textOf(option, "name")));
    if (stored.contains("name_en")) stored["name_en"] = cleanedNameValue(stored["name_en"]);
    // An integer id sent by the client is kept, so an existing option keeps its id through an
    // update; any other option gets the next number.
    if (!stored.value("id", Json()).is_number_integer()) stored["id"] = ++optionId;
    options.push_back(stored);
  }
  group["options"] = options;
  return std::nullopt;
}

HttpResponse createAddonGroup(LocalBackend& backend, const HttpRequest& request) {
  Json& groups = records(backend, scopeOf(request), "addon_groups");
  // The id is set first and readGroup fills in the rest. The group is added to the list only when
  // it is valid.
  Json group{{"id", nextRecordId(groups)}};
  if (auto error = readGroup(request, groups, group)) return *error;
  groups.push_back(group);
  return HttpResponse::json(201, Json{{"data", group}});
}

HttpResponse updateAddonGroup(LocalBackend& backend, const HttpRequest& request) {
  Json& groups = records(backend, scopeOf(request), "addon_groups");
  Json* group = findById(groups, request.param(QStringLiteral("id")));
  if (!group) return HttpResponse::message(404, QStringLiteral("Addon group not found."));
  // Starts from the id alone, not from a copy of the stored group, so a member the request leaves
  // out does not survive. The stored group is replaced only after readGroup has succeeded.
  Json changed{{"id", (*group)["id"]}};
  if (auto error = readGroup(request, groups, changed)) return *error;
  *group = changed;
  return HttpResponse::json(Json{{"data", *group}});
}

HttpResponse deleteAddonGroup(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  Json& groups = records(backend, scope, "addon_groups");
  const QString id = request.param(QStringLiteral("id"));
  if (!findById(groups, id)) return HttpResponse::message(404, QStringLiteral("Addon group not found."));
  groups.erase(std::remove_if(groups.begin(), groups.end(), [&](const Json& g) { return idOf(g) == id; }),
               groups.end());
  // The group's id is also taken out of every product of the branch, so no product refers to a
  // group that is gone. Unlike a category, a group in use can thus be deleted.
  for (Json& product : records(backend, scope, "products")) {
    // Tested first because operator[] on a missing member would add a null one to the product.
    if (!product.contains("addon_group_ids")) continue;
    Json& ids = product["addon_group_ids"];
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](const Json& g) { return DataStore::idText(g) == id; }),
              ids.end());
  }
  return HttpResponse::message(200, QStringLiteral("Addon group deleted."));
}

// ---- storage ----

bool referencedByAProduct(LocalBackend& backend, const QString& path) {
  DataStore& data = backend.data();
  for (const Json& company : data.companies()) {
    const QString companyId = DataStore::idText(company.value("id", Json()));
    for (const Json& branch : data.branches(companyId)) {
      const Scope scope{companyId, DataStore::idText(branch.value("id", Json()))};
      for (const Json& product : records(backend, scope, "products")) {
        if (QString::fromStdString(product.value("image", std::string())) == path) return true;
      }
    }
  }
  return false;
}

HttpResponse storedFile(LocalBackend& backend, const Storage& storage, const HttpRequest& request) {
  const QString path = QStringLiteral("products/") + request.param(QStringLiteral("file"));
  HttpResponse response;
  // Uploads are looked up first: an uploaded PNG is also a path that a product refers to, and
  // would otherwise be answered with a generated picture.
  if (const auto found = storage.constFind(path); found != storage.constEnd()) {
    response.body = found->bytes;
    // An upload goes out with the type it was stored under, whatever the extension in the path.
    response.withHeader("Content-Type", found->contentType);
  } else if (path.endsWith(u".png") && referencedByAProduct(backend, path)) {
    response.body = demoImagePng(path);
    response.withHeader("Content-Type", "image/png");
  } else {
    return HttpResponse::message(404, QStringLiteral("Not found."));
  }
  return response;
}

}  // namespace

// Registers each route with a handler that keeps a reference to `backend`, so the backend must
// outlive the handlers in its router. Handlers that deal with images also share one storage.
void registerCatalogueRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  // One storage for all companies and branches, held in memory only. Each handler that uses it
  // keeps a shared pointer, so it lives on after this function returns and goes away with the last
  // of those handlers.
  auto storage = std::make_shared<Storage>();
  // Wraps a plain handler function for a route that needs a signed-in user. The inner lambda
  // copies the handler pointer, since the parameter is gone by the time a request arrives.
  const auto add = [&](const QByteArray& method, const char* path,
                       HttpResponse (*handler)(LocalBackend&, const HttpRequest&)) {
    router.add(method, branchPattern(path), Access::Protected,
               [&backend, handler](const HttpRequest& request) { return handler(backend, request); });
  };
  // The same for the handlers that write images; `storage` is captured by value, which keeps it
  // alive.
  const auto addWithStorage = [&](const QByteArray& method, const char* path,
                                  HttpResponse (*handler)(LocalBackend&, Storage&, const HttpRequest&)) {
    router.add(method, branchPattern(path), Access::Protected,
               [&backend, storage, handler](const HttpRequest& request) { return handler(backend, *storage, request); });
  };

  add("GET", "/products", listProducts);
  add("GET", "/products/{key}", showProduct);
  addWithStorage("POST", "/products", createProduct);
  addWithStorage("POST", "/products/{key}", updateProduct);
  // The list and the member are chosen here, so that reorder can serve products and categories
  // alike.
  router.add("POST", branchPattern("/products/reorder"), Access::Protected, [&backend](const HttpRequest& request) {
    return reorder(records(backend, scopeOf(request), "products"), request, "order_index",
                   QStringLiteral("Product order saved."));
  });

  add("GET", "/categories", listCategories);
  add("POST", "/categories", createCategory);
  router.add("PUT", branchPattern("/categories/{id}"), Access::Protected, [](const HttpRequest&) {
    return HttpResponse::message(405, QStringLiteral("The PUT method is not supported for this route. Supported "
                                                     "methods: GET, HEAD, POST, DELETE."))
        .withHeader("Allow", "GET, HEAD, POST, DELETE");
  });
  add("POST", "/categories/{id}", updateCategory);
  add("POST", "/categories/{id}/enable", enableCategory);
  add("DELETE", "/categories/{id}", deleteCategory);
  // Writes to "sort_order", the member listCategories sorts by.
  router.add("POST", branchPattern("/categories/reorder"), Access::Protected, [&backend](const HttpRequest& request) {
    return reorder(records(backend, scopeOf(request), "categories"), request, "sort_order",
                   QStringLiteral("Category order saved."));
  });

  add("GET", "/addon-groups", listAddonGroups);
  add("POST", "/addon-groups", createAddonGroup);
  add("PUT", "/addon-groups/{id}", updateAddonGroup);
  add("DELETE", "/addon-groups/{id}", deleteAddonGroup);

  // Answers with the branch's stored list as a whole, without paging or filtering.
  router.add("GET", branchPattern("/tax-codes"), Access::Protected, [&backend](const HttpRequest& request) {
    return HttpResponse::json(Json{{"data", records(backend, scopeOf(request), "tax_codes")}});
  });

  // Uses the same storage as the product handlers, so an image can be fetched as soon as the write
  // has been answered. Public access means that no bearer token is needed.
  router.add("GET", QStringLiteral("/storage/products/{file}"), Access::Public,
             [&backend, storage](const HttpRequest& request) { return storedFile(backend, *storage, request); });
}

}  // namespace orvo::backend
