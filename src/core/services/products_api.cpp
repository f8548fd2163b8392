/*
 * Loads and changes the products and categories of the selected company and branch. The public
 * methods start coroutines that share one State, so the client, session and category cache outlive
 * the API object while a task runs. Requests go either through sendMapped, which throws a
 * ProductsApiException on failure, or through attempt, which returns the failure so that the
 * caller can try something else. The category cache is filled on demand, adjusted after category
 * writes and emptied after a reorder; product writes use it to turn a group name into a category
 * id.
 */
#include "core/services/products_api.h"

#include <QMimeDatabase>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "core/mappers/mgmt_product_mapper.h"
#include "core/mappers/pos_product_mapper.h"
#include "core/models/record_format_error.h"
#include "core/services/list_pages.h"
#include "core/services/products_page.h"
#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "core/utils/cart_line_price_edit.h"
#include "core/utils/fixed_decimals.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"
#include "core/utils/number_parsing.h"
#include "core/utils/path_segment.h"
#include "core/utils/url_origin.h"
#include "platform/l10n/translation_loader.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {

// Owned jointly by the API object and its running tasks. Tasks can interleave at a co_await, so an
// iterator into the cache must not be kept across one.
struct ProductsApi::State {
  std::shared_ptr<net::HttpClient> http;
  std::shared_ptr<SessionStorage> session;
  std::vector<Json> categories;  // the category cache
};

namespace {

using State = ProductsApi::State;
using StatePtr = std::shared_ptr<State>;

constexpr int kProductsPerPage = 100;
constexpr int kCategoriesPerPage = 100;
constexpr int kBarcodeMatches = 10;

QString noProductMessage() { return QStringLiteral("No product data returned from server."); }
QString noCategoryMessage() { return QStringLiteral("No category data returned from server."); }
QString categoryNameRequired() { return QStringLiteral("Category name is required."); }
QString categoryIdRequired() { return QStringLiteral("Category id is required."); }

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// The tenant's path + resourcePath, or the products client's missing-tenant failure.
QString scopedPath(const State& state, const QString& resourcePath) {
  const std::optional<QString> tenant = resource::tenantPath(*state.session);
  if (!tenant) throw ProductsApiException(ProductsApi::tenantRequiredMessage());
  return *tenant + resourcePath;
}

// Sends the request; a failure of the HTTP client becomes ProductsApi::mapHttpError.
QCoro::Task<net::HttpResponse> sendMapped(std::shared_ptr<net::HttpClient> http, net::HttpRequest request) {
  // The mapped failure is thrown again as this client's own exception type, carrying over its
  // message only.
  return resource::withMappedErrors(http->send(std::move(request)), ProductsApi::fallbackMessage(),
                                    [](const ApiException& mapped) { throw ProductsApiException(mapped.message()); });
}

// The decoded body, moved out of the answer (an empty object when there is none).
Json takeBody(net::HttpResponse& response) {
  // Call it once per answer: the body is moved out, and a second call would find only what the
  // move left behind.
  return response.data.is_null() ? Json::object() : std::move(response.data);
}

// The answer of a request, or the HTTP client's failure (other failures pass through).
struct Attempt {
  net::HttpResponse response;
  // When this is set, the response beside it is still default constructed and says nothing about
  // the server's answer.
  std::optional<net::HttpError> failure;
};

// Hands the failure back as a value. C++ does not allow co_await inside a catch handler, so a
// caller that wants to send a second request needs the failure outside of one.
QCoro::Task<Attempt> attempt(std::shared_ptr<net::HttpClient> http, net::HttpRequest request) {
  Attempt out;
  try {
    // The send call stands inside the try too, so a failure thrown before there is anything to
    // await is also caught.
    auto sent = http->send(std::move(request));
    out.response = co_await std::move(sent);
  } catch (const net::HttpError& error) {
    out.failure.emplace(error);
  }
  co_return out;
}

// The result points into body, so body must stay alive and unchanged while it is used.
const Json* listOrNull(const Json& body, const char* key) {
  const Json& value = firstPresentValue(body, key);
  return value.is_array() ? &value : nullptr;
}

// Gives different spellings of one address the same key, for example a path with "/a/../products"
// and one with "/products", so that a repeated link is recognised.
QString urlKey(const QUrl& url) { return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded); }

// The next link when it may be requested: absolute, on the API's own origin and not requested yet.
std::optional<QString> followableLink(const std::optional<QString>& next, const net::HttpClient& http,
                                      const QSet<QString>& requested) {
  if (!next || next->isEmpty()) return std::nullopt;
  // A relative link such as "/products?page=2" is not followed. The caller then goes on by page
  // number, so the list is still walked when the answer states its pages.
  if (!next->startsWith(u"http://") && !next->startsWith(u"https://")) return std::nullopt;
  const QUrl link(*next);
  const QUrl api(http.options().baseUrl ? http.options().baseUrl() : QString());
  // Links come from the answer's body, so the origin is compared with the configured base URL
  // before a request goes there.
  if (!isSameOrigin(link, api)) return std::nullopt;
  // Without this, an answer whose next link leads back to an earlier page would send the walk
  // round in circles.
  if (requested.contains(urlKey(link))) return std::nullopt;
  return *next;
}

// Walks the product list page by page, preferring the answer's next link and falling back to page
// numbers. A failed page ends the whole fetch with an exception, so the caller gets no partial
// list.
QCoro::Task<std::vector<Product>> fetchProducts(StatePtr state, AddonGroupsById catalogue,
                                                std::optional<QString> categoryId) {
  const QString path = scopedPath(*state, QStringLiteral("/products"));
  std::vector<Product> products;
  QSet<QString> requested;
  qint64 pageNumber = 1;
  std::optional<QString> next;
  for (int pagesRead = 0;; ++pagesRead) {
    // Checked before a request is built, so exactly kMaxPages pages can be read and needing one
    // more throws. A cut-off catalogue would look complete to the caller, hence an exception
    // instead of the products read so far.
    if (pagesRead == ListPages::kMaxPages) {
      throw ProductsApiException(
          orvo::tr(QStringLiteral("pos.catalog.list_too_long"), {{QStringLiteral("pages"), ListPages::kMaxPages}}));
    }
    net::HttpRequest request;
    if (next) {
      request = resource::jsonRequest(QStringLiteral("GET"), *next);
      // Marked before sending, in the same normalized form that followableLink looks up.
      requested.insert(urlKey(QUrl(*next)));
    } else {
      net::QueryItems query{{QStringLiteral("per_page"), QString::number(kProductsPerPage)},
                            {QStringLiteral("page"), QString::number(pageNumber)},
                            {QStringLiteral("order_by"), QStringLiteral("order_index")}};
      if (categoryId && !categoryId->isEmpty()) query.append({QStringLiteral("category_id"), *categoryId});
      request = resource::jsonRequest(QStringLiteral("GET"), path, std::move(query));
    }
    net::HttpResponse response = co_await sendMapped(state->http, std::move(request));
    // The answer's own address is marked as well. It covers pages asked for by number, which a
    // later link could name again, and answers whose final address differs from the requested one.
    requested.insert(urlKey(response.url));

    const ProductsPage page = ProductsPage::fromJson(takeBody(response));
    // Refers to the included records inside page, so page has to live until the loop over its
    // records is done.
    const IncludedResources included(&page.included);
    for (const Json& record : page.data) {
      if (!record.is_object()) continue;
      Product product = PosProductMapper::fromApiJson(record, catalogue, included);
      if (PosProductMapper::isValidProduct(product)) products.push_back(std::move(product));
    }

    next = followableLink(page.next, *state->http, requested);
    if (next) continue;
    // By number: the page after both the one asked for and the one the answer says it is (after
    // following links the two differ), never past the stated last page.
    const qint64 following = std::max(pageNumber, page.pages.current) + 1;
    // If page 1 was asked for by number and links then led to page 3 of 5, following is max(1, 3)
    // + 1 = 4 and page 4 is next. If the answers keep claiming page 1 of 5, the number asked for
    // still rises to 5; then following is 6 and the walk ends.
    if (page.pages.current < page.pages.last && following <= page.pages.last) {
      pageNumber = following;
      continue;
    }
    break;
  }
  co_return products;
}

// An object under "data" is mapped as it stands. unwrapProduct is asked only when there is none,
// so what it can still find is a record at the top level of the body.
std::optional<Product> productOfBody(const Json& body, const AddonGroupsById& catalogue) {
  const Json* included = listOrNull(body, "included");
  if (const Json& data = firstPresentValue(body, "data"); data.is_object()) {
    return PosProductMapper::fromApiJson(data, catalogue, included);
  }
  const std::optional<Json> record = ProductsApi::unwrapProduct(body);
  if (!record) return std::nullopt;
  return PosProductMapper::fromApiJson(*record, catalogue, included);
}

QCoro::Task<std::optional<Product>> fetchProductById(StatePtr state, QString id, AddonGroupsById catalogue) {
  if (isBlank(id)) co_return std::nullopt;
  const QString path = scopedPath(*state, QStringLiteral("/products/") + encodePathSegment(id));
  Attempt read = co_await attempt(state->http, resource::jsonRequest(QStringLiteral("GET"), path));
  // A failed request reads as "no product", whether the id is unknown or the connection was lost.
  // A missing company or branch still throws, from scopedPath above.
  if (read.failure) co_return std::nullopt;
  co_return productOfBody(takeBody(read.response), catalogue);
}

// Looks a product up by the barcode of its packaging. A blank barcode gives no product without a
// request; unlike the lookup by id, a failed request throws.
QCoro::Task<std::optional<Product>> fetchByBarcode(StatePtr state, QString barcode) {
  const QString trimmed = barcode.trimmed();
  if (trimmed.isEmpty()) co_return std::nullopt;
  const QString path = scopedPath(*state, QStringLiteral("/products"));
  const net::QueryItems query{{QStringLiteral("packaging_barcode"), trimmed},
                              {QStringLiteral("per_page"), QString::number(kBarcodeMatches)}};
  net::HttpResponse response =
      co_await sendMapped(state->http, resource::jsonRequest(QStringLiteral("GET"), path, query));
  // Kept as a named value because the included list passed to the mapper points into it.
  const Json body = takeBody(response);
  const std::vector<Json> records = ApiJson::extractList(body);
  if (records.empty()) co_return std::nullopt;
  // Several matches may come back, and the first one in the answer's order wins. The add-on
  // catalogue is empty here, so the mapper has just the record and its included list to work from.
  co_return PosProductMapper::fromApiJson(records.front(), {}, listOrNull(body, "included"));
}

// ---- categories ----

QString idTextOf(const Json& record) { return readText(record, "id"); }

// Fills the category cache unless it already holds something. An empty cache counts as not loaded,
// so a branch without categories is asked again on each call. Failed requests do not throw here;
// what was read before the failure is kept.
QCoro::Task<> ensureCategories(StatePtr state) {
  if (!state->categories.empty()) co_return;
  const QString path = scopedPath(*state, QStringLiteral("/categories"));
  std::vector<Json> collected;
  qint64 page = 1;
  bool withDisabled = true;
  // Counts answered pages only. The retry without "with_disabled" does not use up a page, and it
  // can happen just once because the flag is then off.
  for (int pagesRead = 0; pagesRead < ListPages::kMaxPages;) {
    net::QueryItems query{{QStringLiteral("per_page"), QString::number(kCategoriesPerPage)},
                          {QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("order_by"), QStringLiteral("order_index")}};
    if (withDisabled) query.append({QStringLiteral("with_disabled"), QStringLiteral("1")});
    net::HttpRequest request = resource::jsonRequest(QStringLiteral("GET"), path, std::move(query));
    Attempt read = co_await attempt(state->http, std::move(request));
    if (read.failure) {
      // Some back ends refuse "with_disabled": ask for page 1 once more without it.
      if (page == 1 && withDisabled && collected.empty()) {
        withDisabled = false;
        continue;
      }
      // A failure on a later page keeps the pages already collected. A failure on page 1 leaves
      // the cache empty, so the next call tries again.
      break;
    }
    ++pagesRead;
    const Json body = takeBody(read.response);
    if (const Json* data = listOrNull(body, "data")) {
      for (const Json& record : *data) {
        if (record.is_object()) collected.push_back(record);
      }
    }
    const ListPages pages = ListPages::fromBody(body);
    // Both the answer's position and the local counter must be below the last page. If a back end
    // keeps stating page 1 of 3, the counter still ends the walk after page 3; an answer without
    // page numbers reads as 1 of 1 and ends it at once.
    if (pages.current < pages.last && page < pages.last) {
      ++page;
      continue;
    }
    break;
  }
  // Stored in one step after the last request, so another task running in between does not see a
  // half-filled cache.
  state->categories = std::move(collected);
}

// Picks the category for a product write. An id in the draft wins; otherwise the group name is
// looked up, which may load the categories first. A blank name, "Products" or an unknown name
// gives no id, and the form then leaves the category out.
QCoro::Task<std::optional<QString>> draftCategoryId(StatePtr state, NewProductDraft draft) {
  if (draft.categoryId && !draft.categoryId->isEmpty()) co_return draft.categoryId;
  if (isBlank(draft.groupName) || draft.groupName == u"Products") co_return std::nullopt;
  co_await ensureCategories(state);
  co_return ProductsApi::categoryIdForName(state->categories, draft.groupName);
}

// Puts the category from a server answer into the cache, replacing the entry with the same id or
// adding a new one, and throws when the answer holds none. It is a plain function, so no other
// task can change the cache between finding the entry and writing to it.
PosCategory finishCategoryUpdate(State& state, const QString& id, const Json& body) {
  const std::optional<PosCategory> category = ProductsApi::unwrapCategory(body);
  if (!category) throw ProductsApiException(noCategoryMessage());
  Json record = ProductsApi::categoryToCacheJson(*category);
  const auto cached =
      std::find_if(state.categories.begin(), state.categories.end(), [&](const Json& r) { return idTextOf(r) == id; });
  if (cached != state.categories.end()) {
    *cached = std::move(record);
  } else {
    state.categories.push_back(std::move(record));
  }
  return *category;
}

// Sends a category change; a failure of the HTTP client becomes mapCategoryMutationError(action).
QCoro::Task<net::HttpResponse> sendCategoryChange(std::shared_ptr<net::HttpClient> http, net::HttpRequest request,
                                                  QString action) {
  Attempt sent = co_await attempt(std::move(http), std::move(request));
  if (sent.failure) throw ProductsApi::mapCategoryMutationError(*sent.failure, action);
  co_return std::move(sent.response);
}

QCoro::Task<PosCategory> createCategoryTask(StatePtr state, QString name) {
  const QString trimmed = name.trimmed();
  // Checked ahead of the path, so a blank name is reported even when no company or branch is
  // selected.
  if (trimmed.isEmpty()) throw ProductsApiException(categoryNameRequired());
  const QString path = scopedPath(*state, QStringLiteral("/categories"));
  const Json body{{"name", trimmed.toStdString()}};
  net::HttpRequest request = resource::jsonRequest(QStringLiteral("POST"), path, {}, net::HttpBody::json(body));
  net::HttpResponse response = co_await sendCategoryChange(state->http, std::move(request), QStringLiteral("create"));
  const std::optional<PosCategory> category = ProductsApi::unwrapCategory(takeBody(response));
  if (!category) throw ProductsApiException(noCategoryMessage());
  // Added once the server has answered, so a product saved under this group name can find the new
  // id without reloading.
  state->categories.push_back(ProductsApi::categoryToCacheJson(*category));
  co_return *category;
}

// Renames a category and, when isActive is given, switches it on or off; disableCategory comes
// through here with false. The name is required in both cases because it is part of the body sent.
QCoro::Task<PosCategory> updateCategoryTask(StatePtr state, QString id, QString name, std::optional<bool> isActive) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw ProductsApiException(categoryNameRequired());
  if (isBlank(id)) throw ProductsApiException(categoryIdRequired());
  const QString path = scopedPath(*state, QStringLiteral("/categories/") + encodePathSegment(id));
  Json body{{"name", trimmed.toStdString()}};
  // Without a value the member is left out, so a plain rename says nothing about the active state.
  if (isActive) body["is_active"] = *isActive;

  net::HttpRequest put = resource::jsonRequest(QStringLiteral("PUT"), path, {}, net::HttpBody::json(body));
  Attempt sent = co_await attempt(state->http, std::move(put));
  if (sent.failure) {
    const int status = sent.failure->statusCode();
    // Other failures end the update here. After a 404 or 405 the same body is sent again as POST,
    // and if that fails too, it is the POST's failure the caller sees.
    if (status != 405 && status != 404) {
      throw ProductsApi::mapCategoryMutationError(*sent.failure, QStringLiteral("update"));
    }
    // Back ends that take changes only as POST answer the PUT with 405 (or 404).
    net::HttpRequest post = resource::jsonRequest(QStringLiteral("POST"), path, {}, net::HttpBody::json(body));
    sent.response = co_await sendCategoryChange(state->http, std::move(post), QStringLiteral("update"));
  }
  co_return finishCategoryUpdate(*state, id, takeBody(sent.response));
}

// Switches a category on and returns the best description available: the one in the answer, else
// the cached record marked active, else a category with nothing but its id and active flag set.
QCoro::Task<PosCategory> enableCategoryTask(StatePtr state, QString id) {
  if (isBlank(id)) throw ProductsApiException(categoryIdRequired());
  const QString path =
      scopedPath(*state, QStringLiteral("/categories/") + encodePathSegment(id) + QStringLiteral("/enable"));
  net::HttpRequest request =
      resource::jsonRequest(QStringLiteral("POST"), path, {}, net::HttpBody::json(Json::object()));
  net::HttpResponse response = co_await sendCategoryChange(state->http, std::move(request), QStringLiteral("enable"));
  const Json body = takeBody(response);
  // Asked first because finishCategoryUpdate throws on an answer without a category, while for
  // this request such an answer still means success.
  if (ProductsApi::unwrapCategory(body)) co_return finishCategoryUpdate(*state, id, body);

  const auto cached = std::find_if(state->categories.begin(), state->categories.end(),
                                   [&](const Json& r) { return idTextOf(r) == id; });
  if (cached != state->categories.end()) {
    // Changes only the active flag, so the name, count and other members of the cached record are
    // kept.
    Json record = *cached;
    record["is_active"] = true;
    *cached = record;
    co_return PosCategory::fromJson(record);
  }
  PosCategory category;
  category.id = id;
  category.isActive = true;
  co_return category;
}

QCoro::Task<> deleteCategoryTask(StatePtr state, QString id) {
  if (isBlank(id)) throw ProductsApiException(categoryIdRequired());
  const QString path = scopedPath(*state, QStringLiteral("/categories/") + encodePathSegment(id));
  net::HttpRequest request = resource::jsonRequest(QStringLiteral("DELETE"), path);
  co_await sendCategoryChange(state->http, std::move(request), QStringLiteral("delete"));
  // Reached only when the server accepted the delete, since a failure throws at the line above and
  // leaves the cache as it was.
  std::erase_if(state->categories, [&](const Json& r) { return idTextOf(r) == id; });
}

QCoro::Task<std::vector<PosCategory>> fetchCategoriesTask(StatePtr state, bool activeOnly) {
  // Forces a fresh load, as ensureCategories would otherwise return at once. Because that load
  // does not throw on a failed request, a list that could not be fetched comes back empty.
  state->categories.clear();
  co_await ensureCategories(state);
  std::vector<PosCategory> categories;
  for (const Json& record : state->categories) {
    PosCategory category = PosCategory::fromJson(record);
    // Filters the result only: inactive categories and those without an id stay in the cache for
    // later lookups.
    if (category.id.isEmpty() || (activeOnly && !category.isActive)) continue;
    categories.push_back(std::move(category));
  }
  co_return categories;
}

// Sends a new order for products or categories. An empty list returns before the tenant is checked
// and leaves the cache alone.
QCoro::Task<> postOrder(StatePtr state, QString resourcePath, Json items) {
  if (items.empty()) co_return;
  const QString path = scopedPath(*state, resourcePath);
  Json body = Json::object();
  body["items"] = std::move(items);
  net::HttpRequest request = resource::jsonRequest(QStringLiteral("POST"), path, {}, net::HttpBody::json(body));
  co_await sendMapped(state->http, std::move(request));
  // The cached records still carry the old order, so they are dropped and the next use loads them
  // again. After a failed request this line is not reached.
  state->categories.clear();
}

// ---- product writes ----

MgmtProduct productOfWriteAnswer(const Json& body) {
  const std::optional<Json> record = ProductsApi::unwrapProduct(body);
  if (!record) throw ProductsApiException(noProductMessage());
  return MgmtProductMapper::fromApiJson(*record);
}

QCoro::Task<MgmtProduct> createProductTask(StatePtr state, NewProductDraft draft) {
  // Built before the category lookup, so a missing company or branch fails before the categories
  // are requested.
  const QString path = scopedPath(*state, QStringLiteral("/products"));
  const std::optional<QString> categoryId = co_await draftCategoryId(state, draft);
  net::HttpRequest request = resource::jsonRequest(
      QStringLiteral("POST"), path, {}, net::HttpBody::multipart(ProductsApi::productForm(draft, categoryId)));
  net::HttpResponse response = co_await sendMapped(state->http, std::move(request));
  co_return productOfWriteAnswer(takeBody(response));
}

// Tries the product's possible addresses in turn until one takes the change. With id 12, code "A7"
// and SKU id 30, it writes to /products/12; on a 404 it reads /products/A7 and writes there only
// if the record is the same product, then does the same with /products/30. A failure other than
// 404 stops the search at once.
QCoro::Task<MgmtProduct> updateProductTask(StatePtr state, NewProductDraft draft, qint64 productId) {
  scopedPath(*state, QStringLiteral("/products"));  // the missing-tenant failure comes first
  const std::optional<QString> categoryId = co_await draftCategoryId(state, draft);
  const std::vector<QString> candidates = ProductsApi::updateCandidates(draft, productId);
  std::optional<net::HttpError> last404;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const QString path = scopedPath(*state, QStringLiteral("/products/") + encodePathSegment(candidates[i]));
    if (i > 0) {
      // Another address of the product: write there only when it leads to this very product.
      Attempt check = co_await attempt(state->http, resource::jsonRequest(QStringLiteral("GET"), path));
      if (check.failure) {
        if (check.failure->statusCode() != 404) throw ProductsApi::mapHttpError(*check.failure);
        last404 = std::move(check.failure);
        continue;
      }
      const std::optional<Json> record = ProductsApi::unwrapProduct(takeBody(check.response));
      if (!record || !ProductsApi::isSameProduct(ApiJson::flattenRecord(*record), productId, draft.productSkuId)) {
        // Nothing is recorded here: to get past the first candidate, its write must already have
        // failed with 404, so last404 is set.
        continue;
      }
    }

    // Goes out as a POST whose "_method" field says PUT. Request and form are built anew for each
    // candidate because sending moves them away.
    net::HttpRequest request = resource::jsonRequest(
        QStringLiteral("POST"), path, {},
        net::HttpBody::multipart(ProductsApi::productForm(draft, categoryId, QStringLiteral("PUT"))));
    Attempt write = co_await attempt(state->http, std::move(request));
    if (write.failure) {
      if (write.failure->statusCode() != 404) throw ProductsApi::mapHttpError(*write.failure);
      last404 = std::move(write.failure);
      continue;
    }
    co_return productOfWriteAnswer(takeBody(write.response));
  }
  // The candidate list holds at least the product id, and its first round returns, throws or
  // stores a 404, so there is a failure to report here.
  throw ProductsApi::mapHttpError(*last404);
}

}  // namespace

ProductsApi::ProductsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : state_(std::make_shared<State>(State{std::move(http), std::move(session), {}})) {}

QCoro::Task<std::vector<Product>> ProductsApi::fetchPosProducts(AddonGroupsById addonCatalogue,
                                                                std::optional<QString> categoryId) {
  return fetchProducts(state_, std::move(addonCatalogue), std::move(categoryId));
}

QCoro::Task<std::optional<Product>> ProductsApi::fetchPosProductById(QString id, AddonGroupsById addonCatalogue) {
  return fetchProductById(state_, std::move(id), std::move(addonCatalogue));
}

QCoro::Task<std::optional<Product>> ProductsApi::fetchByPackagingBarcode(QString barcode) {
  return fetchByBarcode(state_, std::move(barcode));
}

QCoro::Task<MgmtProduct> ProductsApi::createProduct(NewProductDraft draft) {
  return createProductTask(state_, std::move(draft));
}

QCoro::Task<MgmtProduct> ProductsApi::updateProduct(NewProductDraft draft, qint64 productId) {
  return updateProductTask(state_, std::move(draft), productId);
}

QCoro::Task<> ProductsApi::reorderProducts(std::vector<ProductOrderItem> items) {
  Json list = Json::array();
  for (const ProductOrderItem& item : items) list.push_back(Json{{"id", item.id}, {"order_index", item.orderIndex}});
  return postOrder(state_, QStringLiteral("/products/reorder"), std::move(list));
}

QCoro::Task<std::vector<PosCategory>> ProductsApi::fetchCategories(bool activeOnly) {
  return fetchCategoriesTask(state_, activeOnly);
}

QCoro::Task<PosCategory> ProductsApi::createCategory(QString name) {
  return createCategoryTask(state_, std::move(name));
}

QCoro::Task<PosCategory> ProductsApi::updateCategory(QString id, QString name, std::optional<bool> isActive) {
  return updateCategoryTask(state_, std::move(id), std::move(name), isActive);
}

QCoro::Task<PosCategory> ProductsApi::disableCategory(QString id, QString name) {
  return updateCategoryTask(state_, std::move(id), std::move(name), false);
}

QCoro::Task<PosCategory> ProductsApi::enableCategory(QString id) { return enableCategoryTask(state_, std::move(id)); }

QCoro::Task<> ProductsApi::deleteCategory(QString id) { return deleteCategoryTask(state_, std::move(id)); }

QCoro::Task<> ProductsApi::reorderCategories(std::vector<CategoryOrderItem> items) {
  Json list = Json::array();
  for (const CategoryOrderItem& item : items) {
    Json id = item.id.toStdString();
    // Ids that are whole numbers are sent as JSON numbers and others as text: "12" becomes 12,
    // while "abc" stays "abc".
    if (const auto number = parseWholeNumber(item.id)) id = *number;
    list.push_back(Json{{"id", std::move(id)}, {"order_index", item.orderIndex}});
  }
  return postOrder(state_, QStringLiteral("/categories/reorder"), std::move(list));
}

void ProductsApi::clearCache() { state_->categories.clear(); }

// Returns a copy, so changing the result does not touch the cache and later cache changes do not
// show up in it.
std::vector<Json> ProductsApi::cachedCategories() const { return state_->categories; }

QString ProductsApi::tenantRequiredMessage() {
  return QStringLiteral("Company and branch must be selected before accessing products.");
}

QString ProductsApi::fallbackMessage() { return QStringLiteral("Failed to load products. Please try again."); }

ProductsApiException ProductsApi::mapHttpError(const net::HttpError& failure) {
  return ProductsApiException(ApiJson::mapHttpError(failure, fallbackMessage()).message());
}

// Words the failure of a category write, with action being the verb put into the text. 405 and 404
// get messages about the missing route, and other statuses fall back to the general mapping.
ProductsApiException ProductsApi::mapCategoryMutationError(const net::HttpError& failure, const QString& action) {
  const int status = failure.statusCode();
  if (status == 405) {
    // Relies on a failure with status 405 carrying its response. An Allow header of "GET, POST"
    // adds " Server allows: GET, POST." to the message, and a blank one adds nothing.
    const QString allow = failure.response()->headers.value(QStringLiteral("Allow"));
    const QString allowed = isBlank(allow) ? QString() : QStringLiteral(" Server allows: ") + allow + u'.';
    return ProductsApiException(QStringLiteral("Category ") + action +
                                QStringLiteral(" failed (HTTP 405). The live API has not enabled this route yet.") +
                                allowed +
                                QStringLiteral(" Ask backend to deploy POST/PUT/DELETE on "
                                               "/companies/{id}/branches/{id}/categories."));
  }
  if (status == 404) {
    return ProductsApiException(QStringLiteral("Category ") + action +
                                QStringLiteral(" endpoint was not found (HTTP 404). Ask the backend team to deploy "
                                               "the category mutation routes."));
  }
  return mapHttpError(failure);
}

// Finds the product record of an answer and returns a copy, so callers may pass a temporary body.
// An object under "data" decides the matter: it is the record if it has "product_name" or "id",
// else its "product" object is, else there is none. The top level is considered only when "data"
// is not an object.
std::optional<Json> ProductsApi::unwrapProduct(const Json& body) {
  const auto namesProduct = [](const Json& record) {
    return hasMember(record, "product_name") || hasMember(record, "id");
  };
  if (const Json& data = firstPresentValue(body, "data"); data.is_object()) {
    if (namesProduct(data)) return data;
    if (const Json& product = firstPresentValue(data, "product"); product.is_object()) return product;
    return std::nullopt;
  }
  if (body.is_object() && namesProduct(body)) return body;
  return std::nullopt;
}

// An object under "data" is taken as the category whatever it contains. At the top level both "id"
// and "name" are required, so a bare {"id": 3} is not mistaken for one.
std::optional<PosCategory> ProductsApi::unwrapCategory(const Json& body) {
  if (const Json& data = firstPresentValue(body, "data"); data.is_object()) return PosCategory::fromJson(data);
  if (hasMember(body, "id") && hasMember(body, "name")) return PosCategory::fromJson(body);
  return std::nullopt;
}

// Writes a category in the record form the cache holds, so entries made from answers can be
// searched by id and name like the loaded ones. An id of "12" is stored as the number 12, one that
// is not a whole number as text.
Json ProductsApi::categoryToCacheJson(const PosCategory& category) {
  Json record = Json::object();
  if (const auto number = parseWholeNumber(category.id)) {
    record["id"] = *number;
  } else {
    record["id"] = category.id.toStdString();
  }
  record["name"] = category.name.toStdString();
  record["is_active"] = category.isActive;
  record["products_count"] = category.productsCount;
  record["sort_order"] = category.sortOrder;
  return record;
}

QString ProductsApi::quantityText(double value) {
  // No decimals for a whole value such as 15, two for one such as 7.5. The isfinite test comes
  // first because infinity equals its own rounding and would otherwise pass as whole.
  return formatFixed(value, std::isfinite(value) && std::round(value) == value ? 0 : 2);
}

// Builds the form for creating a product, or for updating it when methodOverride is given. Name,
// price and VAT rate are always sent; blank tax code, product number and narration are left out
// instead of being sent empty.
net::MultipartForm ProductsApi::productForm(const NewProductDraft& draft, const std::optional<QString>& categoryId,
                                            const std::optional<QString>& methodOverride) {
  net::MultipartForm form;
  const auto addNonBlank = [&form](const QString& name, const QString& value) {
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty()) form.addField(name, trimmed);
  };
  if (methodOverride) form.addField(QStringLiteral("_method"), *methodOverride);
  form.addField(QStringLiteral("product_name"), draft.name.trimmed());
  // For a price of 10 typed with 15 percent VAT, the net is 8.695652 at six decimals, and times
  // 1.15 that is 9.9999998, which rounds back to 10.0000. A net of 8.70 would give 10.005.
  const double priceExclVat =
      CartLinePriceEdit::catalogPriceExclForApi(draft.salePriceExcludesVat, draft.salePrice, draft.vatRate);
  // Six decimals, so that the net times (1 + rate) gives back the price typed with VAT to the fourth decimal.
  form.addField(QStringLiteral("price"), money6Trimmed(priceExclVat));
  form.addField(QStringLiteral("vat_rate"), quantityText(draft.vatRate));
  addNonBlank(QStringLiteral("tax_code"), draft.taxCode.value_or(QString()));
  addNonBlank(QStringLiteral("product_no"), draft.code);
  if (categoryId && !categoryId->isEmpty()) form.addField(QStringLiteral("category_id"), *categoryId);
  addNonBlank(QStringLiteral("narration"), draft.narration);
  if (draft.productSkuId && *draft.productSkuId > 0) {
    form.addField(QStringLiteral("product_sku_id"), QString::number(*draft.productSkuId));
  }
  // Depends on whether a stock is set, not on its value, so a stock of 0 is sent.
  if (draft.stock) form.addField(QStringLiteral("stock"), QString::number(*draft.stock));
  // The field is repeated once per group. With no groups it does not appear in the form at all.
  for (qint64 id : draft.addonGroupIds) form.addField(QStringLiteral("addon_group_ids[]"), QString::number(id));

  if (draft.imageBytes && !draft.imageBytes->isEmpty()) {
    const QString fileName =
        draft.imageFileName && !isBlank(*draft.imageFileName) ? *draft.imageFileName : QStringLiteral("product.jpg");
    // The type is judged by the file name's extension, not by the bytes: "photo.png" gives
    // image/png, and a name with an unknown extension is sent as plain binary data.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    form.setFile(net::MultipartFile{QStringLiteral("image"), fileName,
                                    type.isDefault() ? QStringLiteral("application/octet-stream") : type.name(),
                                    *draft.imageBytes});
  }
  return form;
}

// Lists the path segments under which the product may be found, most direct first: its id, its
// code, its SKU id. Repeats are dropped so no address is tried twice; id 12, code "12" and SKU id
// 30 give "12" and "30".
std::vector<QString> ProductsApi::updateCandidates(const NewProductDraft& draft, qint64 productId) {
  std::vector<QString> candidates;
  const auto add = [&candidates](const QString& candidate) {
    if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end()) candidates.push_back(candidate);
  };
  add(QString::number(productId));
  if (!isBlank(draft.code)) add(draft.code.trimmed());
  if (draft.productSkuId && *draft.productSkuId > 0) add(QString::number(*draft.productSkuId));
  return candidates;
}

// Tells whether a record found under another address is the product being edited, by comparing its
// code, SKU id and parent id with the ids wanted. For product 12 with SKU id 30, a record whose
// parent is 12 matches.
bool ProductsApi::isSameProduct(const Json& record, qint64 productId, std::optional<qint64> draftSkuId) {
  MgmtProduct product;
  try {
    product = MgmtProductMapper::fromApiJson(record);
  } catch (const RecordFormatError&) {
    // A record the mapper refuses cannot be shown to be the same product, so the update does not
    // write to its address.
    return false;
  }
  std::vector<qint64> wanted;
  if (productId > 0) wanted.push_back(productId);
  if (draftSkuId && *draftSkuId > 0) wanted.push_back(*draftSkuId);
  const auto isWanted = [&wanted](std::optional<qint64> id) {
    // Missing ids and ids of 0 or below do not count, so two records that both lack an id are not
    // taken for the same product.
    return id && *id > 0 && std::find(wanted.begin(), wanted.end(), *id) != wanted.end();
  };
  return isWanted(product.code) || isWanted(product.productSkuId) || isWanted(product.parentProductId);
}

// Finds a category id by name, ignoring case, so "Drinks" matches "drinks". The first record with
// that name decides: if it has no id the result is empty, even when a later record has the same
// name.
std::optional<QString> ProductsApi::categoryIdForName(const std::vector<Json>& cache, const QString& groupName) {
  if (isBlank(groupName) || groupName == u"Products") return std::nullopt;
  const QString wanted = groupName.toLower();
  for (const Json& record : cache) {
    if (readText(record, "name").toLower() != wanted) continue;
    const QString id = idTextOf(record);
    if (id.isEmpty()) return std::nullopt;
    return id;
  }
  return std::nullopt;
}

}  // namespace orvo
